// One hand played by the rules, from the deal to the settlement: the table's authority. The game side asks
// what is pending (whose decision, with which options), applies the players' answers, and turns the recorded
// events into frames. Everything is deterministic given the wall.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "server/rules/claims.h"
#include "server/rules/hand.h"
#include "server/rules/settlement.h"
#include "server/rules/wall.h"

namespace qimbo::rules {

struct HandSetup {
  int dealer = 0;
  HandDice dice;
  std::array<Tile, kWallSize> tiles{};  // ShuffledTiles(rng)
  std::array<int, 4> challenge{};       // agreed before the deal
  bool dealerKick = false;
  DrawKongRule drawKongRule = DrawKongRule::KongsVoid;
};
// Shuffles and rolls with `rng`.
HandSetup MakeHandSetup(int dealer, Rng& rng);

// What the table shows: the game side turns each event into its frame.
struct HandEvent {
  enum Kind : std::uint8_t {
    Deal,  // seat receives `tiles` (4 at a time, in dealing order)
    Draw,  // seat draws `tile`; fromBack: a kong replacement
    Discard,  // seat discards `tile`; discardKind 0 normal, 1 上台, 2 独暴; chan: the 铲 mark (value[0] = 3)
    Claim,  // seat's claim `code` with claimTiles (the three tiles of the claim command)
    Win,    // seat wins (on `tile`; from = the discarder or robbed seat, -1 self-drawn)
    DrawnHand,
  } kind = Deal;
  int seat = 0;
  Tile tile = kNoTile;
  std::array<Tile, 4> tiles{};
  bool fromBack = false;
  int discardKind = 0;
  bool chan = false;
  std::uint8_t code = 0;
  std::array<Tile, 3> claimTiles{};
  int from = -1;
};

// The decision the engine waits for.
struct Pending {
  enum Kind : std::uint8_t {
    Turn,    // `seat` must act on its own hand: self options, then a discard
    Claims,  // seats in `claimants` may claim `tile` (one answer each)
    Over,
  } kind = Over;
  int seat = -1;
  SelfOptions self;
  Tile tile = kNoTile;
  bool robbing = false;  // the claim window of an added kong by `seat` (not yet shown): only wins, 抢胡
  std::array<std::optional<DiscardOptions>, 4> claimants;
};

// A seat's answer on its turn.
struct TurnAction {
  enum Kind : std::uint8_t {
    Discard,
    Stage,
    Blast,
    ConcealedKong,
    AddedKong,
    WindSet,
    DragonSet,
    Win
  } kind = Discard;
  Tile tile = kNoTile;
};
// A seat's answer to a claim window. There is no chow in this rule set.
struct ClaimAction {
  enum Kind : std::uint8_t { Pass, Pung, Kong, Win } kind = Pass;
};
// The answer a claim frame (command 7 from a seat) stands for, by its claim code (value[0]). Codes that are
// no answer to a claim window, the chow's 4 among them, are a pass.
ClaimAction ClaimFromFrame(int code);

class HandEngine {
 public:
  explicit HandEngine(const HandSetup& setup);

  const Pending& Next() const { return pending_; }
  bool Over() const { return pending_.kind == Pending::Over; }
  // false (and nothing changes) when the action is not legal now.
  bool Act(int seat, const TurnAction& action);
  bool Answer(int seat, const ClaimAction& action);

  const std::vector<HandEvent>& Events() const { return events_; }
  const SeatHand& Hand(int seat) const { return hands_[static_cast<std::size_t>(seat & 3)]; }
  const Wall& GetWall() const { return wall_; }
  Tile WildTile() const { return wall_.WildTile(); }
  Tile IndicatorTile() const { return wall_.IndicatorTile(); }
  int Dealer() const { return setup_.dealer; }
  const std::vector<Tile>& Discards(int seat) const { return discards_[static_cast<std::size_t>(seat & 3)]; }
  // The dealer challenge and the drawn-hand kong vote may end after the engine is made (the votes run between
  // the wild-tile reveal and play); the settlement uses what was set last.
  void SetChallenges(const std::array<int, 4>& challenge, bool dealerKick);
  void SetDrawKongRule(DrawKongRule rule);
  // Valid once Over(): the hand's events for Settle().
  const HandEvents& Result() const { return result_; }
  // The tiles the hand reveal shows for `seat` once the hand is over: its concealed tiles, never the
  // winning discard (the players' tables lay that beside the winner's hand themselves), so they are exactly
  // as many as the players' tables hold for the seat.
  std::vector<Tile> RevealedTiles(int seat) const;

 private:
  void DealAll();
  void StartTurn(int seat, bool drawFromBack);
  void OfferSelf(int seat);
  void OpenClaims(int discarder, Tile tile, bool robbing);
  void ResolveClaims();
  void FinishWin(int seat, Tile tile, bool selfDrawn, int from);
  void FinishDrawn();
  bool DoDiscard(int seat, Tile tile, int kind);
  void RecordKong(int seat, MeldKind kind, Tile tile);
  void Emit(HandEvent e) { events_.push_back(e); }
  void EmitClaim(int seat, std::uint8_t code, Tile a, Tile b, Tile c);
  bool OpeningTurn(int seat) const;

  HandSetup setup_;
  Wall wall_;
  std::array<SeatHand, 4> hands_;
  std::array<std::vector<Tile>, 4> discards_;
  std::vector<HandEvent> events_;
  Pending pending_;
  HandEvents result_;
  // Turn state
  bool anyClaimMade_ = false;   // a pung or kong has been made this hand (ends first-turn patterns)
  bool turnAfterKong_ = false;  // the current turn's draw is a kong replacement
  bool turnAfterConcealed_ = false;
  int firstDiscardCount_ = 0;  // discards so far while tracking 铲
  Tile firstDiscardTile_ = kNoTile;
  bool chanOpen_ = true;
  std::array<std::optional<ClaimAction>, 4> answers_{};
  int claimDiscarder_ = -1;
  int pendingAddedKongSeat_ = -1;  // the robbing window belongs to this seat's added kong
  bool nextDrawFromBack_ = false;  // after the dragon set the table's next draw comes from the back end
  std::array<bool, 4> openingSetMade_{};
  std::pair<int, Tile> robbed_{-1, kNoTile};  // the seat whose added kong a win robbed, and its tile
};

}  // namespace qimbo::rules
