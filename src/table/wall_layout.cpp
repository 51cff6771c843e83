#include "table/wall_layout.h"

#include "state/client.h"
#include "table/geometry.h"
#include "table/sprites.h"

namespace qimbo::table {

namespace {

// Per side: the upper tile of stack 0, the lower tile's drop, and the step to the next stack. Sides 0 and 2
// step by the width of the previous upper tile (dx of 0 here), sides 1 and 3 slant.
struct Side {
  double x, y, lowerDy;
  int widthSign;  // -1 leftwards, +1 rightwards by a tile width, 0 for the slanted sides
  double dx, dy;
};
constexpr Side kSides[4] = {
    {809, 476, 22, -1, 0, 0},
    {164, 476, 20, 0, 4, -15},
    {236, 192, 16, +1, 0, 0},
    {748, 192, 20, 0, 4, 15},
};

void PlaceSide(Client& c, int p) {
  const Side& side = kSides[p];
  const double w = c.table.TileWidths[static_cast<std::size_t>(p)];
  const double h = c.table.TileHeights[static_cast<std::size_t>(p)];
  double x = SX(c, side.x);
  double y = SY(c, side.y);
  for (int k = 0; k < 17; ++k) {
    scene::Control& upper = Sprite(c, 34 * p + 2 * k);
    scene::Control& lower = Sprite(c, 34 * p + 2 * k + 1);
    c.scene.Move(upper, x, y, w, h);
    c.scene.Move(lower, x, y + SY(c, side.lowerDy), w, h);
    if (side.widthSign != 0) {
      x += side.widthSign * upper.w;
    } else {
      x += SX(c, side.dx);
      y += SY(c, side.dy);
    }
  }
}

}  // namespace

void LayoutWall(Client& c) {
  SetTileSizes(c, kWallSizes);
  for (int p = 0; p < 4; ++p) PlaceSide(c, p);

  scene::Scene& s = c.scene;
  s.BringToFront(Sprite(c, 102));
  // The bottom and top walls: each upper tile covers its lower one.
  for (int side : {0, 2}) {
    for (int k = 1; k < 17; ++k) {
      s.BringToFront(Sprite(c, 34 * side + 2 * k));
      s.SendToBack(Sprite(c, 34 * side + 2 * k + 1));
    }
  }
  // The right wall runs towards the player: every stack covers the one before it.
  for (int k = 0; k < 17; ++k) {
    s.BringToFront(Sprite(c, 102 + 2 * k + 1));
    s.BringToFront(Sprite(c, 102 + 2 * k));
  }
  s.BringToFront(Sprite(c, 0));
  s.BringToFront(Sprite(c, 2));
  // The left wall runs away from the player: its near end comes last, in front.
  for (int n = 67; n >= 34; --n) s.BringToFront(Sprite(c, n));
  s.SendToBack(Sprite(c, 69));
  s.SendToBack(Sprite(c, 71));
}

}  // namespace qimbo::table
