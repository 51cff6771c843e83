/*
 * Shows a warning and returns once it is answered, or straight after printing it in headless mode.
 */
#include "desktop/message_box.h"

#include <QMessageBox>
#include <cstdio>

#include "desktop/headless.h"

namespace qimbo::desktop {

void DesktopMessageBox::Show(const std::string& title, const std::string& text) {
  if (HeadlessMode()) {
    std::fprintf(stderr, "message: %s: %s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
    return;
  }
  // The QPointer turns null when the window is destroyed; then, or while it is hidden, the box has
  // no parent.
  QWidget* parent = parent_ && parent_->isVisible() ? parent_.data() : nullptr;
  QMessageBox box(QMessageBox::Warning, QString::fromStdString(title), QString::fromStdString(text),
                  QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);  // texts may come from the server or other players
  box.exec();
}

}  // namespace qimbo::desktop
