// A real game against qimbo-server in game mode: jane at one table with three robots, her client on a private
// X server, the pointer, the wheel and the keys xdotool's. What the table shows is read from the client's
// dumps; what reached the table from the server's verbose log. Every wait is for a dump, a log line or a
// file line, so a slow machine only makes the test slower.
#include <QDir>
#include <QFile>
#include <QRectF>
#include <QRegularExpression>
#include <cmath>
#include <ostream>

#include "e2e_game.h"
#include "text/gbk.h"

namespace qimbo::testing {
namespace {

constexpr double kHandY = 564;  // the own hand row at full scale; a raised tile stands 10 pixels higher
constexpr double kRaise = 10;

// The same walls every run, the empty seats filled at once, one game of `hands` hands, `firstDealer` dealing
// the first.
QStringList GameOptions(int hands, int firstDealer) {
  return {QStringLiteral("--seed"),         QStringLiteral("5"),           QStringLiteral("--hands"),
          QString::number(hands),           QStringLiteral("--seat-wait"), QStringLiteral("300"),
          QStringLiteral("--first-dealer"), QString::number(firstDealer)};
}

class GameModeTest : public E2eGame {
 protected:
  explicit GameModeTest(QSize screen = {1024, 768}) : E2eGame(screen) {}

  double HandY() const { return std::round(kHandY * Scale()); }

  // jane's own tiles standing in her hand row (face up, the own picture set), raised or not.
  std::vector<const Shown*> OwnTiles(const SceneDump& d) const {
    std::vector<const Shown*> tiles;
    for (const auto& [key, c] : d.controls) {
      if (key.first != "MJ_Image" || !c.visible || c.picture < FacePicture(4, 0x11) ||
          c.picture > FacePicture(4, 0x89))
        continue;
      if (std::abs(c.y - HandY()) <= 1 || std::abs(c.y - (HandY() - kRaise)) <= 1) tiles.push_back(&c);
    }
    return tiles;
  }

  static bool BoardUp(const SceneDump& d, const char* board) {
    const Shown* w = d.InWindow(board, board);
    return w && w->visible;
  }

  // The server's verbose lines of frames it sent jane, or she sent, of one command.
  int FramesToJane(int command) const { return CountLines(QStringLiteral("] to seat %1: %2 "), command); }
  int FramesFromJane(int command) const { return CountLines(QStringLiteral("] seat %1 sent %2 "), command); }

  // A countdown shown for a prompt: the seconds in green on the clock picture, drawn in front of it.
  static void ExpectSecondsInFrontOfTheClock(const SceneDump& d) {
    const Shown* clock = d.Find("Time_Img");
    const Shown* number = d.Find("Number");
    ASSERT_TRUE(clock && number);
    EXPECT_TRUE(clock->visible);
    EXPECT_TRUE(number->visible);
    EXPECT_GT(number->z, clock->z) << "the seconds are behind the clock picture";
    bool digits = !number->text.empty();
    for (char ch : number->text) digits = digits && ch >= '0' && ch <= '9';
    EXPECT_TRUE(digits) << "the clock shows \"" << number->text << "\"";
    // The number stands on the picture, not beside it.
    EXPECT_GE(number->x + number->w / 2, clock->x);
    EXPECT_LE(number->x + number->w / 2, clock->x + clock->w);
    EXPECT_GE(number->y + number->h / 2, clock->y);
    EXPECT_LE(number->y + number->h / 2, clock->y + clock->h);
  }

