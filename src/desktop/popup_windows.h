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

// One pop-up window of the table (the information pop-up, and later the boards, the chat log, the dialogs): a
// borderless, slightly see-through window of its own, placed on the screen where the core puts its Window
// control and painting the controls placed on it.
class PopupWindow : public QWidget {
 public:
  PopupWindow(Client& client, const CoreEvents& events, const CoreInput& input, ScenePainter& painter,
              std::string window, QWidget* owner);

  const std::string& SceneWindow() const { return window_; }
  // Follows the Window control: place, size and visibility.
  void Sync(const scene::Control& window);

 protected:
  void paintEvent(QPaintEvent* event) override;
  // The score board: a press on its close picture hides it, a press anywhere else drags it. On the other
  // windows a left press and release on the same button is a click the core hears of.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  struct Target {
    std::string name;
    int index = -1;
  };
  // The enabled button of this window under the pointer.
  std::optional<Target> ButtonAt(QPointF pixel) const;

  Client& client_;
  const CoreEvents& events_;
  const CoreInput& input_;
  std::optional<Target> pressed_;
  ScenePainter& painter_;
  std::string window_;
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
