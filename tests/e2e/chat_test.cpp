// Chat at a real table: the player types a line into the chat box with the keyboard and sends it with Enter,
// the scenario server checks the frame byte by byte, and the lines and phrases the server passes back show in
// the chat log, the ticker and the speech bubbles beside the four seats. (The same between two clients
// through the game server comes with the game server; this one plays a scenario.)
#include <QByteArray>
#include <QFile>
#include <QImage>

#include "e2e_table.h"
#include "text/gbk.h"

namespace qimbo::testing {
namespace {

class ChatTest : public E2eTable {};

// The payload run the server's log shows for a text: its code-page-936 bytes in hex.
QString PayloadHex(const std::string& utf8) {
  const std::vector<std::uint8_t> bytes = text::Utf8ToGbk(utf8);
  return QString::fromLatin1(
      QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())).toHex());
}

bool LogHolds(const SceneDump& d, const std::string& line) {
  const Shown* log = d.InWindow("Talk", "Text1");
  if (!log) return false;
  for (const std::string& l : log->lines) {
    if (l == line) return true;
  }
  return false;
}

bool BubbleShows(const SceneDump& d, int p, const std::string& text) {
  const std::string window = "speak" + std::to_string(p);
  const Shown* bubble = d.InWindow(window, window);
  const Shown* label = d.InWindow(window, "labPhrase");
  return bubble && label && bubble->visible && bubble->x >= 0 && bubble->y >= 0 && label->text == text;
}

TEST_F(ChatTest, TypedLineGoesOutAndTheTablesLinesAndPhrasesShow) {
  StartTable(QStringLiteral("chat.txt"));
  // The table stands once jane's hand is dealt (her seat is known by then); the chat box is on it.
  const std::optional<SceneDump> table = WaitForScene(
      [](const SceneDump& d) {
        if (!d.Visible("Chat")) return false;
        for (const auto& [key, c] : d.controls) {
          if (key.first == "MJ_Image" && c.visible && c.picture >= 345 && c.picture <= 380) return true;
        }
        return false;
      },
      "jane's dealt hand");
  ASSERT_TRUE(table);
  const Shown* box = table->Find("Chat");
  ASSERT_NE(box, nullptr);
  PointAt(*box);
  Click(1);
  TypeText(QStringLiteral("hello table"));
  PressKey(QStringLiteral("Return"));

  // The frame as the server logged it: command 19 from seat bit 1, values 0, and one payload run: her name,
  // "说道： " and the line, in code page 936.
  const QString run = QStringLiteral("payload @16=") + PayloadHex("简妮说道： hello table");
  const int logged = server_->WaitForLine(
      [&](const QString& l) {
        return l.contains(QLatin1String("19 ")) && l.contains(QLatin1String("seat=1 detail=0 extra=0")) &&
               l.contains(QLatin1String("values=0,0,0,0")) && l.endsWith(run);
      },
      60000);
  EXPECT_GE(logged, 0) << "no chat frame with the typed line in the server's log:\n"
                       << qPrintable(server_->Stdout());

  // Mei's line with markup, and four phrases: in the log as plain text, and a bubble at every seat.
  const std::optional<SceneDump> shown = WaitForScene(
      [](const SceneDump& d) {
        return LogHolds(d, " 阿梅说道： <b>hi</b> jane") && BubbleShows(d, 0, "大家好") &&
               BubbleShows(d, 1, "快点吧，等得花儿都谢了") && BubbleShows(d, 2, "和了！") &&
               BubbleShows(d, 3, "再来一局");
      },
      "the chat lines in the log and a bubble beside every seat");
  ASSERT_TRUE(shown);
  EXPECT_TRUE(LogHolds(*shown, " 你说道： 大家好")) << "the own phrase names her 你";
  EXPECT_EQ(shown->Find("Chat")->text, "") << "the sent line left the box";
  SaveScreenshots(QStringLiteral("chat-bubbles"), *shown);

  // The chat button opens the log over the table, with every line of the table in it.
  const Shown* chatButton = shown->Find("AnNiu", 1);
  ASSERT_NE(chatButton, nullptr);
  PointAt(*chatButton);
  Click(1);
  const std::optional<SceneDump> log = WaitForScene(
      [](const SceneDump& d) {
        const Shown* talk = d.InWindow("Talk", "Talk");
        return talk && talk->visible;
      },
      "the chat log");
  ASSERT_TRUE(log);
  SaveScreenshots(QStringLiteral("chat-log"), *log);
  ExpectScenarioPassed();
}

}  // namespace
}  // namespace qimbo::testing
