// The client's fast waits against the slow, obvious answer over many random hands: add each of the 34 kinds
// and ask the table's win check. And the win check itself against a plain search that knows nothing of wild
// tiles: a hand with wild tiles wins when some choice of real tiles for them wins.
#include <gtest/gtest.h>

#include <algorithm>

#include "model/hand_solver.h"
#include "server/rules/hand.h"
#include "server/rules/random.h"

namespace qimbo::rules {
namespace {

// A hand near a win: random melds and a pair (runs, pungs, a few seven-pair hands), then a tile or two
// replaced at random, so that ready, nearly ready and hopeless hands all come up.
std::vector<Tile> NearWinningHand(Rng& rng, int meldsLaid) {
  std::vector<Tile> hand;
  const int melds = 4 - meldsLaid;
  if (meldsLaid == 0 && rng.Below(8) == 0) {
    for (int i = 0; i < 7; ++i) {
      const Tile t = KindTile(rng.Below(kKinds));
      hand.insert(hand.end(), {t, t});
    }
  } else {
    for (int i = 0; i < melds; ++i) {
      const int k = rng.Below(kKinds);
      const Tile t = KindTile(k);
      if (IsSuited(t) && Rank(t) <= 7 && rng.Below(2) == 0) {
        hand.insert(hand.end(), {t, static_cast<Tile>(t + 1), static_cast<Tile>(t + 2)});
      } else {
        hand.insert(hand.end(), {t, t, t});
      }
    }
    const Tile p = KindTile(rng.Below(kKinds));
    hand.insert(hand.end(), {p, p});
  }
  for (int changes = rng.Below(3); changes > 0; --changes)
    hand[static_cast<std::size_t>(rng.Below(static_cast<int>(hand.size())))] = KindTile(rng.Below(kKinds));
  return hand;
}

// The wild tile of a deal: mostly a kind the hand holds (so hands with one, two or more wild tiles come up),
// sometimes none at all.
Tile ChooseWild(Rng& rng, const std::vector<Tile>& hand) {
  const int pick = rng.Below(10);
  if (pick == 0) return kNoTile;
  if (pick < 7) return hand[static_cast<std::size_t>(rng.Below(static_cast<int>(hand.size())))];
  return KindTile(rng.Below(kKinds));
}

TEST(SolverProperty, FastWaitsMatchTryingEveryKind) {
  Rng rng(20270101);
  int ready = 0;
  int withWild = 0;
  for (int n = 0; n < 100000; ++n) {
    const int meldsLaid = rng.Below(8) < 5 ? 0 : 1 + rng.Below(4);
    std::vector<Tile> hand = NearWinningHand(rng, meldsLaid);
    hand.erase(hand.begin() + rng.Below(static_cast<int>(hand.size())));
    const Tile wild = ChooseWild(rng, hand);
    std::vector<Tile> slow;
    std::vector<Tile> probe = hand;
    probe.push_back(kNoTile);
    for (int k = 0; k < kKinds; ++k) {
      probe.back() = KindTile(k);
      if (IsWinningHand(probe, meldsLaid, wild)) slow.push_back(KindTile(k));
    }
    const auto fast = model::WaitingTiles(hand, meldsLaid, wild);
    ASSERT_EQ(fast, slow) << "hand " << ::testing::PrintToString(hand) << " melds " << meldsLaid << " wild "
                          << int{wild};
    ready += !fast.empty();
    withWild += std::count(hand.begin(), hand.end(), wild) > 0;
  }
  // The generator must reach the cases that matter, or the comparison proves little.
  EXPECT_GT(ready, 20000);
  EXPECT_GT(withWild, 30000);
}

// Four melds and a pair, or seven pairs, of real tiles only: the plainest search there is.
bool NaturalWin(std::array<int, kKinds>& c, int melds, bool pair) {
  int k = 0;
  while (k < kKinds && c[static_cast<std::size_t>(k)] == 0) ++k;
  if (k == kKinds) return melds == 0 && !pair;
  auto at = [&c](int i) -> int& { return c[static_cast<std::size_t>(i)]; };
  if (pair && at(k) >= 2) {
    at(k) -= 2;
    const bool won = NaturalWin(c, melds, false);
    at(k) += 2;
    if (won) return true;
  }
  if (melds == 0) return false;
  if (at(k) >= 3) {
    at(k) -= 3;
    const bool won = NaturalWin(c, melds - 1, pair);
    at(k) += 3;
    if (won) return true;
  }
  const Tile t = KindTile(k);
  if (IsSuited(t) && Rank(t) <= 7 && at(k + 1) > 0 && at(k + 2) > 0) {
    --at(k), --at(k + 1), --at(k + 2);
    const bool won = NaturalWin(c, melds - 1, pair);
    ++at(k), ++at(k + 1), ++at(k + 2);
    if (won) return true;
  }
  return false;
}

bool WinsWithSomeChoiceForTheWilds(std::array<int, kKinds>& c, int wilds, int meldsLaid) {
  if (wilds == 0) {
    if (meldsLaid == 0 && std::all_of(c.begin(), c.end(), [](int n) { return n % 2 == 0; })) return true;
    return NaturalWin(c, 4 - meldsLaid, true);
  }
  for (int k = 0; k < kKinds; ++k) {
    ++c[static_cast<std::size_t>(k)];
    const bool won = WinsWithSomeChoiceForTheWilds(c, wilds - 1, meldsLaid);
    --c[static_cast<std::size_t>(k)];
    if (won) return true;
  }
  return false;
}

TEST(SolverProperty, WinCheckMatchesChoosingRealTilesForTheWilds) {
  Rng rng(7);
  int wins = 0;
  for (int n = 0; n < 20000; ++n) {
    const int meldsLaid = rng.Below(8) < 5 ? 0 : 1 + rng.Below(4);
    const std::vector<Tile> hand = NearWinningHand(rng, meldsLaid);
    const Tile wild = ChooseWild(rng, hand);
    std::array<int, kKinds> counts{};
    int wilds = 0;
    for (Tile t : hand) (t == wild ? wilds : counts[static_cast<std::size_t>(KindIndex(t))]) += 1;
    if (wilds > 2) continue;  // 34^3 choices: the other test and the tables cover three and four
    const bool expected = WinsWithSomeChoiceForTheWilds(counts, wilds, meldsLaid);
    ASSERT_EQ(IsWinningHand(hand, meldsLaid, wild), expected)
        << "hand " << ::testing::PrintToString(hand) << " melds " << meldsLaid << " wild " << int{wild};
    wins += expected;
  }
  EXPECT_GT(wins, 3000);
}

}  // namespace
}  // namespace qimbo::rules
