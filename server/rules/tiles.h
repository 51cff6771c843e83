// Tiles of the reference rules engine, in the client's tile code: the high nibble is the suit bit (1 honours,
// 2 bamboo, 4 characters, 8 dots), the low nibble the rank (honours 1-7: east, south, west, north, red,
// green, white). 34 kinds, four copies each.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qimbo::rules {

using Tile = std::uint8_t;

inline constexpr Tile kNoTile = 0;
inline constexpr Tile kEast = 0x11, kSouth = 0x12, kWest = 0x13, kNorth = 0x14;
inline constexpr Tile kRed = 0x15, kGreen = 0x16, kWhite = 0x17;
inline constexpr Tile kBamboo = 0x20, kCharacters = 0x40, kDots = 0x80;  // suit bits; add the rank
inline constexpr int kKinds = 34;
inline constexpr int kWallSize = 136;

constexpr int SuitBits(Tile t) {
  return (t >> 4) & 0xF;
}
constexpr int Rank(Tile t) {
  return t & 0xF;
}
constexpr bool IsHonour(Tile t) {
  return SuitBits(t) == 1;
}
constexpr bool IsSuited(Tile t) {
  return SuitBits(t) == 2 || SuitBits(t) == 4 || SuitBits(t) == 8;
}

// True for the 34 codes of real tiles.
bool IsValidTile(Tile t);
// 0 honours, 1 bamboo, 2 characters, 3 dots (the bit index of the suit nibble); -1 for an invalid tile.
int SuitIndex(Tile t);
// Dense index 0..33 (honours 0-6, bamboo 7-15, characters 16-24, dots 25-33); -1 for an invalid tile.
int KindIndex(Tile t);
Tile KindTile(int index);  // inverse of KindIndex; kNoTile outside 0..33

// The tile the wild tile follows: the next rank of the indicator's suit (9 wraps to 1), the next wind for a
// wind (north wraps to east) and the next dragon for a dragon (white wraps to red).
Tile WildFromIndicator(Tile indicator);

// The tile's name as the table writes it ("东风", "5条", "3万", "9筒").
std::string TileName(Tile t);

// Tile counts by kind index.
using TileCounts = std::array<std::uint8_t, kKinds>;
TileCounts CountTiles(const std::vector<Tile>& tiles);

}  // namespace qimbo::rules
