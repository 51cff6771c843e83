#include "desktop/control_input.h"

#include <QWidget>

#include "desktop/hit_test.h"
#include "desktop/key_codes.h"
#include "state/client.h"

namespace qimbo::desktop {

std::optional<shell::MouseButton> GameButton(Qt::MouseButton button) {
  if (button == Qt::LeftButton) return shell::MouseButton::kLeft;
  if (button == Qt::RightButton) return shell::MouseButton::kRight;
  return std::nullopt;
}

ControlInput::ControlInput(Client& client, const CoreEvents& events, const CoreInput& input,
                           std::string surface, double unit)
    : client_(client), events_(events), input_(input), surface_(std::move(surface)), unit_(unit) {
  keyboard_.name = surface_;
}

ControlInput::Target ControlInput::At(QPointF pixel) const {
  const scene::Control* c = HitTest(client_.scene, surface_, pixel, unit_);
  if (!c || !c->enabled) return {surface_, -1};
  return {c->name, c->index};
}

void ControlInput::Hover(QPointF pixel) {
  if (client_.ended) return;
  const Target t = At(pixel);
  input_.hover(client_, t.name, t.index, pixel.x(), pixel.y());
  events_.Ran();
}

void ControlInput::Press(QPointF pixel, shell::MouseButton button) {
  if (client_.ended) return;
  const Target t = At(pixel);
  if (button == shell::MouseButton::kLeft) {
    pressedOn_ = t;
    pressed_ = true;
    const scene::Control* c = client_.scene.Find(t.name, t.index);
    const bool takesKeys =
        c && (c->kind == scene::ControlKind::List || c->kind == scene::ControlKind::TextBox);
    keyboard_ = takesKeys ? t : Target{surface_, -1};
  }
  const int b = button == shell::MouseButton::kLeft ? 0 : 1;
  held_[b] = true;
  heldOn_[b] = t;
  input_.press(client_, t.name, t.index, button);
  events_.Ran();
}

void ControlInput::Release(QPointF pixel, shell::MouseButton button) {
  const int b = button == shell::MouseButton::kLeft ? 0 : 1;
  if (held_[b] && !client_.ended) {
    held_[b] = false;
    input_.release(client_, heldOn_[b].name, heldOn_[b].index, button);
    events_.Ran();
  }
  if (button != shell::MouseButton::kLeft || !pressed_ || client_.ended) return;
  pressed_ = false;
  const Target t = At(pixel);
  if (!(t == pressedOn_)) return;
  input_.click(client_, t.name, t.index);
  events_.Ran();
}

void ControlInput::DoubleClick(QPointF pixel, shell::MouseButton button) {
  // A quick second press of the right button is just another press (the pass reacts to every one).
  if (button != shell::MouseButton::kLeft) {
    Press(pixel, button);
    return;
  }
  // The second press of a left double click is no second click: no control on the table answers a double
  // click (the pop-up windows' lists do, through their own window).
  pressed_ = false;
}

void ControlInput::Key(int qtKey) {
  const int key = GameKeyCode(qtKey);
  if (key == 0 || client_.ended) return;
  // The control that had the keyboard may have gone since.
  const scene::Control* c = client_.scene.Find(keyboard_.name, keyboard_.index);
  if (keyboard_.name != surface_ && (!c || !c->visible || !c->enabled)) keyboard_ = {surface_, -1};
  input_.key(client_, key, keyboard_.name, keyboard_.index);
  events_.Ran();
}

void ControlInput::FollowPointerShape(QWidget& widget) const {
  const Qt::CursorShape wanted = input_.pointerIsHand(client_) ? Qt::PointingHandCursor : Qt::ArrowCursor;
  if (widget.cursor().shape() != wanted) widget.setCursor(wanted);
}

}  // namespace qimbo::desktop
