#include "desktop/chat_box.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <cmath>

#include "chat/chat_input.h"
#include "desktop/key_codes.h"
#include "desktop/scene_painter.h"
#include "desktop/table_scale.h"
#include "state/client.h"

namespace qimbo::desktop {

namespace {

constexpr std::string_view kName = "Chat";

}  // namespace

ChatBox::ChatBox(Client& client, const CoreEvents& events, const CoreInput& input, QWidget* parent)
    : QLineEdit(parent), client_(client), events_(events), input_(input) {
  setObjectName(QStringLiteral("Chat"));
  setMaxLength(static_cast<int>(chat::kInputChars));
  connect(this, &QLineEdit::textEdited, this, [this] { ReportEdit(); });
  connect(this, &QLineEdit::cursorPositionChanged, this, [this] { ReportEdit(); });
  hide();
}

void ChatBox::ReportEdit() {
  if (syncing_ || client_.ended) return;
  const std::string text = this->text().toStdString();
  // The caret in characters as the core counts them (a character outside the basic plane is two here).
  const std::size_t caret = static_cast<std::size_t>(this->text().left(cursorPosition()).toUcs4().size());
  input_.textEdited(client_, kName, text, caret);
  events_.Ran();
}

void ChatBox::ShowCoreText() {
  const scene::Control* c = client_.scene.Find(std::string(kName));
  if (!c) return;
  syncing_ = true;
  const QString text = QString::fromStdString(c->text);
  if (text != this->text()) setText(text);
  // The caret the core keeps counts characters; find the matching place in the box's own units.
  const QList<uint> chars = text.toUcs4();
  const qsizetype caret = std::min<qsizetype>(static_cast<qsizetype>(client_.chat.caret), chars.size());
  int at = 0;
  for (qsizetype i = 0; i < caret; ++i) at += QChar::requiresSurrogates(chars[i]) ? 2 : 1;
  if (cursorPosition() != at) setCursorPosition(at);
  syncing_ = false;
}

void ChatBox::Sync(double scale) {
  const scene::Control* c = client_.scene.Find(std::string(kName));
  if (!c) return;
  const QRect place = ScaledPlace(DesignPlace(*c, 1.0), scale);
  if (place != geometry()) setGeometry(place);
  if (c->visible != isVisibleTo(parentWidget())) setVisible(c->visible);
  setEnabled(c->enabled);
  QFont font = ScenePainter::TableFont(c->fontSize < 10.5 ? 10.5 : c->fontSize);
  if (scale != 1.0) font.setPixelSize(static_cast<int>(std::lround(font.pixelSize() * scale)));
  if (font != this->font()) setFont(font);
  ShowCoreText();
  // A click on an avatar hands the keyboard to the input to go on typing the whisper.
  if (client_.chat.chatHasFocus && !hasFocus() && isVisible() && window()->isActiveWindow()) setFocus();
}

void ChatBox::keyPressEvent(QKeyEvent* event) {
  // A key the game has no code for (a comma, a shifted sign) is still a key in the input: the core hears it
  // as 0, so that it too empties a chat log grown past 100 lines.
  const int key = GameKeyCode(event->key());
  if (!client_.ended) {
    const std::string before = client_.scene.At(std::string(kName)).text;
    input_.key(client_, key, kName, -1);
    const std::string after = client_.scene.At(std::string(kName)).text;
    events_.Ran();
    if (key == shell::kKeyReturn) {
      ShowCoreText();
      return;
    }
    if (after != before) {
      ShowCoreText();
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}

void ChatBox::inputMethodEvent(QInputMethodEvent* event) {
  // Text from an input method comes without key presses; a committed character counts as one.
  if (!event->commitString().isEmpty() && !client_.ended) {
    input_.key(client_, 0, kName, -1);
    events_.Ran();
  }
  QLineEdit::inputMethodEvent(event);
}

void ChatBox::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  if (client_.ended) return;
  input_.focusChange(client_, kName, true);
  events_.Ran();
}

void ChatBox::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (client_.ended) return;
  input_.focusChange(client_, kName, false);
  events_.Ran();
}

}  // namespace qimbo::desktop
