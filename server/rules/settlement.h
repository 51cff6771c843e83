// Settlement of one hand: every payment line the settlement sheet writes, each seat's coin change, and the
// fields of the HandResult (command 9) and ScoreDetail (command 17) frames that make the sheet explain those
// coins.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "server/rules/hand.h"
#include "server/rules/patterns.h"

namespace qimbo::rules {

enum class DrawKongRule : std::uint8_t {
  KongsVoid = 1,  // 黄庄黄杠: no kong is paid in a drawn hand
  KongsKept = 2,  // 黄庄不黄杠
};

struct KongEvent {
  int owner = 0;
  MeldKind kind = MeldKind::ConcealedKong;  // a kong kind or a set
  Tile tile = kNoTile;
};

struct HandEvents {
  int dealer = 0;
  int winner = -1;  // -1: drawn hand (黄庄)
  bool selfDrawn = false;
  int payer = -1;                  // the discarder (or the robbed seat) when not self-drawn
  PatternResult patterns;          // of the winner
  std::array<int, 4> challenge{};  // per seat 0 none, 1 拉庄, 2 再拉一下 (non-dealers)
  bool dealerKick = false;         // the dealer answered 庄踹
  bool chan = false;               // the hand had a 铲 (the first four discards were the same tile)
  std::vector<KongEvent> kongs;    // in the order they were made
  std::array<int, 4> stageCount{};
  std::array<bool, 4> blast{};
  DrawKongRule drawKongRule = DrawKongRule::KongsVoid;
  Tile wildTile = kNoTile;  // tells a concealed kong of the wild tile (金杠)
};

struct TableStakes {
  int baseStake = 10;      // U, the room's base stake, the same for every seat
  int diceMultiple = 0;    // 0: no dice doubling; else the second throw's sum
  int wealthMultiple = 0;  // 0: no wealth doubling
  std::int64_t cap = 0;    // 0: no cap; else the most coins a seat can win or lose in one hand
  std::array<std::int64_t, 4> coins{-1, -1, -1,
                                    -1};  // a seat never loses more than its coins (-1: unlimited)
  int housePercent = 0;                   // the house's share of every positive change, in percent
  std::string houseNote = "服务费";       // the winner's note shown before the percentage
  int currency = 1;                       // 1 coins (金币), else gold bars (金条)
};

// One payment: `payer` pays `owner` `amount` coins (before doublings) for one line of the sheet.
struct Payment {
  enum Kind : std::uint8_t { Chan, Win, Kong, Stage, Blast } kind = Win;
  int owner = 0;
  int payer = 0;
  std::int64_t amount = 0;
};

// The fields of HandResult (command 9) for one seat.
struct HandResultFields {
  std::uint8_t kind = 2;        // value[1]: 1 the winner, 0 a loss (amount is the magnitude), 2 as signed
  std::int64_t amount = 0;      // bytes 16-23, little-endian two's complement
  std::uint8_t capReached = 0;  // byte 25
  std::uint8_t percent = 0;     // byte 26
  std::string note;             // bytes 27-46 (UTF-8 here; the frame carries it in code page 936)
};

// The fields of ScoreDetail (command 17) for one seat; Payload() gives bytes 16-66.
struct ScoreDetailFields {
  std::int16_t baseStake = 0;    // value[0] * 256 + value[1]
  std::uint8_t currency = 1;     // value[3]
  PatternBytes patterns;         // bytes 17-20 (the winner's; zero for the others)
  std::uint8_t stageCount = 0;   // byte 21
  std::uint8_t blast = 0;        // byte 22
  std::uint8_t outcome = 0;      // byte 31: 1 winner, 2 payer, 0 neither
  std::uint16_t multiplier = 0;  // bytes 32-33, high byte first
  std::int64_t change = 0;       // bytes 36-44: magnitude little-endian, byte 44 = 2 when negative
  std::array<std::uint8_t, 16> levelName{};  // bytes 45-60, code page 936, zero-filled
  std::uint8_t doubleSet = 0;                // byte 65: 2 first wind set doubles, 1 first dragon set doubles
  std::int16_t Value0() const { return static_cast<std::int16_t>(baseStake >> 8); }
  std::int16_t Value1() const { return static_cast<std::int16_t>(baseStake & 0xFF); }
  std::array<std::uint8_t, 51> Payload() const;  // bytes 16..66
};

struct Settlement {
  std::vector<Payment> payments;            // every line, in sheet order
  std::array<std::int64_t, 4> lineTotal{};  // per seat: sum of its lines (the sheet's subtotal)
  std::array<std::int64_t, 4> handScore{};  // lineTotal x dice x wealth (the sheet's 总分)
  std::array<std::int64_t, 4> change{};     // the coins actually moved (the sheet's 最终分)
  std::array<bool, 4> capReached{};
  std::int64_t houseTake = 0;  // sum of change == -houseTake
  std::array<HandResultFields, 4> handResult;
  std::array<ScoreDetailFields, 4> scoreDetail;
};

// The dealer-challenge factor of a non-dealer: 2^challenge x (2 + 2 x dealerKick).
int ChallengeFactor(const HandEvents& ev, int seat);
Settlement Settle(const HandEvents& ev, const TableStakes& stakes);

}  // namespace qimbo::rules
