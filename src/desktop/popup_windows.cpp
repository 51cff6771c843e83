#include "desktop/popup_windows.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include "desktop/hit_test.h"
#include "shell/client.h"

namespace qimbo::desktop {

namespace {

constexpr double kTwips = 15.0;  // pop-up windows are placed on the screen in twips, like the main window
constexpr double kOpacity = 200.0 / 255.0;
// Shows where a pop-up has no background picture of its own: a light card, so the labels' dark text reads on
// it over any part of the table.
const QColor kCard(0xFA, 0xF3, 0xDC);
const QColor kCardEdge(0x8A, 0x6D, 0x3B);

}  // namespace

PopupWindow::PopupWindow(Client& client, const CoreEvents& events, const CoreInput& input,
                         ScenePainter& painter, std::string window, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      client_(client),
      events_(events),
      input_(input),
      painter_(painter),
      window_(std::move(window)) {
  setObjectName(QString::fromStdString(window_));
  // A pop-up never takes the keyboard from the table the player is playing on.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setWindowOpacity(kOpacity);
}

void PopupWindow::Sync(const scene::Control& window) {
  const QRect place = PixelRect(window, kTwips);
  if (!place.isEmpty() && place != placed_) {
    placed_ = place;
    setGeometry(place);
  }
  if (window.visible != isVisible()) {
    setVisible(window.visible);
    if (window.visible) raise();
  }
  if (window.visible) update();
}

void PopupWindow::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.setClipRegion(event->region());
  const scene::Control* window = client_.scene.Find(window_, -1, window_);
  if (window && window->picture >= 0) {
    painter_.PaintPicture(p, window->picture, rect());
  } else {
    p.fillRect(rect(), kCard);
    p.setPen(kCardEdge);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  painter_.PaintWindow(p, client_.scene, window_, kTwips);
}

std::optional<PopupWindow::Target> PopupWindow::Press(QPointF pixel) {
  const scene::Control* hit = HitTest(client_.scene, window_, pixel, kTwips, window_);
  // A label is part of the board's face: pressing it drags the board like its bare background.
  if (hit == nullptr || !hit->enabled || hit->kind == scene::ControlKind::Label) return std::nullopt;
  if (hit->kind == scene::ControlKind::List) {
    const QRect r = PixelRect(*hit, kTwips);
    const int row =
        ScenePainter::ListRowAt(*hit, r, QPoint(static_cast<int>(pixel.x()), static_cast<int>(pixel.y())));
    if (row >= 0) client_.scene.SelectLine(*client_.scene.Find(hit->name, hit->index, window_), row);
  }
  return Target{hit->name, hit->index};
}

void PopupWindow::mousePressEvent(QMouseEvent* event) {
  pressed_.reset();
  if (event->button() != Qt::LeftButton || client_.ended) return;
  pressed_ = Press(event->position());
  if (!pressed_) {
    // The bare board: the player moves the window.
    if (QWindow* handle = windowHandle()) handle->startSystemMove();
    return;
  }
  events_.Ran();
}

void PopupWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_ || client_.ended) return;
  const Target pressed = *pressed_;
  pressed_.reset();
  const scene::Control* hit = HitTest(client_.scene, window_, event->position(), kTwips, window_);
  if (hit == nullptr || hit->name != pressed.name || hit->index != pressed.index) return;
  input_.popupClick(client_, window_, pressed.name, pressed.index);
  events_.Ran();
}

void PopupWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  pressed_.reset();
  if (event->button() != Qt::LeftButton || client_.ended) return;
  const std::optional<Target> target = Press(event->position());
  if (!target) return;
  input_.doubleClick(client_, target->name, target->index);
  events_.Ran();
}

PopupWindows::PopupWindows(Client& client, const CoreEvents& events, const CoreInput& input,
                           ScenePainter& painter, QWidget* owner)
    : client_(client), events_(events), input_(input), painter_(painter), owner_(owner) {}

void PopupWindows::Sync() {
  for (const scene::Control& c : client_.scene.All()) {
    // A pop-up window is the Window control named like its own window.
    if (c.kind != scene::ControlKind::Window || c.window == scene::kMainForm || c.name != c.window) continue;
    auto it = windows_.find(c.window);
    if (it == windows_.end()) {
      if (!c.visible) continue;
      it = windows_.emplace(c.window, new PopupWindow(client_, events_, input_, painter_, c.window, owner_))
               .first;
    }
    it->second->Sync(c);
  }
}

PopupWindow* PopupWindows::Find(const std::string& window) const {
  const auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : it->second;
}

}  // namespace qimbo::desktop
