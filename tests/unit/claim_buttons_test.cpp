// The claim and action buttons: what each click sends, what it stages, and the clicks that must do nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/auto_play.h"
#include "actions/claim_buttons.h"
#include "unit/actions_fixture.h"

namespace qimbo::testing {
namespace {

// Drives the claim, challenge, vote and start buttons and checks the frames they queue together
// with the table state they leave. A test deals a hand, opens an offer with OwnTurn, empties the
// queue with Drain, clicks, and drains again to see what that click alone sent. Loops over cases
// call SetUp again, so that no answered offer or stopped clock carries over. The offer flags use
// the same bits as the first value of the answer: 1 pass, 8 pung, 128 win. The constant here is
// the bit set on each tile of a claimed meld.
constexpr int kMeld = 0x2000;

// Thirteen own tiles with a pair of 9 characters, and the left seat's 9 characters on the table.
const std::vector<int> kPairHand = {Dots(1),   Dots(3),   Dots(7),   Chars(2),  Chars(5), Chars(9), Chars(9),
                                    Bamboo(1), Bamboo(6), Bamboo(7), Bamboo(8), kEast,    kSouth};
// Fourteen own tiles (the dealer's) holding the wild tile, white.
const std::vector<int> kDealerHand = {Dots(1),   Dots(3),  Dots(7),   Chars(2),  Chars(5),
                                      Chars(9),  Chars(9), Bamboo(1), Bamboo(6), Bamboo(7),
                                      Bamboo(8), kEast,    kSouth,    kWhite};

class ClaimButtons : public ActionTable {
 protected:
  // The left seat's 9 characters offered to the own seat with `flags`.
  void OfferTheNine(int flags) {
    // The false deals thirteen tiles to a hand that is not the dealer's, so there is nothing to
    // discard and the turn is only an answer to the nine.
    DealOwn(kPairHand, false);
    OtherDiscard(8, Chars(9));
    // For example 0x89 = 128 + 8 + 1 offers win, pung and pass, while 0x09 leaves the win out.
    OwnTurn(flags);
    // Throws away what the setup queued. Without it the tests that expect exactly one frame, or
    // none, would count the wrong ones.
    Drain();
  }
};

struct SenderCase {
  const char* name;
  // Runs after the offer is open and before the click. Null means that the offer alone is enough.
  void (*prepare)(Client&);
  const char* control;
  int index;
  // The seat written in the cases is not compared. The test expects seat 1 for all of them.
  Queued frame;
  bool answers;  // the offer counts as answered afterwards
};

class Senders : public ClaimButtons, public ::testing::WithParamInterface<SenderCase> {};

TEST_P(Senders, QueueTheirExactFrame) {
  const SenderCase& k = GetParam();
  // The same offer underlies the challenge, vote and start cases too, which shows that their
  // clicks leave it unanswered.
  OfferTheNine(0x89);
  if (k.prepare) k.prepare(c());
  Click(k.control, k.index);
  const std::vector<Queued> sent = Drain();
  // Fatal, because the lines below read the first element.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command, k.frame.command);
  EXPECT_EQ(sent[0].seat, 1);
  EXPECT_EQ(sent[0].value, k.frame.value);
  // Pass and pung close the offer at once. Win does not, and
  // WinLeavesTheOfferOpenForTheTimeOutsPass shows what follows from that.
  EXPECT_EQ(c().table.ResponseSent, k.answers ? model::kTrue : model::kFalse);
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, Senders,
    ::testing::Values(
        SenderCase{"Pass", nullptr, "Operation", 4, {7, 0, {1, 0, 0, 0}}, true},
        SenderCase{
            "Pung", nullptr, "Operation", 1, {7, 0, {8, kMeld | 0x49, kMeld | 0x49, kMeld | 0x49}}, true},
        SenderCase{"Win", nullptr, "Operation", 3, {7, 0, {128, 0, 0, 0}}, false},
        SenderCase{"ChallengeTheDealer",
                   [](Client& c) {
                     // The offer decides the second value of the frame, 2 for offer 1 and 6 for
                     // offer 2. The last value is the answer itself, 1 for taking it up and 0 for
                     // letting it go.
                     c.loop.ChallengeOffer = 1;
                     c.actions.ChallengeStage = 1;
                   },
                   "operZ",
                   0,
                   {26, 0, {0, 2, 0, 1}},
                   false},
        SenderCase{"DealerKicksBack",
                   [](Client& c) { c.loop.ChallengeOffer = 2; },
                   "operZ",
                   1,
                   {26, 0, {0, 6, 0, 1}},
                   false},
        SenderCase{"DealerLetsItGo",
                   [](Client& c) { c.loop.ChallengeOffer = 2; },
                   "operZ",
                   2,
                   {26, 0, {0, 6, 0, 0}},
                   false},
        SenderCase{"ChallengerLetsItGo",
                   [](Client& c) { c.loop.ChallengeOffer = 1; },
                   "operZ",
                   2,
                   {26, 0, {0, 2, 0, 0}},
                   false},
        SenderCase{"KongsVoidInADrawnHand",
                   [](Client& c) { c.loop.KongVoteOpen = true; },
                   "imgHuangGang",
                   -1,
                   {27, 0, {0, 0, 0, 1}},
                   false},
        SenderCase{"KongsKeptInADrawnHand",
                   [](Client& c) { c.loop.KongVoteOpen = true; },
                   "imgBuHuangGang",
                   -1,
                   {27, 0, {0, 0, 0, 2}},
                   false},
        SenderCase{"Start",
                   [](Client& c) { c.view.ButtonLocked[2] = 0; },
                   "AnNiu",
                   2,
                   {16, 0, {0, 0, 0, 1}},
                   false}),
    [](const ::testing::TestParamInfo<SenderCase>& info) { return std::string(info.param.name); });

TEST_F(ClaimButtons, PungStagesThePairAndTheDiscardUntilTheServerConfirms) {
  OfferTheNine(0x09);
  const int first = FirstSlotOf(Chars(9));
  // Read before the click, to show that the staged slots take over the very sprites of the pair.
  // The two nines lie side by side, hence first + 1.
  const int pairSprites[2] = {SpriteAt(first), SpriteAt(first + 1)};
  Click("Operation", 1);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(Own().slots[static_cast<std::size_t>(1 + k)].sprite, pairSprites[k]);
    EXPECT_EQ(Own().slots[static_cast<std::size_t>(1 + k)].state, model::kSlotPung);
  }
  // The third staged slot is the left seat's discard, with the sprite it already has on the table.
  EXPECT_EQ(Own().slots[3].tile, Chars(9));
  EXPECT_EQ(Own().slots[3].sprite, c().table.LastDiscardSprite);
  // Staging does not commit: the hand still counts 13 and meldEnd is still 3, although slots 1 to
  // 3 are filled. Code that trusts the counts must not take the staged tiles for a finished meld.
  EXPECT_EQ(Own().handCount, 13);
  EXPECT_EQ(Own().meldEnd, 3);
  EXPECT_EQ(c().table.ClaimUiState, 1);
  EXPECT_FALSE(c().loop.turnCountdown.armed);
  EXPECT_FALSE(Control("Number").visible);
  // Both properties are checked, since a button that is hidden but still enabled would be left
  // half closed.
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(Control("Operation", i).visible) << i;
    EXPECT_FALSE(Control("Operation", i).enabled) << i;
  }
}

