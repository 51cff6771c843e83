#pragma once

#include <QPointF>
#include <string>

#include "desktop/core_events.h"
#include "shell/input.h"

namespace qimbo {
struct Client;
}

namespace qimbo::desktop {

// Pointer and keys on one surface of the table window (the table picture, or the main window around it),
// turned into the core's input entry points for the topmost visible control under the pointer. A disabled
// control takes no pointer events: they go to the surface it lies on, as they went to the container of the
// old window's lightweight picture controls. A press and release count as a click only on the same control.
class ControlInput {
 public:
  // `surface` names the surface itself ("Pic1" or "MainForm") and is the parent of the controls placed on it;
  // `unit` as for PixelRect.
  ControlInput(Client& client, const CoreEvents& events, std::string surface, double unit);

  // The pointer's place goes with every move, so the tile rules can compare it with the tiles.
  void Hover(QPointF pixel);
  // Every press is reported; only a left press and release on the same control make a click.
  void Press(QPointF pixel, shell::MouseButton button = shell::MouseButton::kLeft);
  void Release(QPointF pixel);
  // A Qt key pressed while this surface has the keyboard. Keys go to the list or text box last clicked on it,
  // else to the surface.
  void Key(int qtKey);

 private:
  struct Target {
    std::string name;
    int index = -1;
    bool operator==(const Target& o) const { return name == o.name && index == o.index; }
  };
  Target At(QPointF pixel) const;

  Client& client_;
  const CoreEvents& events_;
  std::string surface_;
  double unit_;
  bool pressed_ = false;  // a press on this surface waits for its release
  Target pressedOn_;
  Target keyboard_;
};

}  // namespace qimbo::desktop