 private:
  int CountLines(const QString& pattern, int command) const {
    const QString needle = pattern.arg(JaneSeat()).arg(command);
    int n = 0;
    for (const QString& line : server_->StdoutLines()) n += line.contains(needle) ? 1 : 0;
    return n;
  }
};

// ---- Between hands: the player who does not press 继续.

TEST_F(GameModeTest, TheNextHandIsDealtInFrontOfAPlayerWhoDidNotPressContinue) {
  // Short hands (drawn with 70 tiles left), quick robots, no votes; jane's own turns and claims run out
  // into the client's own play after two seconds.
  StartGame(GameOptions(2, 0) + QStringList{QStringLiteral("--votes"), QStringLiteral("0"),
                                            QStringLiteral("--wall-reserve"), QStringLiteral("70"),
                                            QStringLiteral("--turn-seconds"), QStringLiteral("2"),
                                            QStringLiteral("--grace-ms"), QStringLiteral("2000"),
                                            QStringLiteral("--robot-ms"), QStringLiteral("200")});
  static const QRegularExpression firstHand(QStringLiteral("^table 0 hand 1: "));
  ASSERT_GE(server_->WaitForLine([](const QString& l) { return firstHand.match(l).hasMatch(); }, 240000), 0)
      << "the first hand never ended";
  std::optional<SceneDump> d =
      WaitForScene([](const SceneDump& s) { return BoardUp(s, "Score"); }, "the first hand's score board");
  ASSERT_TRUE(d);
  SaveScreenshots(QStringLiteral("game-score-board-up"), *d);

  // Nobody touches the table: the start countdown runs out, says jane is ready as the button would, and
  // takes the boards away; the second deal lies in front of her.
  d = WaitForScene(
      [&](const SceneDump& s) {
        return FramesToJane(4) >= 2 && OwnTiles(s).size() >= 13 && s.Visible("Host") && !BoardUp(s, "Score");
      },
      "the second hand dealt");
  ASSERT_TRUE(d);
  EXPECT_FALSE(BoardUp(*d, "Score"));
  EXPECT_FALSE(BoardUp(*d, "Hero"));
  EXPECT_GE(FramesFromJane(16), 1) << "jane's client never said she was ready";
  SaveScreenshots(QStringLiteral("game-next-hand-dealt"), *d);
}

// ---- The prompts before the deal: the dealer challenge and the drawn-hand kong vote.

TEST_F(GameModeTest, ChallengeAndKongVoteClocksShowTheirSeconds) {
  // The seat on jane's left deals, so she is asked whether she challenges him; before the first deal the
  // table votes on the kongs of a drawn hand.
  StartGame(GameOptions(1, 3) + QStringList{QStringLiteral("--turn-seconds"), QStringLiteral("10"),
                                            QStringLiteral("--robot-ms"), QStringLiteral("300")});
  ASSERT_EQ(SeatAt(1), 3);
  std::optional<SceneDump> d = WaitForScene(
      [](const SceneDump& s) {
        const Shown* challenge = s.Find("operZ", 0);
        return challenge && challenge->visible && challenge->picture == 430 && s.Visible("Number");
      },
      "the challenge prompt with its clock");
  ASSERT_TRUE(d);
  ExpectSecondsInFrontOfTheClock(*d);
  SaveScreenshots(QStringLiteral("game-challenge-clock"), *d);
  // She declines with the pass choice; the server hears her answer.
  const int answers = FramesFromJane(26);
  PointAt(*d->Find("operZ", 2));
  Click(1);
  ASSERT_GE(server_->WaitForLine([&](const QString&) { return FramesFromJane(26) > answers; }, kStepMs), 0)
      << "the server never heard jane's answer to the challenge";

  d = WaitForScene(
      [](const SceneDump& s) {
        const Shown* vote = s.Find("imgHuangGang");
        return vote && vote->visible && vote->picture == 452 && s.Visible("Number") && !s.Visible("operZ", 0);
      },
      "the kong vote with its clock");
  ASSERT_TRUE(d);
  ExpectSecondsInFrontOfTheClock(*d);
  SaveScreenshots(QStringLiteral("game-kong-vote-clock"), *d);
  const int votes = FramesFromJane(27);
  PointAt(*d->Find("imgHuangGang"));
  Click(1);
  ASSERT_GE(server_->WaitForLine([&](const QString&) { return FramesFromJane(27) > votes; }, kStepMs), 0)
      << "the server never heard jane's vote";
  // The table's result stands under the wild tile, and the prompt's clock is gone.
  d = WaitForScene(
      [](const SceneDump& s) { return s.Visible("imgShowHuangGang") && !s.Visible("imgHuangGang"); },
      "the vote's result");
  ASSERT_TRUE(d);
}

// ---- A hand in progress on a large and a small screen.

// Screen sizes read as such in test listings.
std::string ScreenName(const ::testing::TestParamInfo<QSize>& info) {
  return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
}

class GameHandInProgressShots : public GameModeTest, public ::testing::WithParamInterface<QSize> {
 protected:
  GameHandInProgressShots() : GameModeTest(GetParam()) {}
};

// The seat on jane's left deals. Each seat's turn is photographed with its clock: the dealer's badge by the
// dealer's avatar, the table's kong vote under the wild tile, and no settlement sheet.
TEST_P(GameHandInProgressShots, BadgeBannerAndAClockAtEachSeat) {
  // Robots think long enough for their clocks to be seen; jane lets her prompts and turns run out.
  StartGame(GameOptions(1, 3) + QStringList{QStringLiteral("--turn-seconds"), QStringLiteral("10"),
                                            QStringLiteral("--robot-ms"), QStringLiteral("2500")});
  ASSERT_EQ(SeatAt(1), 3);
  for (int p : {1, 0, 3, 2}) {
    SCOPED_TRACE(p);
    const std::optional<SceneDump> d = WaitForScene(
        [&](const SceneDump& s) { return ClockPosition(s, Scale()) == p && s.Visible("imgShowHuangGang"); },
        "the seat's clock");
    ASSERT_TRUE(d);
    const Shown* badge = d->Find("Host");
    const Shown* avatar = d->Find("Tou", 1);
    ASSERT_TRUE(badge && avatar);
    EXPECT_TRUE(badge->visible);
    EXPECT_NEAR(badge->y + badge->h / 2, avatar->y + avatar->h / 2, 1) << "the badge stands by the dealer";
    EXPECT_FALSE(BoardUp(*d, "Score"));
    SaveScreenshots(QStringLiteral("game-hand-in-progress-seat%1").arg(p), *d);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, GameHandInProgressShots,
                         ::testing::Values(QSize(1280, 1024), QSize(800, 600)), ScreenName);

// ---- The item component hears the item keys after the player clicked a tile.

class GameItemKeysTest : public GameModeTest {
 protected:
  GameItemKeysTest() {
    items_ = true;
    gameDir_ = QStringLiteral(QIMBO_GAME_FOLDER);  // the sample component, read only
  }
  QProcessEnvironment Environment(const Player* p) const override {
    QProcessEnvironment env = GameModeTest::Environment(p);
    env.insert(QStringLiteral("QIMBO_PROP_LOG"), PropLog());
    return env;
  }
  QString PropLog() const { return QDir(root_.path()).filePath(QStringLiteral("prop.log")); }
  bool LogHas(const QByteArray& line) const {
    QFile log(PropLog());
    return log.open(QIODevice::ReadOnly) && log.readAll().contains(line);
  }
};

TEST_F(GameItemKeysTest, F2AfterAClickOnATileReachesTheComponent) {
  // jane deals, so the first turn is hers; no votes before it, and time enough to point and click.
  StartGame(GameOptions(1, 0) + QStringList{QStringLiteral("--votes"), QStringLiteral("0"),
                                            QStringLiteral("--turn-seconds"), QStringLiteral("60"),
                                            QStringLiteral("--robot-ms"), QStringLiteral("300")});
  ASSERT_EQ(JaneSeat(), 0);
  std::optional<SceneDump> d = WaitForScene(
      [&](const SceneDump& s) { return ClockPosition(s, Scale()) == 0 && OwnTiles(s).size() == 14; },
      "jane's first turn");
  ASSERT_TRUE(d);
  ASSERT_TRUE(SpinUntil([&] { return LogHas("Initdll "); }, kStepMs)) << "the component was never started";
  // The rightmost tile: point at it until it rises, and click it.
  const Shown* last = nullptr;
  for (const Shown* t : OwnTiles(*d))
    if (!last || t->x > last->x) last = t;
  const Shown tile = *last;
  PointAt(tile);
  ASSERT_TRUE(WaitForScene(
      [&](const SceneDump& s) {
        const Shown* t = s.Find("MJ_Image", tile.index);
        return t && std::abs(t->y - (HandY() - kRaise)) <= 1;
      },
      "the tile raised under the pointer"));
  const int discards = FramesFromJane(2);
  Click(1);
  ASSERT_GE(server_->WaitForLine([&](const QString&) { return FramesFromJane(2) > discards; }, kStepMs), 0)
      << "the click never threw the tile";
  PressKey(QStringLiteral("F2"));
  EXPECT_TRUE(SpinUntil([&] { return LogHas("SetKeyDown 113"); }, kStepMs))
      << "the component never heard of F2";
}

// ---- A long phrase file: the wheel brings the twentieth phrase into view, a double click sends it.

class GamePhrasesTest : public GameModeTest {
 protected:
  void SetUp() override {
    GameModeTest::SetUp();
    std::string ini = "[Phrase1]\r\nnum=20\r\n";
    for (int i = 1; i <= 20; ++i) ini += std::to_string(i) + "=第" + std::to_string(i) + "句\r\n";
    ini += "[Phrase2]\r\nnum=1\r\n1=和了\r\n";
    QFile file(QDir(GameFolder()).filePath(QStringLiteral("chat.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const std::vector<std::uint8_t> bytes = text::Utf8ToGbk(ini);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  }

  // Where a list of a pop-up window stands on the screen, in pixels.
  static QRectF OnScreen(const SceneDump& d, const char* window, const char* list) {
    const Shown* w = d.InWindow(window, window);
    const Shown* l = d.InWindow(window, list);
    if (!w || !l) return {};
    return {(w->x + l->x) / 15, (w->y + l->y) / 15, l->w / 15, l->h / 15};
  }

  // The server's lines of chat frames it sent out whose text ends with `text` (code page 936, in hex).
  int ChatFramesWith(const std::string& text) const {
    const std::vector<std::uint8_t> bytes = text::Utf8ToGbk(text);
    const QString hex = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()))
            .toHex());
    int n = 0;
    for (const QString& line : server_->StdoutLines()) {
      if (line.contains(QLatin1String("] to seat ")) && line.contains(QLatin1String(": 19 ")) &&
          (line.endsWith(hex) || line.contains(hex + QStringLiteral(" @"))))
        ++n;
    }
    return n;
  }
};

TEST_F(GamePhrasesTest, TheTwentiethPhraseIsScrolledToWithTheWheelAndSentWithADoubleClick) {
  // Slow robots and a long turn: the hand goes on quietly while jane chats.
  StartGame(GameOptions(1, 3) + QStringList{QStringLiteral("--votes"), QStringLiteral("0"),
                                            QStringLiteral("--turn-seconds"), QStringLiteral("60"),
                                            QStringLiteral("--robot-ms"), QStringLiteral("3000")});
  // Once the hand is dealt the phrase button stands on the table.
  std::optional<SceneDump> d =
      WaitForScene([&](const SceneDump& s) { return OwnTiles(s).size() >= 13 && s.Visible("imgword1"); },
                   "the dealt hand and the phrase button");
  ASSERT_TRUE(d);
  PointAt(*d->Find("imgword1"));
  Click(1);
  d = WaitForScene(
      [](const SceneDump& s) {
        const Shown* w = s.InWindow("huifu", "huifu");
        const Shown* l = s.InWindow("huifu", "List1");
        return w && w->visible && l && l->visible && l->lines.size() == 20;
      },
      "the first phrase list with its twenty phrases");
  ASSERT_TRUE(d);
  const QRectF list = OnScreen(*d, "huifu", "List1");
  ASSERT_FALSE(list.isEmpty());
  EXPECT_LT(d->InWindow("huifu", "List1")->top, 1) << "the list opens at its first phrase";

  // Ten notches of the wheel down over the list, then a click on its top row, which only selects that
  // row's line. The client takes the X events in order: once the dump shows the selection, it shows the
  // list as the wheel left it, stopped with its last phrase at the bottom.
  PointAtScreen(list.left() + 20, list.top() + 10);
  Click(5, 10);
  PointAtScreen(list.left() + 20, std::round(list.top()) + 4);
  Click(1);
  d = WaitForScene(
      [](const SceneDump& s) {
        const Shown* l = s.InWindow("huifu", "List1");
        return l && l->selected >= 0;
      },
      "the top line of the scrolled list selected");
  ASSERT_TRUE(d);
  const int top = d->InWindow("huifu", "List1")->top;
  ASSERT_GT(top, 0) << "the wheel did not scroll the list";
  EXPECT_EQ(d->InWindow("huifu", "List1")->selected, top);
  const int rows = 20 - top;  // the end of the list is in view: the rows shown are the last ones
  ASSERT_GE(rows, 2);

  // The twentieth phrase is the bottom row. Rows are the list font's height apart, a whole number of
  // pixels, and as many whole rows fit inside the list's edge (a pixel above and below) as it shows: that
  // leaves few heights, and the pointer goes where the bottom row lies for all of them.
  const double inside = std::round(list.height()) - 2;
  const int tallest = static_cast<int>(inside / rows), lowest = static_cast<int>(inside / (rows + 1)) + 1;
  ASSERT_LE(lowest, tallest);
  const double from = (rows - 1) * tallest, to = rows * lowest;
  ASSERT_LT(from, to) << "no place lies on the bottom row whatever the font";
  const double y = std::round(list.top()) + 1 + (from + to) / 2;
  PointAtScreen(list.left() + 20, y);
  Click(1);
  d = WaitForScene(
      [&](const SceneDump& s) {
        const Shown* l = s.InWindow("huifu", "List1");
        return l && l->selected != top;
      },
      "the bottom line selected");
  ASSERT_TRUE(d);
  ASSERT_EQ(d->InWindow("huifu", "List1")->selected, 19) << "the pointer is not over the twentieth phrase";
  EXPECT_EQ(d->InWindow("huifu", "List1")->top, top) << "a click scrolled the list";

  // The double click sends it: the window closes and the line goes out to the table. A double click is two
  // clicks close together in the X server's time; on a busy machine xdotool may be held up between them,
  // and the client then rightly sees two single clicks. Such a try leaves the window open, so it is made
  // again; a phrase is never sent twice.
  const std::string line = "jane说道： 第20句";
  const int sentBefore = FramesFromJane(19);
  bool closed = false;
  for (int attempt = 0; attempt < 3 && !closed; ++attempt) {
    if (attempt > 0) std::fprintf(stderr, "the double click came as two clicks: once more\n");
    PointAtScreen(list.left() + 20, y);
    Click(1, 2);
    closed = SpinUntil(
        [&] {
          const std::optional<SceneDump> s = Dump();
          const Shown* w = s ? s->InWindow("huifu", "huifu") : nullptr;
          return w && !w->visible;
        },
        15000, 200);
  }
  ASSERT_TRUE(closed) << "the double click never sent the phrase";
  ASSERT_GE(server_->WaitForLine([&](const QString&) { return ChatFramesWith(line) > 0; }, kStepMs), 0)
      << "the table never got the twentieth phrase";
  EXPECT_EQ(FramesFromJane(19), sentBefore + 1) << "one phrase, one chat frame";
  // Back at jane's table too, in her chat log.
  d = WaitForScene(
      [&](const SceneDump& s) {
        const Shown* log = s.InWindow("Talk", "Text1");
        if (!log) return false;
        for (const std::string& l : log->lines)
          if (l.find("第20句") != std::string::npos) return true;
        return false;
      },
      "the phrase in jane's chat log", 60000);
  ASSERT_TRUE(d);
  SaveScreenshots(QStringLiteral("game-twentieth-phrase"), *d);
}

}  // namespace
}  // namespace qimbo::testing
