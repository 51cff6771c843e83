#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "state/result_state.h"

namespace qimbo::results {

// Kongs of the hand per table position, as the claims record them: rows 0, 9 and 18 count the kongs with a
// discard, the added kongs and the concealed kongs and sets; each kong is a rank row and a suit row after its
// count row (suit 9 the four winds, 10 the three dragons).
inline constexpr int kKongRows = 27;
using KongRows = std::array<std::array<std::int16_t, 4>, kKongRows>;  // [row][position]

// Everything the explanation of a hand is computed from.
struct PaymentInputs {
  ScoreRows score{};                             // the hand's scoring detail
  KongRows kongs{};                              // the hand's kongs
  std::array<std::int16_t, 4> isDealer{};        // -1 for the dealer's position
  std::array<std::int16_t, 4> challengeState{};  // 1 拉庄, 2 再拉一下, 3 庄踹; anything else none
  std::array<std::int16_t, 4> kickFlag{};        // 1 once the dealer answered 庄踹
  bool shovelDiscard = false;                    // the hand had a 铲 discard: the 铲 side payment applies
  std::int16_t drawKongRule = 0;                 // 1 kongs void in a drawn hand, 2 kongs kept
  std::int16_t wildTile = 0;
};

// One line of a column: its text as the sheet shows it and, for a payment, the signed amount in it.
struct PaymentLine {
  std::string text;
  double amount = 0;
  bool hasAmount = false;
};

struct PaymentLines {
  std::array<std::vector<PaymentLine>, 4> columns;  // one per table position
  std::array<std::int16_t, 4> kickFlag{};           // raised for a dealer who answered 庄踹
  std::array<std::int32_t, 4> doubleKong{};         // the score table's row 51 after its doubles were used
};

// A non-dealer's stake factor against the dealer: doubled by each of his challenges, and doubled again when
// the dealer kicked back.
double ChallengeFactor(const PaymentInputs& in, int position, int dealer);

// The explanation of a hand for the settlement sheet: dealer and challenge marks, the 铲 payment, the
// winners' patterns with each seat's share, every kong's payment, and the stage and lone-blast payments. The
// amounts explain the hand; the coins actually moved are the server's.
PaymentLines BuildResultLines(const PaymentInputs& in);

// The winner's pattern words from the four pattern bytes (A, B, C, D of the scoring detail), untrimmed.
std::string PatternText(int a, int b, int c, int d);

}  // namespace qimbo::results
