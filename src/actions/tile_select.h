#pragma once

namespace qimbo {
struct Client;
}

namespace qimbo::actions {

// The raise of a tile the pointer is on, in pixels whatever the table's scale.
inline constexpr double kRaise = 10;

// The first slot of the own concealed run that shows this sprite, -1 none.
int SlotOfSprite(const Client& c, int sprite);
// Whether the own tile on this sprite may be discarded now: after 上台 only the tile just drawn, after 独暴
// only the tiles that leave the ready hand.
bool MayDiscard(const Client& c, int sprite);

// The pointer over tile sprite MJ_Image(sprite): a tile that may go rises and the pointer becomes a hand.
void OnTileHover(Client& c, int sprite);
// The pointer over the bare table at (x, y) pixels: a raised tile the pointer has left goes down again, and
// the hover pictures of the buttons are restored.
void OnTableHover(Client& c, double x, double y);
// A click on a tile sprite: the discard, when the tile may go.
void DiscardSprite(Client& c, int sprite);

// The first concealed slot holding the wild tile or a copy of the indicator: the tile 上台 lays out. -1 none.
int StageTileSlot(const Client& c);

// Where a tile laid out lands: a clicked tile is centred by its hand size and shrinks in the same move, so it
// sits a little up and left of the centre; a tile played for the player lands exactly in the centre.
enum class TablePlace { kFromHand, kCentred };

// Lays the own tile of `slot` out face up in the middle of the table and tells the server: a discard
// (declaration 0), the stage tile of 上台 (1) or the 独暴 declaration (2). The run closes over the gap and is
// sorted again. Shared by the discard click, 上台, auto-play and the robot.
void LayOutOwnTile(Client& c, int slot, int declaration, TablePlace place = TablePlace::kFromHand);

}  // namespace qimbo::actions
