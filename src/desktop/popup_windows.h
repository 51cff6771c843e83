#pragma once

#include <QWidget>
#include <map>
#include <string>

#include "desktop/core_events.h"
#include "desktop/core_input.h"
#include "desktop/scene_painter.h"

namespace qimbo {
struct Client;
}

namespace qimbo::desktop {

// One pop-up window of the table (the information pop-up, and later the boards, the chat log, the dialogs): a
// borderless, slightly see-through window of its own, placed on the screen where the core puts its Window
// control and painting the controls placed on it.
class PopupWindow : public QWidget {
 public:
  PopupWindow(Client& client, ScenePainter& painter, std::string window, QWidget* owner,
              const CoreEvents* events = nullptr, const CoreInput* input = nullptr);

  const std::string& SceneWindow() const { return window_; }
  // Follows the Window control: place, size and visibility; repaints `region` of it, or all of it with `all`
  // or when its size changed.
  void Sync(const scene::Control& window, const QRegion& region, bool all);

 protected:
  void paintEvent(QPaintEvent* event) override;
  // The boards: a press on a close picture hides them, a press on a hero board list selects its line, a press
  // on their face drags them. The chat's
  // windows: a click on the caption strip closes them, a click on a list's line selects it and a double
  // click acts on it.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;
  // The chat log and the phrase lists scroll with the wheel over them, with the arrow and page keys while
  // they have the keyboard, and with their scroll bars.
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // A point of the window as drawn on the screen, in the window's design pixels.
  QPoint DesignPoint(QPointF point) const;
  // The control of this window under a point of it (design pixels), and for a list the line there.
  const scene::Control* ControlAt(QPoint at, int* line) const;
  // A speech bubble takes the outline of its picture: every pixel of another colour than the picture's
  // top-left one belongs to the window.
  // `shown` is the window's size on the screen.
  void ShapeToPicture(const scene::Control& window, QSize shown);
  // Scrolls a list so that `first` is its first line shown (kept within its lines); at its end a log kept
  // there follows its newest line again.
  void ScrollList(const scene::Control& list, int first);

  Client& client_;
  ScenePainter& painter_;
  std::string window_;
  const CoreEvents* events_;
  const CoreInput* input_;
  QSize shapedSize_;
  QRect placed_;              // where the core last placed the window
  std::string keyboardList_;  // the list of this window that has the keyboard, if any
  QSize notedSize_;           // the size the painter noted its controls' places at
};

// Every pop-up window of the scene. A window's widget is made the first time the core shows it and kept.
class PopupWindows {
 public:
  PopupWindows(Client& client, ScenePainter& painter, QWidget* owner, const CoreEvents* events = nullptr,
               const CoreInput* input = nullptr);

  // Brings every pop-up up to date with the scene and repaints what `damage` names of it (all of every
  // pop-up with `all`); the caller calls it only after the scene changed.
  void Sync(const scene::Damage& damage, bool all);
  // The widget of a scene window, or none while the core has never shown it.
  PopupWindow* Find(const std::string& window) const;

 private:
  Client& client_;
  ScenePainter& painter_;
  QWidget* owner_;
  const CoreEvents* events_;
  const CoreInput* input_;
  std::map<std::string, PopupWindow*, std::less<>> windows_;  // owned by `owner_`
};

}  // namespace qimbo::desktop
