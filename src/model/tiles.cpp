/*
 * Tile and seat bytes are taken apart by shifts and masks, and the resulting numbers feed table
 * positions and display names; nothing here keeps state.
 */
#include "model/tiles.h"

#include "text/gbk.h"

namespace qimbo::model {

std::uint8_t SeatIndex(std::uint8_t bits) {
  std::uint8_t shifts = 0;
  while (bits > 1) {
    bits >>= 1;
    ++shifts;
  }
  return shifts;
}

int SuitOfTile(int tile) {
  // The mask discards role flags above the low byte: 0x4025 shifts to 0x402, leaves 2 and gives
  // suit 1.
  switch ((tile >> 4) & 0xF) {
    case 1:
      return 0;
    case 2:
      return 1;
    case 4:
      return 2;
    case 8:
      return 3;
    default:
      return -1;
  }
}

std::uint8_t PowerOfTwo(std::uint8_t n) {
  return n < 8 ? static_cast<std::uint8_t>(1u << n) : 0;
}

int PositionOf(std::uint8_t ownSeatBit, std::uint8_t seatBit) {
  // Masking with 3 wraps negative differences round the table: own bit 1 and seat bit 2 give 0 - 1
  // = -1, which becomes 3.
  return (SeatIndex(ownSeatBit) - SeatIndex(seatBit)) & 3;
}

std::string GetTileName(int rank, int suitNibble) {
  static constexpr const char* kHonours[] = {"东风", "南风", "西风", "北风", "红中", "发财", "白板"};
  const char* suffix = nullptr;
  switch (suitNibble) {
    case 1:
      return rank >= 1 && rank <= 7 ? kHonours[rank - 1] : "";
    case 2:
      suffix = "条";
      break;
    case 4:
      suffix = "万";
      break;
    case 8:
      suffix = "筒";
      break;
    default:
      return "";
  }
  return std::to_string(rank) + suffix;
}

std::string PadRight(std::string_view text, std::size_t width) {
  std::string out(text);
  for (std::size_t n = text::CharCount(text); n < width; ++n) out.push_back(' ');
  return out;
}

}  // namespace qimbo::model
