// The chat on the table window: the chat box takes real key events and sends with Enter, the phrase window
// sends the line double-clicked, the chat log closes from its strip, and a speech bubble is a window shaped
// like its picture that fades as the core says.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <functional>

#include "chat/chat_display.h"
#include "chat/chat_input.h"
#include "chat/phrases.h"
#include "desktop_fixture.h"
#include "table/seat_bubble.h"

namespace qimbo::desktop::testing {
namespace {

class ChatWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w_ = std::make_unique<TableWindow>();
    w_->Start();
    // Seated at seat 0 (bit 1); the player opposite is seat bit 4.
    C().table.custom[0].Seat = 1;
    C().table.custom[2].Seat = 4;
    C().table.profiles[0].nickname = "简妮";
    C().table.profiles[2].nickname = "阿梅";
    w_->Sync();
  }
  Client& C() { return w_->client; }
  ChatBox& Box() { return w_->form.Table().Chat(); }

  void Key(int qtKey, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&Box(), &press);
  }
  void Type(const QString& text) {
    for (const QChar ch : text) Key(ch.isLetter() ? Qt::Key_A + (ch.toUpper().unicode() - 'A') : 0, ch);
  }

  // The chat frames queued so far: value 0-3 and the text as the server gets it.
  std::vector<std::pair<std::array<int, 4>, std::string>> Queued() {
    std::vector<std::pair<std::array<int, 4>, std::string>> out;
    auto& ring = C().link.SendRing;
    while (ring.Unread() >= net::kFrameSize) {
      net::CommandFrame f;
      ring.TakeFrame(f);
      if (f[3] != 19) continue;
      std::array<int, 4> v{};
      for (std::size_t i = 0; i < 4; ++i) v[i] = f[8 + 2 * i] << 8 | f[9 + 2 * i];
      out.emplace_back(v, net::DecodeChatText(f));
    }
    return out;
  }

  void ClickPopup(PopupWindow& window, QPoint at, QEvent::Type type = QEvent::MouseButtonPress) {
    QMouseEvent event(type, QPointF(at), window.mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &event);
  }

  void Wheel(PopupWindow& window, QPoint at, int delta) {
    QWheelEvent event(QPointF(at), window.mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&window, &event);
  }

  std::unique_ptr<TableWindow> w_;
};

TEST_F(ChatWindowTest, BoxStandsWhereTheCorePutsTheChatInput) {
  const scene::Control& chat = C().scene.At("Chat");
  EXPECT_TRUE(Box().isVisible());
  EXPECT_EQ(Box().geometry(), PixelRect(chat, 1.0));
  EXPECT_EQ(Box().maxLength(), 100);
}

TEST_F(ChatWindowTest, TypedKeysFillTheBoxAndEnterSendsTheLine) {
  Type(QStringLiteral("hi there"));
  EXPECT_EQ(Box().text(), QStringLiteral("hi there"));
  EXPECT_EQ(C().scene.At("Chat").text, "hi there");
  EXPECT_EQ(C().chat.caret, 8u);
  Key(Qt::Key_Return);
  const auto sent = Queued();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].first, (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(sent[0].second, "简妮说道： hi there");
  EXPECT_EQ(Box().text(), QString());
}

// Every key in the chat box first empties a chat log grown past 100 lines: also a key the game has no code
// for and a character an input method commits. The character itself still goes into the box.
TEST_F(ChatWindowTest, AnyKeyInTheBoxEmptiesALogOfMoreThanAHundredLines) {
  struct Case {
    const char* name;
    std::function<void()> press;
    QString typed;
  };
  const Case cases[] = {
      {"a letter", [&] { Key(Qt::Key_A, QStringLiteral("a")); }, QStringLiteral("a")},
      {"a comma", [&] { Key(Qt::Key_Comma, QStringLiteral(",")); }, QStringLiteral(",")},
      {"an input method's character",
       [&] {
         QInputMethodEvent commit;
         commit.setCommitString(QStringLiteral("好"));
         QCoreApplication::sendEvent(&Box(), &commit);
       },
       QStringLiteral("好")},
  };
  scene::Control& log = C().scene.At("Text1", -1, "Talk");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (const int lines : {100, 101}) {
      C().scene.ClearLines(log);
      for (int i = 0; i < lines; ++i) C().scene.AddLine(log, "line");
      chat::SetChatText(C(), "");
      w_->Sync();
      k.press();
      EXPECT_EQ(log.lines.size(), lines > 100 ? 0u : 100u) << lines << " lines";
      EXPECT_EQ(Box().text(), k.typed);
    }
  }
}

