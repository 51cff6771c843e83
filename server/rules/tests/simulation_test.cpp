#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "server/rules/game.h"
#include "server/rules/hand_engine.h"
#include "server/rules/robot.h"
#include "server/rules/settlement.h"

namespace qimbo::rules {
namespace {

// Every tile is somewhere: in a hand, a meld, a discard pile, the wall, or it is the indicator.
int TilesAccountedFor(const HandEngine& e) {
  // During the robbing window the added tile is between its owner's hand and the meld.
  int n = e.GetWall().Remaining() + 1 + (e.Next().kind == Pending::Claims && e.Next().robbing ? 1 : 0);
  // A win on a discard (or a robbed kong) takes the tile out of play: it is in no hand, beside the winner's.
  if (e.Over() && e.Result().winner >= 0 && !e.Result().selfDrawn) ++n;
  for (int s = 0; s < 4; ++s) {
    n += static_cast<int>(e.Hand(s).concealed.size() + e.Discards(s).size());
    for (const Meld& m : e.Hand(s).melds) n += MeldTileCount(m.kind);
  }
  return n;
}

struct Outcome {
  int wins = 0, drawn = 0, kongs = 0, stages = 0, blasts = 0, chan = 0;
};

// This rule set has no chow: no claim window offers one, and no claim of the hand is one.
void CheckNoChow(const HandEngine& e) {
  for (int s = 0; s < 4 && e.Next().kind == Pending::Claims; ++s) {
    const auto& o = e.Next().claimants[static_cast<std::size_t>(s)];
    if (o) {
      EXPECT_EQ(o->TurnFlags() & kClaimChow, 0);
    }
  }
  if (!e.Events().empty()) {
    EXPECT_NE(e.Events().back().code, kClaimChow);
  }
}

// Plays one game of `hands` hands with four robots; checks every action and every settlement on the way.
void PlayGame(std::uint64_t seed, int hands, Outcome& out) {
  Rng rng(seed);
  std::array<Robot, 4> robots{Robot(RobotLevel::Random, seed + 1), Robot(RobotLevel::Greedy, seed + 2),
                              Robot(RobotLevel::Wild, seed + 3), Robot(RobotLevel::Wild, seed + 4)};
  GameProgress game;
  game.handsPlanned = hands;
  bool over = false;
  while (!over) {
    HandSetup setup = MakeHandSetup(game.dealer, rng);
    setup.drawKongRule = rng.Below(2) ? DrawKongRule::KongsKept : DrawKongRule::KongsVoid;
    setup.challenge[static_cast<std::size_t>((game.dealer + 1) & 3)] = rng.Below(3);
    setup.dealerKick = rng.Below(4) == 0;
    HandEngine engine(setup);
    int steps = 0;
    while (!engine.Over()) {
      ASSERT_LT(++steps, 2000) << "seed " << seed;
      const Pending& p = engine.Next();
      if (p.kind == Pending::Turn) {
        const int seat = p.seat;
        const TurnAction a = robots[static_cast<std::size_t>(seat)].DecideTurn(engine, seat);
        ASSERT_TRUE(engine.Act(seat, a))
            << "seed " << seed << " seat " << seat << " action " << int(a.kind) << " tile " << int(a.tile);
      } else {
        for (int s = 0; s < 4 && engine.Next().kind == Pending::Claims; ++s) {
          if (!engine.Next().claimants[static_cast<std::size_t>(s)]) continue;
          const ClaimAction a = robots[static_cast<std::size_t>(s)].DecideClaim(engine, s);
          ASSERT_TRUE(engine.Answer(s, a)) << "seed " << seed << " seat " << s;
          if (engine.Next().kind != Pending::Claims) break;
        }
      }
      ASSERT_EQ(TilesAccountedFor(engine), kWallSize) << "seed " << seed;
      CheckNoChow(engine);
    }
    const HandEvents& ev = engine.Result();
    if (ev.winner >= 0) {
      ++out.wins;
      const SeatHand& h = engine.Hand(ev.winner);
      std::vector<Tile> won = h.concealed;
      if (!ev.selfDrawn) won.push_back(engine.Events().back().tile);
      ASSERT_TRUE(IsWinningHand(won, static_cast<int>(h.melds.size()), engine.WildTile()));
      ASSERT_TRUE(ev.patterns.wins);
    } else {
      ++out.drawn;
    }
    out.kongs += static_cast<int>(ev.kongs.size());
    for (int s = 0; s < 4; ++s) {
      out.stages += ev.stageCount[static_cast<std::size_t>(s)];
      out.blasts += ev.blast[static_cast<std::size_t>(s)] ? 1 : 0;
    }
    out.chan += ev.chan ? 1 : 0;
    TableStakes stakes;
    stakes.baseStake = 5;
    const Settlement st = Settle(ev, stakes);
    ASSERT_EQ(std::accumulate(st.change.begin(), st.change.end(), std::int64_t{0}), 0);
    ASSERT_EQ(st.change, st.lineTotal);
    // With doublings, a cap, short purses and a house share: the coins still add up to the house's take, and
    // nobody moves past the cap or below his coins.
    TableStakes rich = stakes;
    rich.diceMultiple = setup.dice.hand[2] + setup.dice.hand[3];
    rich.wealthMultiple = 2;
    rich.cap = 400;
    rich.coins = {-1, 150, -1, 30};
    rich.housePercent = 3;
    const Settlement capped = Settle(ev, rich);
    ASSERT_EQ(std::accumulate(capped.change.begin(), capped.change.end(), std::int64_t{0}),
              -capped.houseTake);
    for (int s = 0; s < 4; ++s) {
      const std::int64_t c = capped.change[static_cast<std::size_t>(s)];
      ASSERT_LE(c, 400);
      ASSERT_GE(c, -400);
      ASSERT_GE(c, -std::max<std::int64_t>(0, rich.coins[static_cast<std::size_t>(s)] >= 0
                                                  ? rich.coins[static_cast<std::size_t>(s)]
                                                  : 400));
    }
    if (ev.winner < 0 && ev.drawKongRule == DrawKongRule::KongsVoid) {
      ASSERT_EQ(st.change, (std::array<std::int64_t, 4>{}));
    }
    over = FinishHand(game, ev.winner);
  }
}

TEST(SimulationTest, RobotsPlayLegalGamesThatSettleToZero) {
  Outcome out;
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    PlayGame(seed, 8, out);
    if (::testing::Test::HasFatalFailure()) return;
  }
  // The games reach the kongs and the declarations (drawn hands and 铲 are rare among robots: see the engine
  // tests).
  EXPECT_GT(out.wins, 0);
  EXPECT_GT(out.kongs, 0);
  EXPECT_GT(out.stages, 0);
  EXPECT_GT(out.blasts, 0);
}

TEST(SimulationTest, SameSeedSameHand) {
  Rng a(77), b(77);
  const HandSetup sa = MakeHandSetup(2, a), sb = MakeHandSetup(2, b);
  EXPECT_EQ(sa.tiles, sb.tiles);
  EXPECT_EQ(sa.dice.hand, sb.dice.hand);
  HandEngine ea(sa), eb(sb);
  Robot ra(RobotLevel::Wild, 5), rb(RobotLevel::Wild, 5);
  for (int i = 0; i < 60 && !ea.Over(); ++i) {
    ASSERT_EQ(ea.Next().kind, eb.Next().kind);
    if (ea.Next().kind == Pending::Turn) {
      const int s = ea.Next().seat;
      const TurnAction x = ra.DecideTurn(ea, s), y = rb.DecideTurn(eb, s);
      ASSERT_EQ(x.tile, y.tile);
      ea.Act(s, x);
      eb.Act(s, y);
    } else {
      for (int s = 0; s < 4; ++s) {
        if (ea.Next().kind != Pending::Claims || !ea.Next().claimants[static_cast<std::size_t>(s)]) continue;
        ea.Answer(s, ra.DecideClaim(ea, s));
        eb.Answer(s, rb.DecideClaim(eb, s));
      }
    }
  }
  EXPECT_EQ(ea.Events().size(), eb.Events().size());
}

}  // namespace
}  // namespace qimbo::rules
