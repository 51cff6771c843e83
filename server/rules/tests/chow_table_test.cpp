// The engine's chow choices against the table's own chow search: for every chow the engine offers, the table
// lists the same choices in the same order and claims them with the same tiles, so a chow the player picks is
// always one the engine accepts.
#include <gtest/gtest.h>

#include <string>

#include "server/rules/hand_engine.h"
#include "server/rules/random.h"
#include "unit/actions_fixture.h"

namespace qimbo::testing {
namespace {

constexpr int kMeld = 0x2000;

// A hand of 13, a discard of another seat and the indicator, drawn from a shuffled wall until the engine
// offers the hand a chow; the seed picks the hand.
struct ChowDeal {
  std::vector<int> hand;
  int discard = 0;
  int indicator = 0;
  std::vector<std::array<rules::Tile, 2>> choices;
};

ChowDeal FindChowDeal(std::uint64_t seed) {
  rules::Rng rng(seed);
  for (;;) {
    const auto wall = rules::ShuffledTiles(rng);
    ChowDeal d;
    rules::SeatHand h;
    h.concealed.assign(wall.begin(), wall.begin() + 13);
    d.discard = wall[13];
    d.indicator = wall[14];
    const rules::Tile wild = rules::WildFromIndicator(wall[14]);
    d.choices = rules::ChowChoices(h, wall[13], wild, wall[14]);
    if (d.choices.empty()) continue;
    d.hand.assign(h.concealed.begin(), h.concealed.end());
    return d;
  }
}

class ChowAgreementTest : public ActionTable, public ::testing::WithParamInterface<std::uint64_t> {};

TEST_P(ChowAgreementTest, TheTableClaimsTheEnginesChowsWithTheSameTiles) {
  const ChowDeal d = FindChowDeal(GetParam());
  DealOwn(d.hand, false, rules::WildFromIndicator(static_cast<rules::Tile>(d.indicator)), d.indicator);
  OtherDiscard(8, d.discard);
  OwnTurn(0x05);
  Drain();
  Click("Operation", 0);
  const std::vector<Queued> sent = Drain();
  const auto& slots = c().table.ChowChoices;
  if (d.choices.size() == 1) {
    // One choice is claimed at once.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, 7);
    EXPECT_EQ(sent[0].value,
              (std::array<int, 4>{4, kMeld | d.choices[0][0], kMeld | d.choices[0][1], kMeld | d.discard}));
    return;
  }
  ASSERT_TRUE(sent.empty());
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(Control("Chi", static_cast<int>(2 * k)).visible, k < d.choices.size()) << k;
    if (k >= d.choices.size()) continue;
    EXPECT_EQ(TileAt(slots[2 * k]), d.choices[k][0]) << "choice " << k;
    EXPECT_EQ(TileAt(slots[2 * k + 1]), d.choices[k][1]) << "choice " << k;
  }
  // The last choice picked: its two tiles and the discard go to the engine.
  const std::size_t last = d.choices.size() - 1;
  Click("Chi", static_cast<int>(2 * last + 1));
  const std::vector<Queued> picked = Drain();
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_EQ(picked[0].value, (std::array<int, 4>{4, kMeld | d.choices[last][0], kMeld | d.choices[last][1],
                                                 kMeld | d.discard}));
  const rules::ClaimAction a =
      rules::ClaimFromFrame(picked[0].value[0], picked[0].value[1], picked[0].value[2]);
  EXPECT_TRUE(rules::IsChowChoice(d.choices, a.chow[0], a.chow[1]));
}

INSTANTIATE_TEST_SUITE_P(Seeds, ChowAgreementTest, ::testing::Range<std::uint64_t>(1, 61),
                         [](const ::testing::TestParamInfo<std::uint64_t>& i) {
                           return "Seed" + std::to_string(i.param);
                         });

}  // namespace
}  // namespace qimbo::testing
