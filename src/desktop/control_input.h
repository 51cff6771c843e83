#pragma once

#include <QPointF>
#include <optional>
#include <string>

#include "desktop/core_events.h"
#include "desktop/core_input.h"

class QWidget;

namespace qimbo {
struct Client;
}

namespace qimbo::desktop {

// The game's mouse button for a Qt button; none for the buttons the table ignores (middle, extra).
std::optional<shell::MouseButton> GameButton(Qt::MouseButton button);

// Pointer and keys on one surface of the table window (the table picture, or the main window around it),
// turned into the core's input entry points for the topmost visible control under the pointer. A disabled
// control takes no pointer events: they go to the surface it lies on, as they went to the container of the
// old window's lightweight picture controls. A press and release of the left button count as a click only on
// the same control; the second press of a double click is the double click, and its release no click. A
// button's release goes to the control it was pressed on, as with the old window's mouse capture.
class ControlInput {
 public:
  // `surface` names the surface itself ("Pic1" or "MainForm") and is the parent of the controls placed on it;
  // `unit` as for PixelRect. `pixel` positions are in the surface's own pixels, which are the scene's units
  // inside the table picture.
  ControlInput(Client& client, const CoreEvents& events, const CoreInput& input, std::string surface,
               double unit);

  void Hover(QPointF pixel);
  void Press(QPointF pixel, shell::MouseButton button);
  void Release(QPointF pixel, shell::MouseButton button);
  void DoubleClick(QPointF pixel, shell::MouseButton button);
  // A Qt key pressed while this surface has the keyboard. Keys go to the list or text box last clicked on it,
  // else to the surface.
  void Key(int qtKey);

  // Gives `widget` the pointer the core asks for: the pointing hand over a tile that may be discarded, the
  // default arrow otherwise. Called after every event the surface passed on.
  void FollowPointerShape(QWidget& widget) const;

 private:
  struct Target {
    std::string name;
    int index = -1;
    bool operator==(const Target& o) const { return name == o.name && index == o.index; }
  };
  Target At(QPointF pixel) const;

  Client& client_;
  const CoreEvents& events_;
  const CoreInput& input_;
  std::string surface_;
  double unit_;
  bool pressed_ = false;  // a left press on this surface waits for its release
  // The control each button (left, right) was pressed on hears of its release, wherever that happens.
  bool held_[2] = {false, false};
  Target heldOn_[2];
  Target pressedOn_;
  Target keyboard_;
};

}  // namespace qimbo::desktop