TEST_F(ChatWindowTest, BackspaceTakesTheWhisperPrefixAwayWhole) {
  chat::ChooseWhisperTarget(C(), 2);
  w_->Sync();
  EXPECT_EQ(Box().text(), QStringLiteral("你对阿梅说 ："));
  Type(QStringLiteral("ok"));
  Box().setCursorPosition(6);  // right after the prefix
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Box().text(), QStringLiteral("ok"));
  EXPECT_TRUE(C().chat.WhisperPrefix.empty());
  // Backspace elsewhere is the box's own.
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Box().text(), QStringLiteral("o"));
}

TEST_F(ChatWindowTest, DoubleClickOnAPhraseSendsIt) {
  scene::Control& list = C().scene.At("List2", -1, "huifu");
  for (const char* phrase : {"和了", "再来", "走了"}) C().scene.AddLine(list, phrase);
  C().chat.phrasesLoaded = true;
  chat::OnPhraseTabClick(C(), 2);
  w_->Sync();
  PopupWindow* window = w_->form.Popup("huifu");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->isVisible());
  // The second line of the list.
  const QRect r = PixelRect(list, 15.0);
  const int lineHeight = QFontMetrics(ScenePainter::TableFont(list.fontSize)).height();
  const QPoint second(r.left() + 10, r.top() + 1 + lineHeight + lineHeight / 2);
  ClickPopup(*window, second);
  ClickPopup(*window, second, QEvent::MouseButtonDblClick);
  const auto sent = Queued();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].first, (std::array<int, 4>{1, 0, 'a', 2}));
  EXPECT_EQ(sent[0].second, "简妮说道： 再来");
  w_->Sync();
  EXPECT_FALSE(window->isVisible());
}

// A longer chat.ini: the phrases below the list's last line are reached with the wheel and sent from where
// they are drawn.
TEST_F(ChatWindowTest, WheelBringsTheTwentiethPhraseIntoReachOfADoubleClick) {
  scene::Control& list = C().scene.At("List1", -1, "huifu");
  for (int i = 1; i <= 20; ++i) C().scene.AddLine(list, "phrase " + std::to_string(i));
  C().chat.phrasesLoaded = true;
  chat::OnPhraseTabClick(C(), 1);
  w_->Sync();
  PopupWindow* window = w_->form.Popup("huifu");
  ASSERT_NE(window, nullptr);
  const QRect r = PixelRect(list, 15.0);
  ASSERT_GT(ScenePainter::LastFirstRow(list, r), 0) << "the fixture must hold more phrases than show";
  EXPECT_FALSE(ScenePainter::ScrollBar(list, r).isEmpty());
  const QPoint inside(r.left() + 10, r.top() + 10);
  for (int notch = 0; notch < 10; ++notch) Wheel(*window, inside, -120);
  w_->Sync();
  const int first = ScenePainter::FirstListRow(list, r);
  EXPECT_EQ(first, ScenePainter::LastFirstRow(list, r));
  const int lineHeight = ScenePainter::ListLineHeight(list, r);
  const QPoint last(r.left() + 10, r.top() + 1 + (19 - first) * lineHeight + lineHeight / 2);
  ClickPopup(*window, last);
  ClickPopup(*window, last, QEvent::MouseButtonDblClick);
  const auto sent = Queued();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].second, "简妮说道： phrase 20");
}

