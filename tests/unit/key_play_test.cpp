// Playing with the keyboard: every key is the click it stands for, so the frames a key sequence sends are the
// frames of the same clicks; keys pick tiles and buttons as the pointer does, and the claim buttons show
// their letters while they take them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/key_play.h"
#include "actions/tile_select.h"
#include "unit/actions_fixture.h"

namespace qimbo::testing {
namespace {

constexpr int kLeft = shell::kKeyLeft, kRight = shell::kKeyRight, kEnter = shell::kKeyReturn,
              kSpace = shell::kKeySpace, kTab = shell::kKeyTab;

// Thirteen own tiles with a pair of 9 characters (not the dealer), and fourteen for the dealer.
const std::vector<int> kPairHand = {Dots(1),   Dots(3),   Dots(7),   Chars(2),  Chars(5), Chars(9), Chars(9),
                                    Bamboo(1), Bamboo(6), Bamboo(7), Bamboo(8), kEast,    kSouth};
const std::vector<int> kDealerHand = {Dots(1),   Dots(3),  Dots(7),   Chars(2),  Chars(5),
                                      Chars(9),  Chars(9), Bamboo(1), Bamboo(6), Bamboo(7),
                                      Bamboo(8), kEast,    kSouth,    kWhite};

// The helpers are public so that the tables of cases can drive the fixture.
class KeyPlay : public ActionTable {
 public:
  using ActionTable::c;
  using ActionTable::Click;
  using ActionTable::Control;
  using ActionTable::DealOwn;
  using ActionTable::FirstSlotOf;
  using ActionTable::Hover;
  using ActionTable::OtherDiscard;
  using ActionTable::Own;
  using ActionTable::OwnTurn;
  using ActionTable::SpriteAt;

  void Key(int key, std::string_view surface = "Pic1") { shell::OnKey(c(), key, surface, -1); }
  void Keys(const std::vector<int>& keys, std::string_view surface = "Pic1") {
    for (int k : keys) Key(k, surface);
  }

  // The left seat's 9 characters offered to the own seat with `flags`.
  void OfferTheNine(int flags) {
    DealOwn(kPairHand, false);
    OtherDiscard(8, Chars(9));
    OwnTurn(flags);
  }
  // The own discard turn of the dealer, with whatever else this turn offers.
  void DealerTurn(int flags = 0x01, std::vector<int> blast = {}) {
    DealOwn(kDealerHand);
    OwnTurn(flags, false, std::move(blast));
  }
  // Three chows of the left seat's 5 dots: 3-4, 4-6 and 6-7.
  void ThreeChows() {
    DealOwn({Dots(3), Dots(4), Dots(6), Dots(7), Chars(1), Chars(2), Chars(3), Chars(7), Chars(8), Chars(9),
             Bamboo(1), Bamboo(5), Bamboo(9)},
            false);
    OtherDiscard(8, Dots(5));
    OwnTurn(0x05);
  }
  // Two concealed quadruples on the own turn: two kong choices.
  void TwoQuadruples() {
    DealOwn({Dots(1), Dots(3), Dots(7), Chars(2), Chars(2), Chars(2), Chars(2), Chars(9), Bamboo(6),
             Bamboo(6), Bamboo(6), Bamboo(6), kEast, kSouth});
    OwnTurn(0x20);
  }

  int RaisedSlot() {
    int raised = -1;
    for (int i = Own().handStart; i < Own().handStart + Own().handCount; ++i) {
      if (Control("MJ_Image", SpriteAt(i)).y != HandY() - actions::kRaise) continue;
      EXPECT_EQ(raised, -1) << "a second tile stands raised at slot " << i;
      raised = i;
    }
    return raised;
  }
};

void ExpectSameFrames(const std::vector<Queued>& byKeys, const std::vector<Queued>& byClicks) {
  ASSERT_EQ(byKeys.size(), byClicks.size());
  for (std::size_t i = 0; i < byKeys.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(byKeys[i].command, byClicks[i].command);
    EXPECT_EQ(byKeys[i].seat, byClicks[i].seat);
    EXPECT_EQ(byKeys[i].value, byClicks[i].value);
  }
}

struct KeyCase {
  const char* name;
  void (*prepare)(KeyPlay&);
  std::vector<int> keys;
  void (*clicks)(KeyPlay&);
};

class SameAsClicks : public KeyPlay, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SameAsClicks, KeysSendTheFramesOfTheirClicks) {
  const KeyCase& k = GetParam();
  k.prepare(*this);
  Drain();
  k.clicks(*this);
  const std::vector<Queued> byClicks = Drain();
  ASSERT_FALSE(byClicks.empty());

