// The chat on the table window: the chat box takes real key events and sends with Enter, the phrase window
// sends the line double-clicked, the chat log closes from its strip, and a speech bubble is a window shaped
// like its picture that fades as the core says.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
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