// Pass on the own discard turn declines the claims only: the discard is still to come, so the clock runs on.
TEST_F(ClaimButtons, PassKeepsTheClockOnlyOnTheOwnDiscardTurn) {
  for (const bool discardTurn : {true, false}) {
    SCOPED_TRACE(discardTurn);
    // GoogleTest has run SetUp once before the body. Calling it again gives each pass of the loop
    // a fresh table.
    SetUp();
    if (discardTurn) {
      DealOwn(kDealerHand);
      // The dealer's fourteen tiles with flag 1 make a turn where pass is the only claim and a
      // discard is due.
      OwnTurn(0x01);
    } else {
      OfferTheNine(0x09);
    }
    Click("Operation", 4);
    EXPECT_EQ(DrainCommands(), std::vector<int>{7});
    EXPECT_EQ(c().loop.turnCountdown.armed, discardTurn);
    EXPECT_EQ(Control("Number").visible, discardTurn);
    EXPECT_EQ(c().table.OwnMayDiscard != 0, discardTurn);
  }
}

TEST_F(ClaimButtons, RightPressOnTheTablePassesOnlyAnOpenOffer) {
  const struct {
    const char* name;
    int flags;
    bool answeredFirst;
    const char* control;
    std::vector<int> sent;
  } kCases[] = {
      {"pass offered", 0x09, false, "Pic1", {7}},
      {"no pass offered", 0x08, false, "Pic1", {}},
      {"answered already", 0x09, true, "Pic1", {}},
      {"on a tile", 0x09, false, "MJ_Image", {}},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.name);
    SetUp();
    OfferTheNine(k.flags);
    // The first answer is drained, so only the right press is measured.
    if (k.answeredFirst) {
      Click("Operation", 4);
      Drain();
    }
    // The comparison is by text because k.control is a char pointer. The table picture is a single
    // control with index -1, while a tile image needs an element, here 5.
    shell::OnControlPress(c(), k.control, k.control == std::string("Pic1") ? -1 : 5,
                          shell::MouseButton::kRight);
    EXPECT_EQ(DrainCommands(), k.sent);
  }
}

