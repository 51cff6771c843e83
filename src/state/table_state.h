#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "model/tiles.h"
#include "state/player_profile.h"

namespace qimbo::model {

inline constexpr int kSlotCount = 19;     // slots 0-18 of a position record
inline constexpr int kPositionCount = 4;  // table positions 0-3
inline constexpr int kSpriteCount = 136;  // one sprite per tile of the set; sprite n is also wall slot n

// Flags of the table state are 16-bit: -1 true, 0 false.
inline constexpr std::int16_t kTrue = -1;
inline constexpr std::int16_t kFalse = 0;

enum SlotState : std::int16_t {
  kSlotEmpty = 0,
  kSlotConcealed = 1,
  kSlotChow = 2,
  kSlotPung = 3,
  kSlotKongFromDiscard = 4,
  kSlotConcealedKong = 5,
  kSlotAddedKong = 6,
};

struct TileSlot {
  std::int16_t state = kSlotEmpty;
  std::int16_t tile = 0;     // 0 while hidden: other seats' concealed tiles are never sent
  std::int16_t sprite = -1;  // the MJ_Image showing the tile, -1 none
};

// Between hands every hand is empty: the concealed run would start at slot 4, and the first meld takes slots
// 1-3 at the own seat and 2-4 at the others.
inline constexpr std::int16_t kEmptyHandStart = 4;
inline constexpr std::int16_t FirstMeldEnd(int position) {
  return position == 0 ? 3 : 4;
}

// One seat as drawn at a table position. Melds grow up from slot 1 (own) or 2 (others) in groups of three;
// the concealed run handStart .. handStart + handCount - 1 follows without gaps. A new record is in the
// between-hands state, so a hand dealt before any table reset still starts at slot 4.
struct PositionRecord {
  std::string accountName;
  std::int32_t handScore = 0;
  std::uint8_t Seat = 0;
  std::int16_t isDealer = 0;
  std::int16_t discardX = 0, discardY = 0, discardRowX = 0, discardFirstRowY = 0;
  std::int16_t handX = 0, handY = 0;
  std::array<TileSlot, kSlotCount> slots{};
  std::int16_t meldEnd = FirstMeldEnd(1);
  std::int16_t handStart = kEmptyHandStart;
  std::int16_t handCount = 0;
  std::int16_t wildCount = 0;
  std::int16_t indicatorCount = 0;
  std::int16_t asideRedCount = 0, asideSpecialCount = 0;
};

// The record of table position p before any hand.
inline PositionRecord EmptyRecord(int position) {
  PositionRecord r;
  r.meldEnd = FirstMeldEnd(position);
  return r;
}

// Kongs of the hand for the hand-pattern lines: 27 rows, one column per table position. Three blocks of
// nine rows, one per kind: row 0 counts the kongs made with a discard and rows 2n - 1 / 2n hold the rank and
// suit nibble of the n-th (n = 1-4); row 9 and rows 2n + 8 / 2n + 9 the added kongs; row 18 and rows
// 2n + 17 / 2n + 18 the concealed kongs and opening sets, whose suit row holds 9 for the four winds and 10
// for the three dragons.
inline constexpr int kKongRecordRows = 27;
inline constexpr int kKongsFromDiscardRow = 0;
inline constexpr int kAddedKongsRow = 9;
inline constexpr int kConcealedKongsRow = 18;
inline constexpr int kMaxKongsOfAKind = 4;
inline constexpr std::int16_t kFourWindsSuit = 9;
inline constexpr std::int16_t kThreeDragonsSuit = 10;
using KongRecordTable = std::array<std::array<std::int16_t, kPositionCount>, kKongRecordRows>;

// The client's picture of the table, shared by the command handlers, the drawing, the player's actions and
// the results.
struct TableState {
  std::array<PositionRecord, kPositionCount> custom{EmptyRecord(0), EmptyRecord(1), EmptyRecord(2),
                                                    EmptyRecord(3)};

  // Wall cursors, all modulo 136.
  std::int16_t SpriteCursor = 0;
  std::int16_t ReplacementCursor = 0;
  std::int16_t IndicatorSlot = 0;
  // Whether this hand's command 14 said where the indicator stands: a watcher who joins a hand in progress
  // never hears it, and then no wall slot is known to hold the turned-up tile.
  bool IndicatorSlotKnown = false;
  std::int16_t TailShiftCursor = 0;
  std::array<std::int16_t, 4> Dice{};

  std::int16_t WildTile = 0;
  std::int16_t IndicatorTile = 0;

