// Chat between two real clients through qimbo-server in game mode: jane and mei at one table, the other two
// seats robots, each client on the same private X screen with its own hall and folders. Jane types with the
// keyboard and clicks as a player does; what reaches mei is read from her diagnostics dumps, and the server's
// --verbose log shows to whom each chat frame went.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <cmath>
#include <optional>
#include <set>

#include "text/gbk.h"
#include "x_game_fixture.h"

namespace qimbo::testing {
namespace {

// The payload run the server's log shows for a text: its code-page-936 bytes in hex.
QString PayloadHex(const std::string& utf8) {
  const std::vector<std::uint8_t> bytes = text::Utf8ToGbk(utf8);
  return QString::fromLatin1(
      QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())).toHex());
}

class TableChatTest : public XGameFixture {
 protected:
  TableChatTest() : XGameFixture({1024, 768}) {}

  void SetUp() override {
    XGameFixture::SetUp();
    if (HasFatalFailure()) return;
    // Both players' game folder holds the same phrase file.
    gameDir_ = QDir(root_.path()).filePath(QStringLiteral("game"));
    ASSERT_TRUE(QDir().mkpath(gameDir_));
    QFile ini(QDir(gameDir_).filePath(QStringLiteral("chat.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    const std::vector<std::uint8_t> bytes =
        text::Utf8ToGbk("[Phrase1]\r\nnum=2\r\n1=大家好\r\n2=快点吧\r\n[Phrase2]\r\nnum=1\r\n1=和了\r\n");
    ini.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  }

  QProcessEnvironment Environment(const Player* p) const override {
    QProcessEnvironment env = XGameFixture::Environment(p);
    env.insert(QStringLiteral("QIMBO_HOME"), gameDir_);
    return env;
  }

  // A click on a control of the table picture, in the window of `window`, brought in front of the other
  // client's window first (the two stand at the same place on the screen).
  void ClickOn(const QString& window, const QJsonArray& controls, const QString& name, int index) {
    const QJsonObject table = Control(controls, QStringLiteral("MainForm"), QStringLiteral("Pic1"), -1);
    const QJsonObject c = Control(controls, QStringLiteral("MainForm"), name, index);
    ASSERT_FALSE(c.isEmpty()) << "no control " << qPrintable(name) << " " << index;
    const double x = table.value(QStringLiteral("x")).toDouble() / 15 +
                     c.value(QStringLiteral("x")).toDouble() + c.value(QStringLiteral("w")).toDouble() / 2;
    const double y = table.value(QStringLiteral("y")).toDouble() / 15 +
                     c.value(QStringLiteral("y")).toDouble() + c.value(QStringLiteral("h")).toDouble() / 2;
    ASSERT_TRUE(display_.Xdo({QStringLiteral("windowraise"), window}));
    ASSERT_TRUE(display_.Xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                              QString::number(std::lround(x)), QString::number(std::lround(y))}));
    ASSERT_TRUE(display_.Xdo({QStringLiteral("click"), QStringLiteral("1")}));
  }

  // Types a line and sends it with Enter, a moment after the last one: Enter refuses a line within the
  // chat pause (800 ms) of the one before.
  void TypeLine(const QString& text) {
    QThread::msleep(1000);
    ASSERT_TRUE(
        display_.Xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text}));
    ASSERT_TRUE(display_.Xdo({QStringLiteral("key"), QStringLiteral("Return")}));
  }

  // Dumps the player's client until its chat log holds `line` (as a log line: a blank, then the text).
  QJsonArray WaitForLogLine(Player& p, const QString& line, const char* what) {
    QJsonArray controls;
    const bool shown = SpinUntil(
        [&] {
          controls = Dump(p);
          if (Lines(Control(controls, QStringLiteral("Talk"), QStringLiteral("Text1"), -1))
                  .contains(QLatin1Char(' ') + line))
            return true;
          QThread::msleep(200);
          return false;
        },
        30000);
    EXPECT_TRUE(shown) << what << ": " << qPrintable(p.name) << "'s log never showed \"" << qPrintable(line)
                       << "\"; it holds:\n"
                       << qPrintable(
                              Lines(Control(controls, QStringLiteral("Talk"), QStringLiteral("Text1"), -1))
                                  .join(QLatin1Char('\n')));
    return controls;
  }

  // The seats the server sent the chat frame with this text to.
  std::set<int> ChatFrameSentTo(const std::string& text) const {
    static const QRegularExpression to(QStringLiteral("\\] to seat (\\d+): 19 "));
    const QString payload = PayloadHex(text);
    std::set<int> seats;
    for (const QString& line : server_->StdoutLines()) {
      const QRegularExpressionMatch m = to.match(line);
      // The text is one run of the payload; the frame's number may follow it in the frame's last bytes.
      if (m.hasMatch() && (line.endsWith(payload) || line.contains(payload + QStringLiteral(" @"))))
        seats.insert(m.captured(1).toInt());
    }
    return seats;
  }

  QString gameDir_;
};

