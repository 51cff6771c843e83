/*
 * Translates Qt key numbers into the game's, by offset, unchanged or through a table, with 0 for
 * the rest.
 */
#include "desktop/key_codes.h"

#include <Qt>

#include "shell/input.h"

namespace qimbo::desktop {

int GameKeyCode(int qtKey) {
  // Both numberings run consecutively from F1 to F12, so the offset carries over: F3 gives 112 + 2
  // = 114.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return shell::kKeyF1 + (qtKey - Qt::Key_F1);
  // Qt numbers these keys by their ASCII codes, so A passes through as 65.
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return qtKey;
  switch (qtKey) {
    case Qt::Key_Backspace:
      return shell::kKeyBackspace;
    case Qt::Key_Tab:
      return shell::kKeyTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return shell::kKeyReturn;
    case Qt::Key_Alt:
      return shell::kKeyAlt;
    case Qt::Key_Escape:
      return shell::kKeyEscape;
    case Qt::Key_Space:
      return shell::kKeySpace;
    case Qt::Key_Left:
      return shell::kKeyLeft;
    case Qt::Key_Up:
      return shell::kKeyUp;
    case Qt::Key_Right:
      return shell::kKeyRight;
    case Qt::Key_Down:
      return shell::kKeyDown;
    case Qt::Key_Delete:
      return shell::kKeyDelete;
    default:
      return 0;
  }
}

}  // namespace qimbo::desktop
