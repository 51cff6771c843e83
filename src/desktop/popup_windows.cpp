#include "desktop/popup_windows.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include "results/settlement_sheet.h"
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
  if (!place.isEmpty() && place != geometry()) setGeometry(place);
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

std::optional<PopupWindow::Target> PopupWindow::ButtonAt(QPointF pixel) const {
  const QPoint point(static_cast<int>(pixel.x()), static_cast<int>(pixel.y()));
  const std::vector<const scene::Control*> order = client_.scene.InPaintOrder(window_);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const scene::Control& c = **it;
    if (!c.visible || c.kind == scene::ControlKind::Window || !PixelRect(c, kTwips).contains(point)) continue;
    if (c.kind != scene::ControlKind::Button || !c.enabled) return std::nullopt;
    return Target{c.name, c.index};
  }
  return std::nullopt;
}

void PopupWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_ || client_.ended)
    return QWidget::mouseReleaseEvent(event);
  const Target pressed = *pressed_;
  pressed_.reset();
  const std::optional<Target> now = ButtonAt(event->position());
  if (!now || now->name != pressed.name || now->index != pressed.index) return;
  input_.popupClick(client_, window_, pressed.name, pressed.index);
  events_.Ran();
}

void PopupWindow::mousePressEvent(QMouseEvent* event) {
  pressed_.reset();
  if (event->button() == Qt::LeftButton && window_ != results::kScoreWindow && !client_.ended) {
    pressed_ = ButtonAt(event->position());
    return;
  }
  if (event->button() != Qt::LeftButton || window_ != results::kScoreWindow)
    return QWidget::mousePressEvent(event);
  const scene::Control* close = client_.scene.Find("Image1", 1, window_);
  if (close != nullptr && close->visible && PixelRect(*close, kTwips).contains(event->position().toPoint())) {
    results::OnScoreBoardClose(client_);
    if (const scene::Control* board = client_.scene.Find(window_, -1, window_)) Sync(*board);
    return;
  }
  // The board has no caption: a press anywhere else moves it, as a press on a caption would.
  if (QWindow* handle = windowHandle()) handle->startSystemMove();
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
