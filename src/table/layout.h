#pragma once

namespace qimbo {
struct Client;
}

namespace qimbo::table {

// Places the table's fixed controls (first pass of the start-up layout).
void LayoutTable(Client& c);
// Places the sprite pools and the lower strip (second pass, once the window is shown).
void CreateSprites(Client& c);

}  // namespace qimbo::table