TEST_F(ClaimButtons, ClicksThatDoNothing) {
  const struct {
    const char* name;
    void (*prepare)(Client&);
    int button;
  } kCases[] = {
      {"button not offered", nullptr, 0},
      {"time ran out", [](Client& c) { c.table.ClaimUiState = 3; }, 4},
      {"link down", [](Client& c) { c.shell.TableActive = false; }, 4},
      {"second click on the same offer", [](Client& c) { actions::OnOperationClick(c, 4); }, 4},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.name);
    SetUp();
    OfferTheNine(0x09);
    // The last case clicks pass in its prepare step. Its frame is drained here, so the click below
    // is truly the second one on that offer.
    if (k.prepare) {
      k.prepare(c());
      Drain();
    }
    // Taken after the prepare step, so it holds 3 for the time-out case and whatever the first
    // click left for the repeated one.
    const std::int16_t state = c().table.ClaimUiState;
    Click("Operation", k.button);
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(c().table.ClaimUiState, state);
  }
}

// With thirteen tiles there is no discard to make, so the stage button has no tile to lay out: it
// closes the offer and sends nothing.
TEST_F(ClaimButtons, StageOutOfTheDiscardTurnOnlyClosesTheButtons) {
  DealOwn(kPairHand, false);
  OwnTurn(0x01, true);
  Drain();
  Click("Operation", 5);
  EXPECT_TRUE(Drain().empty());
  EXPECT_EQ(c().table.ClaimUiState, 1);
  EXPECT_FALSE(Control("Operation", 5).visible);
  EXPECT_EQ(Own().handCount, 13);
}

TEST_F(ClaimButtons, StageLaysTheWildTileOutWithAPassFirst) {
  DealOwn(kDealerHand);
  OwnTurn(0x01, true);
  Drain();
  // Slot, sprite and turn count are noted before the click, because the tile leaves the hand with
  // it.
  const int slot = FirstSlotOf(kWhite);
  const int sprite = SpriteAt(slot);
  const std::uint8_t firstTurns = c().table.FirstTurnsLeft;
  Click("Operation", 5);
  const std::vector<Queued> sent = Drain();
  // The order matters: first the pass that declines the claims, then command 2 with the tile. The
  // tile carries 0x4000 here, not the meld bit.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].value, (std::array<int, 4>{1, 0, 0, 0}));
  EXPECT_EQ(sent[1].command, 2);
  EXPECT_EQ(sent[1].value, (std::array<int, 4>{0, 1, 0, 0x4000 | kWhite}));
  EXPECT_EQ(Own().handCount, 13);
  EXPECT_EQ(c().table.LastDiscardSprite, sprite);
  EXPECT_EQ(c().table.OwnMayDiscard, 0);
  // Laying out the wild tile must not use up one of the first turns.
  EXPECT_EQ(c().table.FirstTurnsLeft, firstTurns);
  EXPECT_DOUBLE_EQ(Sprite(sprite).w, 36);
  // The left edge works out as (1024 - 48) / 2 = 488.
  EXPECT_DOUBLE_EQ(Sprite(sprite).x, (1024 - 48) / 2.0);
  EXPECT_FALSE(c().loop.turnCountdown.armed);
}

