#pragma once

#include <cstdint>
#include <string>

#include "net/command_frame.h"
#include "state/result_state.h"

namespace qimbo::results {

// The payload of a seat's hand result (command 9):
//   16-23 the coin amount, little-endian two's complement | 25 cap reached | 26 winners' percentage
//   27-46 the winner's note in code page 936 (a lead byte at 46 takes 47 as its trail)

// The seat's coin result. Result kind 0 (`value[1]`) turns the sign. An amount beyond the 32-bit range is
// held at its edge instead of wrapping into a result of the other sign.
std::int32_t HandAmount(const net::CommandFrame& frame, int resultKind);

// The winner's note as UTF-8. A zero byte does not end it: it stays in the text as a character of code 0.
std::string WinnerNoteText(const net::CommandFrame& frame);

// One seat's scoring detail (command 17) as its column of the score table: row 0 the base stake
// value[0] * 256 + value[1] as a signed 16-bit number, row 1 value[3], rows 2-52 bytes 16-66.
void StoreScoreColumn(ScoreRows& table, int position, const net::CommandRecord& info,
                      const net::CommandFrame& frame);

}  // namespace qimbo::results
