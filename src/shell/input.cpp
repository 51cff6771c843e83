#include "shell/input.h"

#include "shell/client.h"

namespace qimbo::shell {

// The table's reactions to clicks, hovers and keys come with the player's actions; until then the table only
// watches.
void OnControlClick(Client&, std::string_view, int) {}

void OnControlHover(Client&, std::string_view, int) {}

void OnKey(Client&, int, std::string_view, int) {}

}  // namespace qimbo::shell