TEST_F(ClaimButtons, WinLeavesTheOfferOpenForTheTimeOutsPass) {
  OfferTheNine(0x89);
  Click("Operation", 3);
  EXPECT_EQ(DrainCommands(), std::vector<int>{7});
  // Because the win left the offer unanswered, the automatic play still answers it, and with a
  // pass: the first value is 1.
  actions::AutoPlay(c());
  const std::vector<Queued> sent = Drain();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].value[0], 1);
}

TEST_F(ClaimButtons, ChallengeAnswersOnceWithTheStagesVoice) {
  for (const int stage : {1, 2}) {
    SCOPED_TRACE(stage);
    SetUp();
    c().shell.TableActive = true;
    c().loop.ChallengeOffer = 1;
    c().actions.ChallengeStage = static_cast<std::int16_t>(stage);
    // The prompt is shown by hand, so that finding it hidden afterwards is a real change.
    c().scene.SetVisible(c().scene.At("operZ", 0), true);
    Drain();
    Click("operZ", 0);
    Click("operZ", 2);  // the prompt is closed: no second answer
    // Two clicks but one frame: the first sets ChallengeOffer back to 0, and the second then finds
    // nothing to answer.
    EXPECT_EQ(DrainCommands(), std::vector<int>{26});
    EXPECT_EQ(c().loop.ChallengeOffer, 0);
    EXPECT_FALSE(Control("operZ", 0).visible);
    ASSERT_FALSE(fake.sound.effects.empty());
    // Only the end of the file name is looked for, 34.wav at stage 1 and 35.wav at stage 2, so the
    // folder does not matter.
    EXPECT_NE(fake.sound.effects.back().first.find(stage == 1 ? "34.wav" : "35.wav"), std::string::npos);
  }
}

TEST_F(ClaimButtons, VotePictureClosesTheVoteSoNoTimeOutAnswerFollows) {
  c().shell.TableActive = true;
  c().loop.KongVoteOpen = true;
  c().loop.KongVoteTicks = 10;
  Drain();
  Click("imgBuHuangGang");
  EXPECT_EQ(DrainCommands(), std::vector<int>{27});
  // Lets the timers run on after the vote. The queue and the socket are both checked, since a late
  // answer could already have left the queue.
  fake.clock.Advance(2000);
  EXPECT_TRUE(Drain().empty());
  EXPECT_TRUE(fake.socket.SentWithCommand(27).empty());
  EXPECT_FALSE(c().loop.KongVoteOpen);
  EXPECT_FALSE(Control("imgHuangGang").visible);
}

TEST_F(ClaimButtons, StartButtonGetsTheTableReadyOnce) {
  Drain();
  c().view.ButtonLocked[2] = -1;
  Click("AnNiu", 2);
  EXPECT_TRUE(Drain().empty());  // locked while a hand is in play

  c().view.ButtonLocked[2] = 0;
  c().table.TableResetDone = model::kFalse;
  // The countdown is armed and the reset flag cleared first, so that the checks below see the
  // click change them.
  c().loop.startCountdown.Arm();
  Click("AnNiu", 2);
  Click("AnNiu", 2);
  // The first click locks the button again, as the -1 below shows, and that is what stops the
  // second.
  EXPECT_EQ(DrainCommands(), std::vector<int>{16});
  EXPECT_EQ(c().view.ButtonLocked[2], -1);
  EXPECT_FALSE(c().actions.FreshStart);
  EXPECT_FALSE(c().loop.startCountdown.armed);
  EXPECT_TRUE(Control("OK", 0).visible);
  EXPECT_EQ(Control("AnNiu", 2).picture, c().pictures.ButtonPictures[6]);
  EXPECT_EQ(c().table.TableResetDone, model::kTrue);
}

