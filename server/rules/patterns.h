// Winning patterns: their definitions are in docs/rules.md. Each maps to the pattern bytes A, B, Cb, D that
// the settlement sheet turns into words, and carries a multiplier; the hand's pattern multiplier is the
// product of the multipliers of the patterns the sheet shows.
#pragma once

#include <cstdint>
#include <vector>

#include "server/rules/hand.h"

namespace qimbo::rules {

enum class Pattern : std::uint8_t {
  Heavenly,           // 天胡   A high 2   x16, alone
  Earthly,            // 地胡   A high 1   x8, alone
  RobbingKong,        // 抢胡   A high 3   x4, alone
  WildDraw,           // 诈胡   A low 3    x2
  KongDraw,           // 杠开   A low 1    x2
  ConcealedKongDraw,  // 暗杠杠开 A low 2  x4
  NoWild,             // 素的   B high 1   x2
  WildPair,           // 混吊   Cb high 1  x2
  DoubleWildPair,     // 双混吊 Cb high 2  x4
  CatchFive,          // 捉五   D high 1   x2
  Dragon,             // 龙     Cb low 1   x2
  WildSuitDragon,     // 本混龙 Cb low 1 + B low 1  x4 (instead of 龙)
  SevenPairs,         // 七对   D low 4    x4
  FullSuit,           // 满贯   D low 2    x4
  LastTile,           // 提溜   D low 1    x2
};

int PatternMultiplier(Pattern p);
const char* PatternName(Pattern p);

struct PatternBytes {
  std::uint8_t a = 0, b = 0, cb = 0, d = 0;
};

// Everything about the win that the patterns depend on.
struct WinContext {
  SeatHand hand;  // the winner's hand, the winning tile already among `concealed`
  Tile winningTile = kNoTile;
  Tile wild = kNoTile;
  bool selfDrawn = false;
  bool isDealer = false;
  bool firstTurn = false;  // the winner had not discarded yet and nobody had claimed anything
  bool afterKong = false;  // the winning tile is the replacement draw of the winner's own kong or set
  bool afterConcealedKong = false;  // ... of a concealed kong (not a set)
  bool robbing = false;             // won on a tile added to another seat's pung
  bool lastTile = false;            // the winning tile is the last drawable tile of the wall (or its discard)
};

struct PatternResult {
  bool wins = false;
  std::vector<Pattern> patterns;  // in the order the sheet names them
  PatternBytes bytes;
  int multiplier = 1;  // product over `patterns`
};

// Picks the reading of the hand that pays most; ties keep the first found.
PatternResult EvaluateWin(const WinContext& ctx);
PatternBytes BytesFor(const std::vector<Pattern>& patterns);
// The words the sheet writes for the bytes (for logs and tests): "杠开双混吊七对".
std::string PatternText(const PatternBytes& bytes);

}  // namespace qimbo::rules