// The log keeps its newest line in view as lines arrive, unless the player scrolled back to read; the keys
// scroll it once its list has the keyboard, the bar pages it, and Alt then C closes it.
TEST_F(ChatWindowTest, ChatLogScrollsBackAndFollowsNewLinesAgainAtItsEnd) {
  for (int i = 1; i <= 30; ++i) chat::LogLine(C(), "line " + std::to_string(i));
  chat::ShowChatLog(C());
  w_->Sync();
  PopupWindow* log = w_->form.Popup("Talk");
  ASSERT_NE(log, nullptr);
  const scene::Control& list = C().scene.At("Text1", -1, "Talk");
  const QRect r = PixelRect(list, 15.0);
  const auto first = [&] { return ScenePainter::FirstListRow(list, r); };
  const int end = ScenePainter::LastFirstRow(list, r);
  ASSERT_GT(end, 6);
  EXPECT_EQ(first(), end);

  Wheel(*log, r.center(), 120);  // one notch back
  EXPECT_EQ(first(), end - 3);
  chat::LogLine(C(), "line 31");
  EXPECT_EQ(first(), end - 3) << "a new line must not pull the reader away";

  ClickPopup(*log, r.center());  // the list takes the keyboard
  const auto key = [&](int qtKey) {
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
    QCoreApplication::sendEvent(log, &press);
  };
  key(Qt::Key_Up);
  EXPECT_EQ(first(), end - 4);
  key(Qt::Key_PageDown);
  key(Qt::Key_PageDown);
  EXPECT_EQ(first(), end + 1);
  EXPECT_EQ(list.topRow, -1) << "back at the end: following again";
  chat::LogLine(C(), "line 32");
  EXPECT_EQ(first(), end + 2);

  key(Qt::Key_Home);
  EXPECT_EQ(first(), 0);
  const QRect bar = ScenePainter::ScrollBar(list, r);
  ASSERT_FALSE(bar.isEmpty());
  ClickPopup(*log, QPoint(bar.center().x(), bar.bottom() - 2));
  EXPECT_EQ(first(), ScenePainter::RowsShown(list, r)) << "a press below the thumb pages down";

  key(Qt::Key_Alt);
  key(Qt::Key_C);
  w_->Sync();
  EXPECT_FALSE(log->isVisible());
}

TEST_F(ChatWindowTest, ChatLogClosesFromItsStrip) {
  chat::ShowChatLog(C());
  w_->Sync();
  PopupWindow* log = w_->form.Popup("Talk");
  ASSERT_NE(log, nullptr);
  ASSERT_TRUE(log->isVisible());
  ClickPopup(*log, {20, 5});
  w_->Sync();
  EXPECT_FALSE(log->isVisible());
}

TEST_F(ChatWindowTest, BubbleIsShapedLikeItsPictureAndFollowsTheFade) {
  table::ShowPhraseBubble(C(), 2, "<b>和了</b>");
  w_->Sync();
  PopupWindow* bubble = w_->form.Popup(table::BubbleWindow(2));
  ASSERT_NE(bubble, nullptr);
  EXPECT_TRUE(bubble->isVisible());
  EXPECT_EQ(bubble->size(), QSize(table::kPhraseBubbleWidth, table::kPhraseBubbleHeight));
  // The corners lie outside the bubble's outline; its middle is inside.
  const QRegion shape = bubble->mask();
  ASSERT_FALSE(shape.isEmpty());
  EXPECT_FALSE(shape.contains(QPoint(0, 0)));
  EXPECT_TRUE(shape.contains(QPoint(table::kPhraseBubbleWidth / 2, table::kPhraseBubbleHeight / 2)));
  table::BubbleFadeTick(C(), 2);
  table::BubbleFadeTick(C(), 2);
  w_->Sync();
  EXPECT_NEAR(bubble->windowOpacity(), 16 / 255.0, 0.01);
}

}  // namespace
}  // namespace qimbo::desktop::testing
