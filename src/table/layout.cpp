#include "table/layout.h"

#include "shell/client.h"

namespace qimbo::table {

// The table layout comes with the table drawing.
void LayoutTable(Client&) {}
void CreateSprites(Client&) {}

}  // namespace qimbo::table
