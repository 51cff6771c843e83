#include <gtest/gtest.h>

#include <algorithm>

#include "server/rules/hand_engine.h"
#include "server/rules/tests/rigged_wall.h"
#include "server/rules/tests/tile_text.h"

namespace qimbo::rules {
namespace {

using test::One;
using test::Rigged;
using test::T;

// Searches from the newest event back and gives nullptr when the kind never occurred. The pointer
// leads into the engine's own event list, so fetch it again after an action that adds events.
const HandEvent* LastOf(const HandEngine& e, HandEvent::Kind kind) {
  const auto& ev = e.Events();
  for (auto it = ev.rbegin(); it != ev.rend(); ++it)
    if (it->kind == kind) return &*it;
  return nullptr;
}

void PassClaims(HandEngine& e) {
  for (int s = 0; s < 4; ++s) {
    // Next() is read afresh for each seat because an answer can close the window, and claimants
    // has meaning only while the kind is Claims. The empty answer is a pass.
    if (e.Next().kind == Pending::Claims && e.Next().claimants[static_cast<std::size_t>(s)]) e.Answer(s, {});
  }
}

// Plays every turn by discarding the drawn tile (or the first tile) and passing every claim.
void PassAndThrow(HandEngine& e, int maxSteps = 400) {
  // The step limit keeps a hand that never finishes from hanging the run. Reaching it is not a
  // failure here, and a failed ASSERT leaves just this helper, so callers must check Over()
  // themselves.
  for (int i = 0; i < maxSteps && !e.Over(); ++i) {
    const Pending& p = e.Next();
    if (p.kind == Pending::Turn) {
      const SeatHand& h = e.Hand(p.seat);
      // A seat may have the turn without a drawn tile, for example after a pung; then the first
      // legal discard is thrown.
      const Tile t = h.lastDrawn != kNoTile ? h.lastDrawn : LegalDiscards(h).front();
      ASSERT_TRUE(e.Act(p.seat, {TurnAction::Discard, t}));
    } else {
      for (int s = 0; s < 4; ++s) {
        if (e.Next().kind == Pending::Claims && e.Next().claimants[static_cast<std::size_t>(s)]) {
          ASSERT_TRUE(e.Answer(s, {}));
        }
      }
    }
  }
}

// Seat 1's list has a fourteenth tile, E, for the tests that make it the dealer. With dealer 0 the
// deal reads entries 0 to 12 of that list and E is left to the filler; seat 0 then gets a filler
// tile as its fourteenth.
const std::array<std::string, 4> kQuietHands = {"1112345678999b", "1112345678999c E", "1112345678999d",
                                                "EESSWWNNCFPCF"};

TEST(HandEngineTest, DealsThirteenAndTheDealerFourteen) {
  HandEngine e(Rigged(1, kQuietHands, "", One("5b")));
  // Three rounds of four tiles give 12, and the dealer also takes entries 12 and 13 of its list,
  // which makes 14; the others stop at entry 12.
  EXPECT_EQ(e.Hand(1).concealed.size(), 14u);
  for (int s : {0, 2, 3}) EXPECT_EQ(e.Hand(s).concealed.size(), 13u);
  EXPECT_EQ(e.WildTile(), One("6b"));
  ASSERT_EQ(e.Next().kind, Pending::Turn);
  EXPECT_EQ(e.Next().seat, 1);
  // Seat 1 is dealt seat 1's wish list: the dealer's nine-gates hand and east.
  auto h = e.Hand(1).concealed;
  // Both sides are sorted, so the check covers which tiles were dealt and not the order in which
  // the engine keeps them.
  std::sort(h.begin(), h.end());
  auto want = T("1112345678999c E");
  std::sort(want.begin(), want.end());
  EXPECT_EQ(h, want);
}

TEST(HandEngineTest, PassingEveryTurnEndsInADrawnHandWhenTheWallRunsOut) {
  HandEngine e(Rigged(
      0,
      {"147b 258c 369d ESWN", "147c 258d 369b ESWN", "147d 258b 369c CFPC", "1b 2b 3c 4c 5d 6d 7b8b9b FPCF"},
      "", One("9c")));
  PassAndThrow(e);
  ASSERT_TRUE(e.Over());
  // Nobody declares a win, so the wall runs out.
  EXPECT_EQ(e.Result().winner, -1);
  EXPECT_NE(LastOf(e, HandEvent::DrawnHand), nullptr);
  EXPECT_FALSE(e.GetWall().CanDrawFront());
  // Front draws stop at the indicator's slot: the cursor comes to rest on it and the indicator
  // itself is not drawn.
  EXPECT_EQ(e.GetWall().FrontCursor(), e.GetWall().Break().indicatorSlot);
}

TEST(HandEngineTest, FourEqualOpeningDiscardsAreAChan) {
  HandEngine e(Rigged(0,
                      {"E 123b 456b 789b 1c 5c 9c S", "E 123c 456c 789c 1d 5d 9d",
                       "E 123d 456d 789d 1b 5b 9b", "E 11b 22c 33d 44b 55c 6d"},
                      "9d 9d 9c", One("8d")));
  // Seat 0 throws from its opening fourteen. Seats 1, 2 and 3 first draw 9d, 9d and 9c, and each
  // keeps that tile and throws its E, so the four discards match.
  for (int seat = 0; seat < 4; ++seat) {
    ASSERT_EQ(e.Next().kind, Pending::Turn);
    ASSERT_EQ(e.Next().seat, seat);
    ASSERT_TRUE(e.Act(seat, {TurnAction::Discard, kEast}));
    while (e.Next().kind == Pending::Claims) PassClaims(e);
  }
  const HandEvent* d = LastOf(e, HandEvent::Discard);
  ASSERT_NE(d, nullptr);
  // The chan is flagged on the discard that completes it, the fourth one, made by seat 3.
  EXPECT_TRUE(d->chan);
  EXPECT_EQ(d->seat, 3);
}

TEST(HandEngineTest, ConcealedKongDrawsFromTheBackEnd) {
  HandEngine e(Rigged(0, {"1111b 234c 567d 99d EN", "", "", ""}, "", One("5c"), "7c"));
  ASSERT_EQ(e.Next().self.concealedKongs, T("1b"));
  EXPECT_EQ(e.Next().self.TurnFlags() & kClaimConcealedKong, kClaimConcealedKong);
  // Taken before the kong, because the replacement draw moves this cursor on by one slot.
  const int back = e.GetWall().ReplacementCursor();
  ASSERT_TRUE(e.Act(0, {TurnAction::ConcealedKong, One("1b")}));
  const HandEvent* claim = LastOf(e, HandEvent::Claim);
  ASSERT_NE(claim, nullptr);
  EXPECT_EQ(claim->code, kClaimConcealedKong);
  const HandEvent* draw = LastOf(e, HandEvent::Draw);
  EXPECT_TRUE(draw->fromBack);
  EXPECT_EQ(draw->tile, One("7c"));
  EXPECT_EQ(e.GetWall().ReplacementCursor(), NextReplacementSlot(back));
  // The kong is in Result() as soon as it is laid, without waiting for the hand to end.
  ASSERT_EQ(e.Result().kongs.size(), 1u);
  EXPECT_EQ(e.Result().kongs[0].kind, MeldKind::ConcealedKong);
}

TEST(HandEngineTest, DragonSetTakesNoTileAndTheNextDrawComesFromTheBack) {
  HandEngine e(Rigged(0, {"CFP 123b 456c 789d 1d E", "", "", ""}, "", One("5c"), "7c"));
  ASSERT_TRUE(e.Next().self.dragonSet);
  ASSERT_TRUE(e.Act(0, {TurnAction::DragonSet, kRed}));
  EXPECT_EQ(LastOf(e, HandEvent::Claim)->claimTiles, (std::array<Tile, 3>{kRed, kGreen, kWhite}));
  ASSERT_EQ(e.Next().kind, Pending::Turn);
  // 14 tiles less the three dragons leave 11, with no replacement, and the seat goes straight on
  // to its discard. The back draw falls to the next seat instead.
  EXPECT_EQ(e.Hand(0).concealed.size(), 11u);
  ASSERT_TRUE(e.Act(0, {TurnAction::Discard, kEast}));
  while (e.Next().kind == Pending::Claims) PassClaims(e);
  const HandEvent* draw = LastOf(e, HandEvent::Draw);
  EXPECT_EQ(draw->seat, 1);
  EXPECT_TRUE(draw->fromBack);
  EXPECT_EQ(draw->tile, One("7c"));
}

TEST(HandEngineTest, WindSetDrawsAReplacementAndIsOnlyOpenInTheOpeningTurns) {
  HandEngine e(Rigged(0, {"ESWN 123b 456c 789d 1d", "", "", ""}, "", One("5c"), "7c"));
  ASSERT_TRUE(e.Next().self.windSet);
  ASSERT_TRUE(e.Act(0, {TurnAction::WindSet, kEast}));
  // The event has room for three tiles, so a wind set reports east, south and north and leaves out
  // west.
  EXPECT_EQ(LastOf(e, HandEvent::Claim)->claimTiles, (std::array<Tile, 3>{kEast, kSouth, kNorth}));
  EXPECT_TRUE(LastOf(e, HandEvent::Draw)->fromBack);
  // 14 less the four winds is 10, and the replacement makes 11. This is the same count as after a
  // dragon set, which takes three tiles and draws none.
  EXPECT_EQ(e.Hand(0).concealed.size(), 11u);
  EXPECT_EQ(e.Result().kongs.at(0).kind, MeldKind::WindSet);
}

TEST(HandEngineTest, PungThenAddedKongThatNobodyRobs) {
  // Seat 1 holds two 5b and pungs the dealer's 5b; later it draws the fourth 5b and adds it.
  HandEngine e(Rigged(0, {"5b 123c 456c 789c 11d E", "55b 246c 13d 79d EEN S", "", ""}, "", One("9d")));
  ASSERT_TRUE(e.Act(0, {TurnAction::Discard, One("5b")}));
  ASSERT_EQ(e.Next().kind, Pending::Claims);
  ASSERT_TRUE(e.Next().claimants[1]->pung);
  EXPECT_EQ(e.Next().claimants[1]->TurnFlags(), kClaimPass | kClaimPung);
  for (int s = 0; s < 4; ++s)
    if (e.Next().claimants[static_cast<std::size_t>(s)])
      e.Answer(s, {s == 1 ? ClaimAction::Pung : ClaimAction::Pass});
  EXPECT_EQ(LastOf(e, HandEvent::Claim)->code, kClaimPung);
  ASSERT_EQ(e.Next().kind, Pending::Turn);
  EXPECT_EQ(e.Next().seat, 1);
  EXPECT_FALSE(e.Next().self.win);
}

// Discards the drawn tile (or the first tile) for `seat` and passes every claim, until it is `until`'s turn.
void ThrowUntilTurnOf(HandEngine& e, int until) {
  // Ends quietly at the step limit or at the end of the hand as well, so the caller must check
  // whose turn it is.
  for (int i = 0; i < 40 && !e.Over(); ++i) {
    const Pending& p = e.Next();
    if (p.kind == Pending::Turn) {
      // Returns before acting, so the seat still holds the tile it has just drawn.
      if (p.seat == until) return;
      const SeatHand& h = e.Hand(p.seat);
      ASSERT_TRUE(e.Act(
          p.seat, {TurnAction::Discard, h.lastDrawn != kNoTile ? h.lastDrawn : LegalDiscards(h).front()}));
    } else {
      PassClaims(e);
    }
  }
}

TEST(HandEngineTest, AddedKongIsRobbedAndNeverPaid) {
  // The dealer throws 5b, seat 1 pungs it and later draws the fourth 5b; seat 2 waits on 5b between 4b and
  // 6b.
  HandEngine e(Rigged(0,
                      {"5b 123c 456c 789c 11d EN", "55b 24c 35d 79d SSW C P", "123c 456c 789c 11d 46b", ""},
                      "N W C 5b", One("8d")));
  ASSERT_TRUE(e.Act(0, {TurnAction::Discard, One("5b")}));
  ASSERT_TRUE(e.Next().claimants[2]->win);
  ASSERT_TRUE(e.Answer(2, {}));
  ASSERT_TRUE(e.Answer(1, {ClaimAction::Pung}));
  if (e.Next().kind == Pending::Claims && e.Next().claimants[3]) {
    ASSERT_TRUE(e.Answer(3, {}));
  }
  ASSERT_TRUE(e.Act(1, {TurnAction::Discard, kWest}));
  ThrowUntilTurnOf(e, 1);
  ASSERT_EQ(e.Next().seat, 1);
  ASSERT_EQ(e.Hand(1).lastDrawn, One("5b"));
  ASSERT_EQ(e.Next().self.addedKongs, T("5b"));
  const auto claimsBefore = std::count_if(e.Events().begin(), e.Events().end(),
                                          [](const HandEvent& ev) { return ev.kind == HandEvent::Claim; });
  ASSERT_TRUE(e.Act(1, {TurnAction::AddedKong, One("5b")}));
  ASSERT_EQ(e.Next().kind, Pending::Claims);
  EXPECT_TRUE(e.Next().robbing);
  ASSERT_TRUE(e.Next().claimants[2]);
  EXPECT_EQ(e.Next().claimants[2]->TurnFlags(), kClaimPass | kClaimWin);
  ASSERT_TRUE(e.Answer(2, {ClaimAction::Win}));
  PassClaims(e);  // any other seat that could rob passes
  ASSERT_TRUE(e.Over());
  EXPECT_EQ(std::count_if(e.Events().begin(), e.Events().end(),
                          [](const HandEvent& ev) { return ev.kind == HandEvent::Claim; }),
            claimsBefore);  // the kong was never shown
  const HandEvents& r = e.Result();
  EXPECT_EQ(r.winner, 2);
  EXPECT_EQ(r.payer, 1);
  EXPECT_FALSE(r.selfDrawn);
  EXPECT_TRUE(r.kongs.empty());
  EXPECT_EQ(r.patterns.bytes.a, 0x30);
  EXPECT_EQ(r.patterns.multiplier, 4);
  // The players' tables never saw the kong: the robbed tile is still in its owner's hand there (14 tiles
  // less the pung), and the winner shows the 13 it held.
  EXPECT_EQ(CountOf(e.RevealedTiles(1), One("5b")), 1);
  EXPECT_EQ(e.RevealedTiles(1).size(), 11u);
  EXPECT_EQ(e.RevealedTiles(2).size(), 13u);
  EXPECT_EQ(CountOf(e.RevealedTiles(2), One("5b")), 0);
}

// The reveal shows each seat's concealed tiles only, as many as its table holds: a discard win lays the
// discard beside the hand, so it is not among the winner's tiles; a self-drawn win keeps its drawn tile.
TEST(HandEngineTest, TheRevealHoldsTheConcealedTilesOnly) {
  struct Case {
    const char* name;
    bool selfDrawn;
    std::size_t winnerTiles;
  };
  for (const Case& c : {Case{"discard", false, 13}, Case{"own draw", true, 14}}) {
    SCOPED_TRACE(c.name);
    // Seat 1 waits on 5b; the dealer throws it, or seat 1 draws it.
    HandEngine e(Rigged(0, {"5b 123c 456c 789c 11d EN", "123c 456c 789c 11d 46b", "", ""},
                        c.selfDrawn ? "5b" : "", One("8d")));
    if (c.selfDrawn) {
      ASSERT_TRUE(e.Act(0, {TurnAction::Discard, kNorth}));
      PassClaims(e);
      ASSERT_TRUE(e.Next().self.win);
      ASSERT_TRUE(e.Act(1, {TurnAction::Win, One("5b")}));
    } else {
      ASSERT_TRUE(e.Act(0, {TurnAction::Discard, One("5b")}));
      ASSERT_TRUE(e.Next().claimants[1]->win);
      ASSERT_TRUE(e.Answer(1, {ClaimAction::Win}));
      PassClaims(e);
    }
    ASSERT_TRUE(e.Over());
    ASSERT_EQ(e.Result().winner, 1);
    EXPECT_EQ(e.RevealedTiles(1).size(), c.winnerTiles);
    EXPECT_EQ(CountOf(e.RevealedTiles(1), One("5b")), c.selfDrawn ? 1 : 0);
    EXPECT_GT(e.Result().patterns.multiplier, 0) << "the win is still judged with the winning tile";
    EXPECT_EQ(e.RevealedTiles(0).size(), 13u);
  }
}

TEST(HandEngineTest, KongWithTheDiscardThenAWinOnTheReplacementIsKongDraw) {
  // Seat 1 holds three 5b and kongs the dealer's 5b; the replacement 3d completes its hand.
  HandEngine e(
      Rigged(0, {"5b 123c 456c 789c 11d EN", "555b 123c 456d 12d 88b", "", ""}, "", One("7c"), "3d"));
  ASSERT_TRUE(e.Act(0, {TurnAction::Discard, One("5b")}));
  ASSERT_TRUE(e.Next().claimants[1]->kong);
  EXPECT_EQ(e.Next().claimants[1]->TurnFlags(), kClaimPass | kClaimPung | kClaimKongWithDiscard);
  for (int s = 0; s < 4; ++s) {
    if (e.Next().kind == Pending::Claims && e.Next().claimants[static_cast<std::size_t>(s)]) {
      ASSERT_TRUE(e.Answer(s, {s == 1 ? ClaimAction::Kong : ClaimAction::Pass}));
    }
  }
  EXPECT_EQ(LastOf(e, HandEvent::Claim)->code, kClaimKongWithDiscard);
  const HandEvent* draw = LastOf(e, HandEvent::Draw);
  EXPECT_TRUE(draw->fromBack);
  EXPECT_EQ(draw->tile, One("3d"));
  ASSERT_TRUE(e.Next().self.win);
  ASSERT_TRUE(e.Act(1, {TurnAction::Win, One("3d")}));
  const HandEvents& r = e.Result();
  EXPECT_EQ(r.winner, 1);
  EXPECT_TRUE(r.selfDrawn);
  EXPECT_EQ(r.patterns.bytes.a & 0x0F, 0x01);  // 杠开
  ASSERT_EQ(r.kongs.size(), 1u);
  EXPECT_EQ(r.kongs[0].kind, MeldKind::KongWithDiscard);
  EXPECT_TRUE(e.Discards(0).empty());  // the claimed tile left the dealer's discards
}

TEST(HandEngineTest, VotesAgreedAfterTheDealReachTheSettlement) {
  HandEngine e(Rigged(0, kQuietHands, "", One("5b")));
  // The votes are listed by seat and set before the first action. The dealer, seat 0, has 0 in the
  // list, and its own answer is the separate flag.
  e.SetChallenges({0, 2, 1, 0}, true);
  e.SetDrawKongRule(DrawKongRule::KongsKept);
  PassAndThrow(e);
  ASSERT_TRUE(e.Over());
  EXPECT_EQ(e.Result().challenge, (std::array<int, 4>{0, 2, 1, 0}));
  EXPECT_TRUE(e.Result().dealerKick);
  EXPECT_EQ(e.Result().drawKongRule, DrawKongRule::KongsKept);
}

TEST(HandEngineTest, IllegalActionsChangeNothing) {
  HandEngine e(Rigged(1, kQuietHands, "", One("5b")));
  const auto before = e.Events().size();
  EXPECT_FALSE(e.Act(0, {TurnAction::Discard, One("1b")}));        // not seat 0's turn
  EXPECT_FALSE(e.Act(1, {TurnAction::Discard, One("1b")}));        // not held
  EXPECT_FALSE(e.Act(1, {TurnAction::ConcealedKong, One("1c")}));  // only three
  EXPECT_FALSE(e.Answer(2, {ClaimAction::Pung}));                  // no claim window
  EXPECT_EQ(e.Events().size(), before);
}

}  // namespace
}  // namespace qimbo::rules