  SetUp();
  k.prepare(*this);
  Drain();
  Keys(k.keys);
  ExpectSameFrames(Drain(), byClicks);

  // The same keys while the chat input has the keyboard are the player's typing, not the game's.
  SetUp();
  k.prepare(*this);
  Drain();
  shell::OnFocusChange(c(), "Chat", true);
  Keys(k.keys, "Chat");
  Keys(k.keys, "Pic1");
  EXPECT_TRUE(Drain().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SameAsClicks,
    ::testing::Values(
        // The first arrow picks the first tile, each further one the next; Enter throws it (a pass first).
        KeyCase{"DiscardByArrowsAndEnter",
                [](KeyPlay& t) { t.DealerTurn(); },
                {kRight, kRight, kRight, kEnter},
                [](KeyPlay& t) {
                  auto& s = t;
                  s.Click("MJ_Image", s.SpriteAt(s.Own().handStart + 2));
                }},
        // Left from nothing picks the tile just drawn; Space throws as Enter does.
        KeyCase{"DiscardNewestBySpace",
                [](KeyPlay& t) { t.DealerTurn(); },
                {kLeft, kSpace},
                [](KeyPlay& t) {
                  auto& s = t;
                  s.Click("MJ_Image", s.SpriteAt(s.Own().handStart + s.Own().handCount - 1));
                }},
        KeyCase{"PungByP",
                [](KeyPlay& t) { t.OfferTheNine(0x09); },
                {'P'},
                [](KeyPlay& t) { t.Click("Operation", 1); }},
        KeyCase{"PassByG",
                [](KeyPlay& t) { t.OfferTheNine(0x09); },
                {'G'},
                [](KeyPlay& t) { t.Click("Operation", 4); }},
        KeyCase{"WinByH",
                [](KeyPlay& t) { t.OfferTheNine(0x89); },
                {'H'},
                [](KeyPlay& t) { t.Click("Operation", 3); }},
        // The chow button, then the second of three chows (4 and 6).
        KeyCase{"ChowChoiceByNumber",
                [](KeyPlay& t) { t.ThreeChows(); },
                {'C', '2'},
                [](KeyPlay& t) {
                  auto& s = t;
                  s.Click("Operation", 0);
                  s.Click("Chi", 2);
                }},
        KeyCase{"KongChoiceByNumber",
                [](KeyPlay& t) { t.TwoQuadruples(); },
                {'K', '2'},
                [](KeyPlay& t) {
                  auto& s = t;
                  s.Click("Operation", 2);
                  s.Click("Gang", 1);
                }},
        // 独暴: its tiles stand raised; the arrows pick among them only, and the throw declares it.
        KeyCase{"BlastTileByArrowAndEnter",
                [](KeyPlay& t) {
                  t.DealerTurn(0x01, {Bamboo(7), kEast});
                },
                {'B', kRight, kRight, kEnter},
                [](KeyPlay& t) {
                  auto& s = t;
                  s.Click("Operation", 6);
                  s.Click("MJ_Image", s.SpriteAt(s.FirstSlotOf(kEast)));
                }},
        // Between hands Enter is the start button.
        KeyCase{"StartByEnter",
                [](KeyPlay& t) { t.c().view.ButtonLocked[2] = 0; },
                {kEnter},
                [](KeyPlay& t) { t.Click("AnNiu", 2); }}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(KeyPlay, KeysThatSendNothing) {
  const struct {
    const char* name;
    void (*prepare)(KeyPlay&);
    std::vector<int> keys;
    std::size_t sent;  // frames
  } kCases[] = {
      // A letter whose button is not offered, and a second answer to the same offer.
      {"pung not offered", [](KeyPlay& t) { t.OfferTheNine(0x01); }, {'P', 'K', 'H', 'S', 'B'}, 0},
      {"second answer", [](KeyPlay& t) { t.OfferTheNine(0x09); }, {'G', 'P', 'G'}, 1},
      // Out of turn no tile rises, so Enter has nothing to throw after the pass.
      {"no discard after a pass out of turn",
       [](KeyPlay& t) { t.OfferTheNine(0x09); },
       {'G', kRight, kEnter, kSpace},
       1},
      // Alt and C opens the chat log; its C is no chow, even with a single chow on offer.
      {"C of Alt and C",
       [](KeyPlay& t) {
         t.DealOwn(kPairHand, false);
         t.OtherDiscard(8, Dots(2));
         t.OwnTurn(0x05);
       },
       {shell::kKeyAlt, 'C'},
       0},
      {"number without choices", [](KeyPlay& t) { t.OfferTheNine(0x09); }, {'1', '2', '9'}, 0},
      {"watching",
       [](KeyPlay& t) {
         t.DealerTurn();
         t.c().shell.WatchMode = true;
       },
       {kRight, kEnter, 'G'},
       0},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.name);
    SetUp();
    k.prepare(*this);
    Drain();
    Keys(k.keys);
    EXPECT_EQ(Drain().size(), k.sent);
  }
}

TEST_F(KeyPlay, KeysWorkOnTheWindowAroundTheTable) {
  OfferTheNine(0x09);
  Drain();
  Key('G', scene::kMainForm);
  EXPECT_EQ(DrainCommands(), std::vector<int>{7});
}

// The arrows raise exactly one tile, as the pointer would, and only tiles that may go.
TEST_F(KeyPlay, ArrowsMoveTheRaisedTile) {
  const struct {
    const char* name;
    void (*prepare)(KeyPlay&);
    std::vector<int> keys;
    int raised;  // slot from handStart, -1 none
  } kCases[] = {
      {"right picks the first", nullptr, {kRight}, 0},
      {"left picks the newest", nullptr, {kLeft}, 13},
      {"right goes round at the end", nullptr, {kLeft, kRight}, 0},
      {"left goes round at the start", nullptr, {kRight, kLeft}, 13},
      {"on from the tile the pointer raised",
       [](KeyPlay& t) { t.Hover("MJ_Image", t.SpriteAt(t.Own().handStart + 5)); },
       {kRight},
       6},
      // After 上台 only the tile just drawn may go.
      {"after 上台 only the newest",
       [](KeyPlay& t) { t.c().table.HandLocked = model::kTrue; },
       {kRight, kRight},
       13},
      {"no hand in play", [](KeyPlay& t) { t.c().view.ButtonLocked[2] = 0; }, {kRight}, -1},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.name);
    SetUp();
    DealerTurn();
    if (k.prepare) k.prepare(*this);
    Keys(k.keys);
    const int raised = RaisedSlot();
    EXPECT_EQ(raised < 0 ? -1 : raised - Own().handStart, k.raised);
  }
}

TEST_F(KeyPlay, ThePointerMovingOnLowersTheKeysTileAndEnterThrowsNothing) {
  DealerTurn();
  Drain();
  Keys({kRight});
  ASSERT_EQ(RaisedSlot(), Own().handStart);
  Hover("Pic1", -1, 900, 100);
  EXPECT_EQ(RaisedSlot(), -1);
  Key(kEnter);
  EXPECT_TRUE(Drain().empty());
}

TEST_F(KeyPlay, TabHighlightsTheMainButtonsInTurnAndEnterPressesIt) {
  DealerTurn();
  const int plainScore = Control("AnNiu", 5).picture;
  for (int k = 0; k < 6; ++k) Key(kTab);
  EXPECT_NE(Control("AnNiu", 5).picture, plainScore);
  EXPECT_TRUE(c().view.buttonHover[5]);
  EXPECT_FALSE(c().view.buttonHover[4]);
  // Enter presses the highlighted button (the score board), not the raised tile.
  Key(kEnter);
  EXPECT_TRUE(c().scene.At("Score", -1, "Score").visible);
  Drain();
  // An arrow gives the button its plain look back and takes the keys back to the hand.
  Key(kRight);
  EXPECT_EQ(Control("AnNiu", 5).picture, plainScore);
  Key(kEnter);
  EXPECT_EQ(DrainCommands(), (std::vector<int>{7, 2}));
}

// The letters stand above the offered buttons only, never over a button, and go with the answer.
TEST_F(KeyPlay, LettersShowOnTheButtonsThatTakeThem) {
  OfferTheNine(0x09);
  actions::ShowKeyHints(c());  // as the main loop's tick that received the offer does
  const std::string letters = "CPKHGSB";
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    const scene::Control& hint = Control("KeyHint", i);
    EXPECT_EQ(hint.visible, i == 1 || i == 4);
    if (!hint.visible) continue;
    EXPECT_EQ(hint.text, std::string(1, letters[static_cast<std::size_t>(i)]));
    const scene::Control& button = Control("Operation", i);
    EXPECT_LE(hint.x + hint.w, button.x + button.w);
    EXPECT_GE(hint.x, button.x);
    for (int b = 0; b < 7; ++b) {
      const scene::Control& o = Control("Operation", b);
      const bool overlaps =
          hint.x < o.x + o.w && o.x < hint.x + hint.w && hint.y < o.y + o.h && o.y < hint.y + hint.h;
      EXPECT_FALSE(overlaps) << "over Operation(" << b << ")";
    }
  }
  Key('G');
  for (int i = 0; i < 7; ++i) EXPECT_FALSE(Control("KeyHint", i).visible) << i;
}

}  // namespace
}  // namespace qimbo::testing
