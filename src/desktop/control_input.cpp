#include "desktop/control_input.h"

#include "desktop/hit_test.h"
#include "desktop/key_codes.h"
#include "shell/client.h"
#include "shell/input.h"

namespace qimbo::desktop {

ControlInput::ControlInput(Client& client, const CoreEvents& events, std::string surface, double unit)
    : client_(client), events_(events), surface_(std::move(surface)), unit_(unit) {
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
  shell::OnControlHover(client_, t.name, t.index, pixel.x(), pixel.y());
  events_.Ran();
}

void ControlInput::Press(QPointF pixel, shell::MouseButton button) {
  if (client_.ended) return;
  const Target on = At(pixel);
  shell::OnControlPress(client_, on.name, on.index, button);
  events_.Ran();
  if (button != shell::MouseButton::kLeft || client_.ended) return;
  pressedOn_ = on;
  pressed_ = true;
  const scene::Control* c = client_.scene.Find(pressedOn_.name, pressedOn_.index);
  const bool takesKeys = c && (c->kind == scene::ControlKind::List || c->kind == scene::ControlKind::TextBox);
  keyboard_ = takesKeys ? pressedOn_ : Target{surface_, -1};
}

void ControlInput::Release(QPointF pixel) {
  if (!pressed_ || client_.ended) return;
  pressed_ = false;
  const Target t = At(pixel);
  if (!(t == pressedOn_)) return;
  shell::OnControlClick(client_, t.name, t.index);
  events_.Ran();
}

void ControlInput::Key(int qtKey) {
  const int key = GameKeyCode(qtKey);
  if (key == 0 || client_.ended) return;
  // The control that had the keyboard may have gone since.
  const scene::Control* c = client_.scene.Find(keyboard_.name, keyboard_.index);
  if (keyboard_.name != surface_ && (!c || !c->visible || !c->enabled)) keyboard_ = {surface_, -1};
  shell::OnKey(client_, key, keyboard_.name, keyboard_.index);
  events_.Ran();
}

}  // namespace qimbo::desktop