  // Turn and claim state.
  std::int16_t LastDiscardTile = 0;
  std::int16_t LastDiscardSprite = -1;
  std::uint8_t LastDiscarderPosition = 0;
  // The own tile laid out in the middle whose echo from the server has not come yet (sprite -1: none).
  TileSlot ownLaidOut{};
  std::int16_t DiscardClaimed = kFalse;
  std::int16_t OwnMayDiscard = kFalse;
  std::array<std::int16_t, 7> ActionArmed{};
  std::int16_t OfferedKongKinds = 0;
  std::int16_t ResponseSent = kFalse;
  std::int16_t ClaimUiState = 0;
  std::int16_t Countdown = 0;
  std::int16_t CountdownReset = 8;
  std::int16_t OwnTurnTimer = kFalse;            // the running countdown is the own seat's decision
  std::array<std::int16_t, 6> ChowChoices{};     // pairs of own slots behind Chi(0..5)
  std::array<std::int16_t, 10> KongChoices{};    // first own slot of each kong choice behind Gang(j)
  std::int16_t WindSetChoice = -1;               // kong choice that is the four winds, -1 none
  std::int16_t DragonSetChoice = -1;             // kong choice that is the three dragons, -1 none
  std::array<std::int16_t, 4> WindSetSlots{};    // own slots of east, south, west, north
  std::array<std::int16_t, 3> DragonSetSlots{};  // own slots of red, green, white
  std::uint8_t FirstKongKind = 0;  // 2 added kong, 3 kong with the discard, 4 concealed kong or opening set

  // The rule set's declarations.
  std::int16_t StageCount = 0;
  std::int16_t HandLocked = kFalse;
  std::int16_t BlastPending = kFalse;
  std::array<std::uint8_t, 15> BlastTiles{};
  std::array<std::int16_t, 4> BlastDeclared{};

  // Opening turns.
  std::uint8_t FirstTurnsLeft = 0;
  std::uint8_t OpeningKongPhase = 0;
  std::array<std::uint8_t, 16> OpeningDraws{};

  // Drawing from the wall and the own hand's repainting.
  std::int16_t IndicatorLifted =
      kFalse;                    // the back end has reached the turned-up tile, which now rides on it
  std::int16_t RepaintAll = -1;  // below 1: every own sort repaints all; 1 from the fifth single draw
  std::int16_t FrontDraw = -1;   // -1 the next single draw comes from the front; 0 after a kong
  std::int16_t SingleDraws = 0;
  std::int16_t KongCount = 0;
  std::array<std::int16_t, 2> FirstDiscardMark{};  // a 铲 discard was announced

  std::array<std::array<std::int16_t, 4>, 9> SeenTileCounts{};  // [rank - 1][suit index]
  KongRecordTable KongRecords{};                                // [row][position]
  std::array<std::int16_t, 4> TileWidths{}, TileHeights{};
  std::array<PlayerProfile, kPositionCount> profiles{};  // by table position
  std::array<std::array<std::int16_t, 3>, kSlotCount> RevealedTiles{};
  std::int16_t WinnerPosition = -1;
  std::int16_t TableResetDone = kFalse;  // the table has been cleared for the next hand already
  // A hand has been dealt into the position records since they were last emptied: the next hand must empty
  // them first, whether or not a table reset ran in between.
  std::int16_t HandOnRecords = kFalse;
};

// True for a tile the set has: honours 1-7, the three suits 1-9. Anything else in a frame shows as a back.
inline bool ValidTile(int tile) {
  const int suit = (tile >> 4) & 0xF;
  const int rank = tile & 0xF;
  if (suit == 1) return rank >= 1 && rank <= 7;
  return (suit == 2 || suit == 4 || suit == 8) && rank >= 1 && rank <= 9;
}

// True for a slot index the position records can hold (0-18) and a table position (0-3).
inline bool ValidSlot(int slot) {
  return slot >= 0 && slot < kSlotCount;
}
inline bool ValidPosition(int position) {
  return position >= 0 && position < kPositionCount;
}
// True for a seat bit naming exactly one seat (1, 2, 4 or 8).
inline bool ValidSeatBit(int bits) {
  return bits == 1 || bits == 2 || bits == 4 || bits == 8;
}
inline bool ValidSprite(int sprite) {
  return sprite >= 0 && sprite < kSpriteCount;
}

// A wall slot or sprite number taken round the wall (modulo 136, never negative).
inline std::int16_t WallSlot(int n) {
  return static_cast<std::int16_t>(((n % kSpriteCount) + kSpriteCount) % kSpriteCount);
}

// The own seat's seat bit (0 until seated).
inline std::uint8_t OwnSeatBit(const TableState& t) {
  return t.custom[0].Seat;
}

// Table position of a seat bit from the own seat's point of view.
inline int PositionOfSeat(const TableState& t, std::uint8_t seatBit) {
  return PositionOf(t.custom[0].Seat, seatBit);
}

}  // namespace qimbo::model
