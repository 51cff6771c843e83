#pragma once

namespace qimbo {
struct Client;
}

namespace qimbo::model {

// Puts the first n concealed tiles of position p into the rule set's order (copies of the turned-up indicator
// tile first, then the wild tiles, then dots, characters, bamboo and honours by rising rank) and repaints
// their sprites. Only tile codes move; each slot keeps its sprite. Positions outside 0-3 and runs that leave
// the slots are refused.
void SortHand(Client& c, int p, int n);

// The indicator tile turned face up on its wall sprite (after the wild tile is named).
void ShowTurnedUpTile(Client& c);

// Lays the indicator sprite on top of the wall stack at the replacement cursor.
void PlaceIndicatorOnTail(Client& c);

// Moves n wall sprites, slots from, from - 1, ... (round the wall), one step aside along their side, so the
// tiles past the indicator stand apart from the rest of the wall.
void ShiftWallTiles(Client& c, int side, int n, int from);

// After a replacement tile was taken: the back end walks upper tile, lower tile, then the stack before, and
// jumps over the indicator, which from then on rides on the back end.
void AdvanceReplacementCursor(Client& c);

// The wall slot the back end takes after `slot`: the lower tile after the upper one, then the upper tile of
// the stack before (2k, 2k + 1, 2k - 2, 2k - 1, ...).
int NextBackSlot(int slot);

}  // namespace qimbo::model
