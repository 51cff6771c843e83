#include "table/table_reset.h"

#include "shell/client.h"

namespace qimbo::table {

// The table resets come with the table drawing.
void StartReset(Client& c) {
  c.table.TableResetDone = model::kTrue;
}
void LeaveReset(Client&) {}
void ShowSeatChange(Client&) {}
void HideClaimWordBubble(Client&) {}

}  // namespace qimbo::table
