#pragma once

#include <cstdint>

namespace qimbo {
struct Client;
}
namespace qimbo::scene {
struct Control;
}

namespace qimbo::table {

// Picture sets of the tile pictures: 0-3 the exposed faces seen from table positions 0-3, 4 the own hand.
inline constexpr int kOwnHandSet = 4;
// Within a set: the back of a standing tile and a tile lying face down.
inline constexpr int kStandingBack = 7;
inline constexpr int kLyingBack = 8;

// True for a picture id the table has (the resource families 101-605); 1500, the rule set's missing chow, has
// none.
bool PictureExists(int id);

// Gives the control the picture of this id. An id without a picture leaves the control as it was and answers
// false, so drawing simply goes on.
bool LoadGifPicture(Client& c, int id, scene::Control& control);

// Index into the tile pictures of a tile in a set: 36 * set + 9 * suit index + rank - 1; -1 for a code that
// is no tile (rank 0, rank 15, an unknown suit) or a set outside 0-4.
int TilePictureIndex(int set, int tile);

// Sprite n of the 136 tile sprites; n must be 0-135.
scene::Control& Sprite(Client& c, int n);

// Tile picture k (0-179) on sprite n, which becomes visible. Out-of-range numbers do nothing.
void ShowTilePicture(Client& c, int sprite, int k);

// The face of `tile` in `set` on the sprite; a code that is no tile shows the set's standing back instead, so
// a bad code never shows a wrong face.
void ShowTileFace(Client& c, int sprite, int set, int tile);

}  // namespace qimbo::table
