/*
 * Decodes the fixed byte positions of a seat's hand result into a coin amount and a note, and
 * copies a seat's scoring detail into its score table column, with no state kept between calls.
 */
#include "results/result_frames.h"

#include <limits>

#include "text/gbk.h"

namespace qimbo::results {

namespace {

constexpr std::size_t kAmountOffset = 16;
constexpr std::size_t kNoteOffset = 27;
constexpr std::size_t kNoteLastLead = 46;  // a double-byte character may start here and end at 47
constexpr std::size_t kDetailOffset = 16;  // detail bytes 16-66 become rows 2-52

std::int32_t Clamp32(std::int64_t v) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  if (v > kMax) return static_cast<std::int32_t>(kMax);
  if (v < -kMax) return static_cast<std::int32_t>(-kMax);  // so that turning the sign stays in range
  return static_cast<std::int32_t>(v);
}

}  // namespace

std::int32_t HandAmount(const net::CommandFrame& frame, int resultKind) {
  std::uint64_t bits = 0;
  // Built from the highest byte down: E8 03 followed by six zero bytes gives 1000, which result
  // kind 0 turns into -1000.
  for (int i = 7; i >= 0; --i) bits = bits << 8 | frame[kAmountOffset + static_cast<std::size_t>(i)];
  const std::int32_t amount = Clamp32(static_cast<std::int64_t>(bits));
  return resultKind == 0 ? -amount : amount;
}

std::string WinnerNoteText(const net::CommandFrame& frame) {
  // Steps over whole characters: the walk ends at 47, or at 48 when a lead byte sits at 46, so the
  // last character isn't halved.
  std::size_t end = kNoteOffset;
  while (end <= kNoteLastLead) end += frame[end] >= 0x80 ? 2 : 1;
  return text::GbkToUtf8(std::span<const std::uint8_t>(frame).subspan(kNoteOffset, end - kNoteOffset));
}

void StoreScoreColumn(ScoreRows& table, int position, const net::CommandRecord& info,
                      const net::CommandFrame& frame) {
  if (position < 0 || position > 3) return;
  const auto p = static_cast<std::size_t>(position);
  // 1 and 44 give 300; 255 and 246 give 65526, which the cast turns into -10.
  table[kRowStake][p] = static_cast<std::int16_t>(info.value[0] * 256 + info.value[1]);
  table[kRowCurrency][p] = info.value[3];
  for (int row = 2; row < kScoreRows; ++row) {
    table[static_cast<std::size_t>(row)][p] = frame[kDetailOffset + static_cast<std::size_t>(row - 2)];
  }
}

}  // namespace qimbo::results
