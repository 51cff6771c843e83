#pragma once

#include <QWidget>
#include <map>
#include <optional>
#include <string>

#include "desktop/core_events.h"
#include "desktop/core_input.h"
#include "desktop/scene_painter.h"

namespace qimbo {
struct Client;
}

namespace qimbo::desktop {

// One pop-up window of the table (the information pop-up, the score and hero boards, and later the chat log
// and the dialogs): a borderless, slightly see-through window of its own, placed on the screen where the core
// puts its Window control and painting the controls placed on it.
//
// The left button on one of its controls is passed on to the core as a click (with the window's name) or a
// double click; a press on a list first selects the line under the pointer, as a list box does. A press on
// the window's bare background drags the window.
class PopupWindow : public QWidget {
 public:
  PopupWindow(Client& client, const CoreEvents& events, const CoreInput& input, ScenePainter& painter,
              std::string window, QWidget* owner);

  const std::string& SceneWindow() const { return window_; }
  // Follows the Window control: place, size and visibility. The window stays where the player dragged it
  // until the core places it anew.
  void Sync(const scene::Control& window);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  struct Target {
    std::string name;
    int index = -1;
  };
  // The control under the pointer (selecting the line under it when it is a list), or none.
  std::optional<Target> Press(QPointF pixel);

  Client& client_;
  const CoreEvents& events_;
  const CoreInput& input_;
  ScenePainter& painter_;
  std::string window_;
  QRect placed_;                   // where the core last placed the window
  std::optional<Target> pressed_;  // a left press waiting for its release
};

// Every pop-up window of the scene. A window's widget is made the first time the core shows it and kept.
class PopupWindows {
 public:
  PopupWindows(Client& client, const CoreEvents& events, const CoreInput& input, ScenePainter& painter,
               QWidget* owner);

  // Brings every pop-up up to date with the scene; the caller calls it only after the scene changed.
  void Sync();
  // The widget of a scene window, or none while the core has never shown it.
  PopupWindow* Find(const std::string& window) const;

 private:
  Client& client_;
  const CoreEvents& events_;
  const CoreInput& input_;
  ScenePainter& painter_;
  QWidget* owner_;
  std::map<std::string, PopupWindow*, std::less<>> windows_;  // owned by `owner_`
};

}  // namespace qimbo::desktop
