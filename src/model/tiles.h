#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qimbo::model {

// A tile is one byte: the high nibble a suit bit (1 honours, 2 bamboo, 4 characters, 8 dots), the low nibble
// the rank (1-9; honours 1-7 east, south, west, north, red, green, white). On the wire it rides in a 16-bit
// value whose top bits may carry a role flag, so receivers always keep the low byte.
using TileCode = std::uint8_t;

inline constexpr std::uint16_t kMeldTileFlag = 0x2000;
inline constexpr std::uint16_t kDiscardTileFlag = 0x4000;

// Index of the highest set bit of a seat bit (1 -> 0, 2 -> 1, 4 -> 2, 8 -> 3); 0 gives 0, so an unseated
// record maps to seat 0.
std::uint8_t SeatIndex(std::uint8_t bits);

// The seat bit of seat number n (2^n for n = 0-7).
std::uint8_t PowerOfTwo(std::uint8_t n);

// Table position of a seat as seen from the own seat: 0 own (bottom), 1 left, 2 top, 3 right.
int PositionOf(std::uint8_t ownSeatBit, std::uint8_t seatBit);

inline TileCode TileOf(int wireValue) {
  return static_cast<TileCode>(wireValue & 0xFF);
}
inline int SuitNibble(TileCode tile) {
  return (tile >> 4) & 0xF;
}
inline int Rank(TileCode tile) {
  return tile & 0xF;
}
// Row of a tile picture set: 0 honours, 1 bamboo, 2 characters, 3 dots.
inline int SuitIndex(TileCode tile) {
  return SeatIndex(static_cast<std::uint8_t>(SuitNibble(tile)));
}

// Suit of a tile by the bit of its suit nibble: 0 honours, 1 bamboo, 2 characters, 3 dots; -1 for a nibble
// that is no suit, so a count by suit never lands in the wrong row.
int SuitOfTile(int tile);

// The tile's name as the table says it ("东风", "5条", "9筒"); empty for a suit or honour rank that no tile
// has.
std::string GetTileName(int rank, int suitNibble);

// Appends spaces until the text is `width` characters long; longer texts come back unchanged.
std::string PadRight(std::string_view text, std::size_t width);

}  // namespace qimbo::model
