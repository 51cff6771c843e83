#pragma once

#include <QLineEdit>

#include "desktop/core_events.h"
#include "desktop/core_input.h"

namespace qimbo {
struct Client;
}

namespace qimbo::desktop {

// The chat input `Chat` on the table: a real text box, so the player types, pastes and uses an input method
// as anywhere else, placed where the core puts the control. Its text and caret are reported to the core as
// they change; every key goes to the core first, and a key the core answered by changing the text itself
// (the whisper prefix taken away whole, the line sent) goes no further.
class ChatBox : public QLineEdit {
 public:
  ChatBox(Client& client, const CoreEvents& events, const CoreInput& input, QWidget* parent);

  // Follows the scene's Chat control: place, visibility, text, caret, and the keyboard when the core gives
  // it.
  // `scale` is how much larger than designed the table is drawn.
  void Sync(double scale = 1.0);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void ReportEdit();
  // Shows the core's text and caret without reporting them back as the player's edit.
  void ShowCoreText();

  Client& client_;
  const CoreEvents& events_;
  const CoreInput& input_;
  bool syncing_ = false;
};

}  // namespace qimbo::desktop
