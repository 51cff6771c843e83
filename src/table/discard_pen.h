#pragma once

namespace qimbo {
struct Client;
}

namespace qimbo::table {

// Lays a discarded sprite into the pen of position p at the pen's cursor, at the discard size, and moves the
// cursor on: lines of eight, the own rows growing towards the centre, the top seat's rows downwards, the side
// seats' columns sideways. The right-hand seat's discards are restacked so earlier tiles of a column lie in
// front. Positions outside 0-3 and sprites outside 0-135 are refused.
void LayDiscard(Client& c, int p, int sprite);

// Moves the cursor of position p's pen one tile on (also used when a watcher's table is rebuilt).
void AdvanceDiscardCursor(Client& c, int p);

}  // namespace qimbo::table
