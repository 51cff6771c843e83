#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>

#include "net/command_frame.h"

namespace qimbo::commands {

// The state the server's commands keep between frames: seating, the table's rules, the hand's counters and
// the declarations shown on the stage rows.
struct GameState {
  // Seating.
  std::int16_t OthersPresent = 0;  // other players seated, 0-3
  bool RandomSeatMode = false;
  bool SeatChangePrepared = false;
  bool SeatChangeAnimating = false;
  bool SeatingPending = false;
  std::int16_t FrameGroupCount = 0;  // seat-name frames (0-3), then profile frames while seating (up to 5)
  std::string AdAddress;
  std::string AdPage;
  std::int32_t WealthValue = 0;
  std::array<std::int32_t, 4> SeatWealth{};
  bool HandStarted = false;
  bool RoundFinished = false;
  bool GameStarting = false;
  // Raised by every hand start and used up by the first player leaving after it: the item component then
  // starts the table afresh.
  bool ItemsReinitPending = false;
  std::array<std::string, 3> OtherAccountNames;
  std::array<bool, 4> MaleVoiceUsed{};
  std::array<bool, 4> FemaleVoiceUsed{};
  bool loginEstablished = false;
  bool resultShown = false;                // a hand's result is on screen
  std::array<double, 4> gameTotals{};      // the running totals of the hero board
  std::array<std::int16_t, 4> avatarOf{};  // avatar number shown per position, kept for the game record
  std::array<std::string, 4> heroNames;    // nickname per position for the hero board and the record
  std::array<std::string, 4> recordTones;  // chosen voice tone per position, for the record

  // Watch mode: the four profile frames that rebuild the watched seats.
  std::array<net::CommandFrame, 4> WatchProfileFrames{};

  // Watch mode: joining a hand in progress. The start of the join names the dealer and the hand's throws;
  // then one snapshot frame per seat lays out its melds and concealed tiles and gives its discard count; the
  // fourth lays out the wall and the discards.
  std::uint8_t DealerSeat = 0;
  std::array<std::int16_t, 2> SnapshotDice{};
  std::array<std::int16_t, 4> SnapshotDiscards{};
  std::int16_t SnapshotFrontCount = 0;  // tiles the hand has drawn from the front of the wall
  std::int16_t SnapshotTailCount = 0;   // where the wall's back end stands
  std::int16_t SnapshotTaken = 0;       // wall sprites the snapshot has handed out

  // The hand.
  std::uint8_t DiceDoubling = 0;
  std::int32_t HandNumber = 0;
  bool HandInProgress = false;
  std::string keptWealthText;  // the wealth label at hand start, for the settlement sheet

  // The dealer challenge and the drawn-hand kong vote, as the payment lines read them. Per table position:
  // 0 none, 1 拉庄, 2 再拉一下, 3 庄踹 (the dealer's answer); the kick flag is raised by the payment lines
  // for a dealer who answered. Both are cleared at every hand start. The kong rule stays until the next
  // vote's result: 1 kongs void in a drawn hand (黄庄黄杠), 2 kongs kept (黄庄不黄杠), 0 never voted.
  std::array<std::int16_t, 4> ChallengeState{};
  std::array<std::int16_t, 4> KickFlag{};
  std::int16_t DrawKongRule = 0;

  // Declarations laid out on the stage rows.
  std::array<std::int16_t, 4> StageRowCount{};
  std::array<std::array<std::int16_t, 4>, 7> StageImages{};  // [row index][position] -> img_ShangTai number
  bool BubbleShown = false;
  std::int16_t BubblePosition = 0;  // position - 1 of the declaration bubble shown

  // Dice tumbling, the tile drawn at seating and the voices chosen: seeded from the clock at seating.
  std::minstd_rand rng{1};
};

}  // namespace qimbo::commands