TEST_F(TableChatTest, LinesWhispersAndPhrasesTravelBetweenTwoPlayers) {
  // Robots think three seconds and the players have thirty for each decision: the hand goes on slowly
  // around the chat.
  const int port = StartServer(
      {QStringLiteral("--tables"), QStringLiteral("1"), QStringLiteral("--hands"), QStringLiteral("1"),
       QStringLiteral("--seed"), QStringLiteral("5"), QStringLiteral("--seat-wait"), QStringLiteral("12000"),
       QStringLiteral("--robot-ms"), QStringLiteral("3000"), QStringLiteral("--turn-seconds"),
       QStringLiteral("30"), QStringLiteral("--verbose")});
  ASSERT_GT(port, 0);
  Player jane{QStringLiteral("jane")}, mei{QStringLiteral("mei")};
  StartPlayer(jane, PlayerLaunch(jane.name, port, 1), QStringLiteral("Qimbo Game Hall 1"), false);
  StartPlayer(mei, PlayerLaunch(mei.name, port, 2), QStringLiteral("Qimbo Game Hall 2"), false);
  ASSERT_TRUE(SpinUntil([&] { return SeatOf(jane.name) >= 0 && SeatOf(mei.name) >= 0; }, 30000))
      << "the two players did not both sit down";
  const int janeSeat = SeatOf(jane.name), meiSeat = SeatOf(mei.name);
  int robotSeat = 0;
  while (robotSeat == janeSeat || robotSeat == meiSeat) ++robotSeat;
  static const char* const kRobotNames[4] = {"电脑东", "电脑南", "电脑西", "电脑北"};
  const QString robotName = QString::fromUtf8(kRobotNames[robotSeat]);
  // Table positions as jane sees them.
  const int meiAt = (janeSeat - meiSeat + 4) % 4, robotAt = (janeSeat - robotSeat + 4) % 4;

  // The game has started once the server shows the first hand; both tables then know everyone's name.
  ASSERT_GE(server_->WaitForLine([](const QString& l) { return l.contains(QLatin1String("table 0 view: ")); },
                                 60000),
            0);
  const QString janeWindow = WindowOf(jane);
  ASSERT_FALSE(janeWindow.isEmpty()) << "jane's table never showed";
  QJsonArray janeTable;
  ASSERT_TRUE(SpinUntil(
      [&] {
        janeTable = Dump(jane);
        return Control(janeTable, QStringLiteral("MainForm"), QStringLiteral("Chat"), -1)
                   .value(QStringLiteral("visible"))
                   .toBool() &&
               Control(janeTable, QStringLiteral("MainForm"), QStringLiteral("Tou"), meiAt)
                   .value(QStringLiteral("visible"))
                   .toBool();
      },
      30000))
      << "jane's table never showed the chat box and mei's avatar";

  // 1. A line for everybody, with markup in it: mei's log shows it as it was typed, under jane's name;
  // jane's own shows 你 for her.
  const QString line = QStringLiteral("<b>hi</b> & <i>all</i>");
  ClickOn(janeWindow, janeTable, QStringLiteral("Chat"), -1);
  TypeLine(line);
  WaitForLogLine(mei, QStringLiteral("jane说道： ") + line, "the public line");
  WaitForLogLine(jane, QStringLiteral("你说道： ") + line, "the own public line");

  // 2. A whisper to mei: the avatar click starts it, the line goes to her and back to jane only.
  ClickOn(janeWindow, janeTable, QStringLiteral("Tou"), meiAt);
  TypeLine(QStringLiteral("secret"));
  WaitForLogLine(mei, QStringLiteral("jane对你说道： secret"), "the whisper to mei");
  WaitForLogLine(jane, QStringLiteral("你对mei说道： secret"), "jane's whisper to mei");
  EXPECT_EQ(ChatFrameSentTo("secret"), (std::set<int>{janeSeat, meiSeat}));

  // 3. A whisper to a robot never reaches mei: the public line after it does, and it alone.
  ClickOn(janeWindow, janeTable, QStringLiteral("Tou"), robotAt);
  TypeLine(QStringLiteral("hush"));
  WaitForLogLine(jane, QStringLiteral("你对") + robotName + QStringLiteral("说道： hush"),
                 "the whisper to a robot");
  ClickOn(janeWindow, janeTable, QStringLiteral("Chat"), -1);
  TypeLine(QStringLiteral("after"));
  const QJsonArray meiLog =
      WaitForLogLine(mei, QStringLiteral("jane说道： after"), "the line after the whisper");
  for (const QString& l : Lines(Control(meiLog, QStringLiteral("Talk"), QStringLiteral("Text1"), -1)))
    EXPECT_FALSE(l.contains(QLatin1String("hush"))) << "mei read a whisper to the robot: " << qPrintable(l);
  EXPECT_EQ(ChatFrameSentTo("hush"), (std::set<int>{janeSeat}));

  // 4. A quick phrase from jane's first list: mei shows her own first phrase in a bubble beside jane's seat,
  // and the line in her log.
  ClickOn(janeWindow, janeTable, QStringLiteral("imgword1"), -1);
  QJsonArray phrases;
  ASSERT_TRUE(SpinUntil(
      [&] {
        phrases = Dump(jane);
        return Control(phrases, QStringLiteral("huifu"), QStringLiteral("huifu"), -1)
            .value(QStringLiteral("visible"))
            .toBool();
      },
      20000))
      << "the phrase window never opened";
  const QJsonObject window = Control(phrases, QStringLiteral("huifu"), QStringLiteral("huifu"), -1);
  const QJsonObject list = Control(phrases, QStringLiteral("huifu"), QStringLiteral("List1"), -1);
  const double x =
      (window.value(QStringLiteral("x")).toDouble() + list.value(QStringLiteral("x")).toDouble()) / 15 + 20;
  const double y =
      (window.value(QStringLiteral("y")).toDouble() + list.value(QStringLiteral("y")).toDouble()) / 15 + 7;
  ASSERT_TRUE(display_.Xdo(
      {QStringLiteral("mousemove"), QString::number(std::lround(x)), QString::number(std::lround(y))}));
  ASSERT_TRUE(display_.Xdo({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                            QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")}));
  const int janeAtMei = (meiSeat - janeSeat + 4) % 4;
  const QString bubble = QStringLiteral("speak%1").arg(janeAtMei);
  QJsonArray meiBubble;
  const bool bubbled = SpinUntil(
      [&] {
        meiBubble = Dump(mei, QStringLiteral("table-chat-mei"));
        return Control(meiBubble, bubble, bubble, -1).value(QStringLiteral("visible")).toBool() &&
               Control(meiBubble, bubble, QStringLiteral("labPhrase"), -1)
                       .value(QStringLiteral("text"))
                       .toString() == QStringLiteral("大家好");
      },
      20000);
  EXPECT_TRUE(bubbled) << "mei never saw jane's phrase in a bubble beside her seat";
  WaitForLogLine(mei, QStringLiteral("jane说道： 大家好"), "the phrase's line");
  EXPECT_EQ(ChatFrameSentTo("jane说道： 大家好"), (std::set<int>{janeSeat, meiSeat}))
      << "robots read nothing";
}

}  // namespace
}  // namespace qimbo::testing