TEST_F(ClaimButtons, StartButtonAfterTheGameLeavesForTheHall) {
  Drain();
  c().view.ButtonLocked[2] = 0;
  c().shell.GameOverFlag = true;
  // Only the difference counts, because the same message may have been posted before the click.
  const int restored = fake.hall.Count(274, 0xF120);
  Click("AnNiu", 2);
  EXPECT_TRUE(Drain().empty());
  EXPECT_TRUE(Control(scene::kMainForm).minimized);
  EXPECT_EQ(fake.hall.Count(274, 0xF120), restored + 1);  // the hall window comes back
  // The flag stays set, unlike after a normal start, where the click clears it.
  EXPECT_TRUE(c().actions.FreshStart);
}

// Hover pictures: highlighted under the pointer, plain again once it moves over the table.
TEST_F(ClaimButtons, HoverPicturesComeAndGo) {
  const struct {
    const char* control;
    int index;
    int stage;
    int highlighted, plain;
  } kCases[] = {
      {"operZ", 0, 1, 434, 430}, {"operZ", 0, 2, 435, 431},         {"operZ", 1, 1, 436, 432},
      {"operZ", 2, 1, 437, 433}, {"imgHuangGang", -1, 1, 453, 452}, {"imgBuHuangGang", -1, 1, 455, 454},
      {"AnNiu", 2, 1, 106, 105}, {"AnNiu", 0, 1, 102, 101},         {"AnNiu", 5, 1, 114, 113},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(std::string(k.control) + " " + std::to_string(k.index) + " stage " +
                 std::to_string(k.stage));
    // The stage changes the pictures of operZ 0 alone among these cases: 434 and 430 at stage 1,
    // 435 and 431 at stage 2.
    c().actions.ChallengeStage = static_cast<std::int16_t>(k.stage);
    Hover(k.control, k.index);
    EXPECT_EQ(Control(k.control, k.index).picture, k.highlighted);
    const unsigned long long revision = c().scene.Revision();
    Hover(k.control, k.index);
    // A repeated hover on the lit button must leave the scene untouched, or every small pointer
    // move would count as a change.
    EXPECT_EQ(c().scene.Revision(), revision);  // nothing changes twice
    Hover("Pic1", -1, 5, 5);
    EXPECT_EQ(Control(k.control, k.index).picture, k.plain);
  }
}

TEST_F(ClaimButtons, AnotherStartButtonPictureAfterTheFirstHand) {
  // From the first hand on the highlight is picture 7 of the button list, while the plain one is
  // still picture 6.
  c().game.HandNumber = 1;
  Hover("AnNiu", 2);
  EXPECT_EQ(Control("AnNiu", 2).picture, c().pictures.ButtonPictures[7]);
  Hover("Pic1", -1, 5, 5);
  EXPECT_EQ(Control("AnNiu", 2).picture, c().pictures.ButtonPictures[6]);
}

TEST_F(ClaimButtons, ATileRestoresAHighlightedChallengeButton) {
  DealOwn(kDealerHand);
  Hover("operZ", 1);
  // The hover is kept as index plus one here, so operZ 1 gives 2 and 0 is left to mean no button.
  ASSERT_EQ(c().actions.OptionHover, 2);
  Hover("MJ_Image", SpriteAt(5));
  EXPECT_EQ(c().actions.OptionHover, 0);
  EXPECT_EQ(Control("operZ", 1).picture, 432);
}

}  // namespace
}  // namespace qimbo::testing
