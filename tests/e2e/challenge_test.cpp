// The dealer challenge and the drawn-hand kong vote played on a real screen: the server prompts, the player
// points at a choice and clicks it (or lets the clock run out), and the scenario server checks the answer
// frame. The scripts are scenarios/challenge*.txt and scenarios/kong-vote*.txt, each following table.txt.
#include <ostream>

#include "e2e_table.h"

namespace qimbo::testing {
namespace {

struct PromptCase {
  const char* name;
  const char* script;
  const char* control;  // the choice clicked
  int index;            // its index, -1 outside a control array
  int plain;            // its picture as the prompt shows it
  int highlighted;      // its picture under the pointer
  bool click;           // false: the clock answers
  int result = 0;       // the vote's result picture the server's announcement shows, 0 none
};

void PrintTo(const PromptCase& k, std::ostream* os) {
  *os << k.name;
}

class PromptTest : public E2eTable, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(PromptTest, AnswersWithTheChoiceOrTheClock) {
  const PromptCase& k = GetParam();
  StartTable(QString::fromLatin1(k.script));
  std::optional<SceneDump> d = WaitForScene(
      [&](const SceneDump& s) {
        const Shown* choice = s.Find(k.control, k.index);
        return choice && choice->visible && choice->picture == k.plain && s.Visible("Number");
      },
      "the prompt's choices and its clock");
  ASSERT_TRUE(d);
  // The seconds are drawn on the clock picture, not hidden behind it.
  ASSERT_NE(d->Find("Time_Img"), nullptr);
  EXPECT_TRUE(d->Visible("Time_Img"));
  EXPECT_GT(d->Find("Number")->z, d->Find("Time_Img")->z);
  EXPECT_FALSE(d->Find("Number")->text.empty());
  SaveScreenshots(QStringLiteral("prompt-%1").arg(QString::fromLatin1(k.name)), *d);

  if (k.click) {
    PointAt(*d->Find(k.control, k.index));
    d = WaitForScene(
        [&](const SceneDump& s) {
          const Shown* choice = s.Find(k.control, k.index);
          return choice && choice->picture == k.highlighted;
        },
        "the choice highlighted under the pointer");
    ASSERT_TRUE(d);
    Click(1);
  }
  // Answered, by the click or by the clock eight seconds on: the choices and the clock are gone.
  d = WaitForScene([&](const SceneDump& s) { return !s.Visible(k.control, k.index) && !s.Visible("Number"); },
                   "the prompt closed");
  ASSERT_TRUE(d);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(d->Visible("operZ", i)) << "operZ(" << i << ")";
  EXPECT_FALSE(d->Visible("imgHuangGang"));
  EXPECT_FALSE(d->Visible("imgBuHuangGang"));
  if (k.result != 0) {
    d = WaitForScene(
        [&](const SceneDump& s) {
          const Shown* banner = s.Find("imgShowHuangGang");
          return banner && banner->visible && banner->picture == k.result;
        },
        "the table's vote under the wild tile");
    ASSERT_TRUE(d);
  }
  ExpectScenarioPassed();
}

INSTANTIATE_TEST_SUITE_P(
    Prompts, PromptTest,
    ::testing::Values(PromptCase{"ChallengeClicked", "challenge.txt", "operZ", 0, 430, 434, true},
                      PromptCase{"ChallengeTimesOut", "challenge-timeout.txt", "operZ", 0, 430, 434, false},
                      PromptCase{"KongVoteClicked", "kong-vote.txt", "imgHuangGang", -1, 452, 453, true, 456},
                      PromptCase{"KongVoteTimesOut", "kong-vote-timeout.txt", "imgHuangGang", -1, 452, 453,
                                 false}),
    [](const ::testing::TestParamInfo<PromptCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qimbo::testing
