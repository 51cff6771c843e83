#pragma once

#include <array>
#include <cstdint>

namespace qimbo {
struct Client;
}
namespace qimbo::scene {
struct Control;
}

namespace qimbo::table {

// Tile sizes in design pixels, one per table position.
struct TileSize {
  int w, h;
};
using SizeTable = std::array<TileSize, 4>;

// Standing in the wall, and lying in a discard pen: the same sizes.
inline constexpr SizeTable kWallSizes{{{36, 50}, {48, 35}, {30, 36}, {48, 35}}};
inline constexpr SizeTable kDiscardSizes = kWallSizes;
// Standing in a concealed hand: the own hand large and upright, the side seats turned, the top seat small.
inline constexpr SizeTable kHandSizes{{{48, 78}, {35, 66}, {36, 50}, {35, 66}}};

// A design value placed on the table (x and widths, y and heights).
double SX(const Client& c, double design);
double SY(const Client& c, double design);

// Rounding into a 16-bit layout field: to the nearest whole number, halves to even.
std::int16_t RoundEven(double v);
std::int16_t RoundX(const Client& c, double design);
std::int16_t RoundY(const Client& c, double design);

// Stores the scaled, rounded sizes of a use into TileWidths/TileHeights.
void SetTileSizes(Client& c, const SizeTable& sizes);

// The table picture's size in pixels (1024 x 768, or the small table's).
double TableWidthPx(const Client& c);
double TableHeightPx(const Client& c);

// Where slot `slot` of the concealed hand of position p stands, from the hand's layout fields and the current
// hand widths. The side hands climb by half a tile width per slot and overlap.
struct Point {
  double x, y;
};
Point HandPlace(const Client& c, int p, int slot);

// Stacks a tile just placed in the concealed hand of position p, so the overlapping side hands read as one
// slanted row: the left hand runs down the screen and each tile lies in front of the one above it, the right
// hand runs up and each tile lies behind the one below it.
void StackInHand(Client& c, int p, scene::Control& sprite);

// Places a control with a design rectangle scaled to the table.
void PlaceScaled(Client& c, scene::Control& control, double x, double y, double w, double h);
void MoveScaled(Client& c, scene::Control& control, double x, double y);

}  // namespace qimbo::table
