#include "desktop/popup_windows.h"

#include <algorithm>
#include <cmath>

#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QToolTip>
#include <QWheelEvent>
#include <QWindow>
#include <set>
#include <string_view>
#include <vector>

#include "desktop/key_codes.h"
#include "desktop/table_scale.h"
#include "results/boards.h"
#include "state/client.h"
#include "table/seat_bubble.h"

namespace qimbo::desktop {

namespace {

constexpr double kTwips = 15.0;  // pop-up windows are placed on the screen in twips, like the main window
constexpr double kOpacity = 200.0 / 255.0;
// Shows where a pop-up has no background picture of its own: a light card, so the labels' dark text reads on
// it over any part of the table.
const QColor kCard(0xFA, 0xF3, 0xDC);
const QColor kCardEdge(0x8A, 0x6D, 0x3B);

// The score and hero boards have no caption strip: a press on their face moves them.
bool IsBoard(std::string_view window) {
  return window == results::kScoreBoard || window == results::kHeroBoard;
}

bool IsSpeechBubble(const scene::Control* window) {
  return window != nullptr && window->text == table::kBubbleCaption;
}

// The chat log and the phrase window take the keyboard when their list is clicked, so that it scrolls with
// the keys and Alt then C closes the log.
bool TakesKeyboard(const scene::Control* window) {
  return window != nullptr && (window->name == "Talk" || window->name == "huifu");
}

Qt::WindowFlags FlagsFor(const scene::Control* window) {
  Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint;
  if (!TakesKeyboard(window)) flags |= Qt::WindowDoesNotAcceptFocus;
  // A speech bubble stays above every window, the table's other pop-ups included.
  if (IsSpeechBubble(window)) flags |= Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput;
  return flags;
}

}  // namespace

PopupWindow::PopupWindow(Client& client, ScenePainter& painter, std::string window, QWidget* owner,
                         const CoreEvents* events, const CoreInput* input)
    : QWidget(owner, FlagsFor(client.scene.Find(window, -1, window))),
      client_(client),
      painter_(painter),
      window_(std::move(window)),
      events_(events),
      input_(input) {
  setObjectName(QString::fromStdString(window_));
  // A pop-up never takes the keyboard from the table the player is playing on.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setWindowOpacity(kOpacity);
  if (TakesKeyboard(client.scene.Find(window_, -1, window_))) setFocusPolicy(Qt::ClickFocus);
}

void PopupWindow::ScrollList(const scene::Control& list, int first) {
  if (!input_ || client_.ended) return;
  const QRect r = PixelRect(list, kTwips);
  const int last = ScenePainter::LastFirstRow(list, r);
  first = std::clamp(first, 0, last);
  // Back at the newest lines, a log follows the lines still to come; a phrase list simply stays.
  const int top = list.showsEnd && first == last ? -1 : first;
  if (top == list.topRow) return;
  input_->listScrolled(client_, window_, list.name, top);
  if (events_) events_->Ran();
}

void PopupWindow::wheelEvent(QWheelEvent* event) {
  int line = -1;
  const scene::Control* c = ControlAt(DesignPoint(event->position()), &line);
  if (!c || c->kind != scene::ControlKind::List) return QWidget::wheelEvent(event);
  const int notches = event->angleDelta().y() / 120;
  if (notches == 0) return;
  ScrollList(*c, ScenePainter::FirstListRow(*c, PixelRect(*c, kTwips)) - 3 * notches);
  event->accept();
}

void PopupWindow::keyPressEvent(QKeyEvent* event) {
  const scene::Control* list =
      keyboardList_.empty() ? nullptr : client_.scene.Find(keyboardList_, -1, window_);
  if (!list || !list->visible || !input_ || client_.ended) return QWidget::keyPressEvent(event);
  const QRect r = PixelRect(*list, kTwips);
  const int first = ScenePainter::FirstListRow(*list, r);
  const int page = ScenePainter::RowsShown(*list, r);
  switch (event->key()) {
    case Qt::Key_Up:
      return ScrollList(*list, first - 1);
    case Qt::Key_Down:
      return ScrollList(*list, first + 1);
    case Qt::Key_PageUp:
      return ScrollList(*list, first - page);
    case Qt::Key_PageDown:
      return ScrollList(*list, first + page);
    case Qt::Key_Home:
      return ScrollList(*list, 0);
    case Qt::Key_End:
      return ScrollList(*list, ScenePainter::LastFirstRow(*list, r));
    default:
      break;
  }
  // Other keys are the list's own to the core (Alt then C on the log closes it).
  const int key = GameKeyCode(event->key());
  if (key == 0 || key >= shell::kKeyF1) return;
  input_->key(client_, key, keyboardList_, -1);
  if (events_) events_->Ran();
}

void PopupWindow::Sync(const scene::Control& window, const QRegion& region, bool all) {
  // Drawn as much larger as the table under it, at the same scaled place on the screen.
  const QRect place = ScaledPlace(DesignPlace(window, kTwips), painter_.Scale());
  // Compared with where the core last put it, not with the widget's place: a board the player dragged stays
  // there until the core places it anew.
  if (!place.isEmpty() && place != placed_) {
    placed_ = place;
    setGeometry(place);
  }
  const double opacity = window.opacity >= 0 ? window.opacity / 255.0 : kOpacity;
  if (windowOpacity() != opacity) setWindowOpacity(opacity);
  if (IsSpeechBubble(&window) && place.size() != shapedSize_) ShapeToPicture(window, place.size());
  if (window.visible != isVisible()) {
    setVisible(window.visible);
    if (window.visible) raise();
  }
  if (!window.visible) return;
  if (all || size() != notedSize_) {
    notedSize_ = size();
    painter_.NoteExtents(client_.scene, window_, window_, kTwips, PixelRect(window, kTwips).width() - 1);
    update();
  } else if (!region.isEmpty()) {
    update(ToScreen(region, painter_.Scale()) & rect());
  }
}

void PopupWindow::paintEvent(QPaintEvent* event) {
  LogPaint(objectName(), event->region());
  QPainter p(this);
  const scene::Control* window = client_.scene.Find(window_, -1, window_);
  const QRect design(QPoint(0, 0), window ? PixelRect(*window, kTwips).size() : size());
  painter_.BeginDesign(p, design.size(), size(), event->region());
  if (window && window->picture >= 0) {
    painter_.PaintPicture(p, window->picture, design);
  } else {
    p.fillRect(design, kCard);
    p.setPen(kCardEdge);
    p.drawRect(design.adjusted(0, 0, -1, -1));
  }
  painter_.PaintWindow(p, client_.scene, window_, kTwips);
}

void PopupWindow::ShapeToPicture(const scene::Control& window, QSize shown) {
  shapedSize_ = shown;
  if (window.picture < 0 || shapedSize_.isEmpty()) return;
  // The outline as the picture is drawn on the screen, at its scale.
  QImage picture(shapedSize_, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  {
    QPainter p(&picture);
    painter_.BeginDesign(p, PixelRect(window, kTwips).size(), picture.size(), QRegion(picture.rect()));
    painter_.PaintPicture(p, window.picture, QRect(QPoint(0, 0), PixelRect(window, kTwips).size()));
  }
  const QRgb clear = picture.pixel(0, 0);
  QRegion shape;
  for (int y = 0; y < picture.height(); ++y) {
    int x = 0;
    while (x < picture.width()) {
      while (x < picture.width() && picture.pixel(x, y) == clear) ++x;
      const int start = x;
      while (x < picture.width() && picture.pixel(x, y) != clear) ++x;
      if (x > start) shape += QRect(start, y, x - start, 1);
    }
  }
  if (!shape.isEmpty()) setMask(shape);
}

QPoint PopupWindow::DesignPoint(QPointF point) const {
  const QPointF design = ToDesign(point, painter_.Scale());
  return {static_cast<int>(std::floor(design.x())), static_cast<int>(std::floor(design.y()))};
}

const scene::Control* PopupWindow::ControlAt(QPoint at, int* line) const {
  *line = -1;
  const std::vector<const scene::Control*> order = client_.scene.InPaintOrder(window_);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const scene::Control& c = **it;
    if (!c.visible || c.parent != window_ || c.kind == scene::ControlKind::Window) continue;
    const QRect r = PixelRect(c, kTwips);
    if (!r.contains(at)) continue;
    if (c.kind == scene::ControlKind::List) *line = ScenePainter::LineAt(c, r, at);
    return &c;
  }
  return nullptr;
}

bool PopupWindow::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    int line = -1;
    const scene::Control* c = ControlAt(DesignPoint(QPointF(help->pos())), &line);
    if (c && !c->tip.empty()) {
      QToolTip::showText(help->globalPos(), QString::fromStdString(c->tip).toHtmlEscaped(), this);
    } else {
      QToolTip::hideText();
    }
    return true;
  }
  return QWidget::event(event);
}

void PopupWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !input_ || client_.ended)
    return QWidget::mouseDoubleClickEvent(event);
  int line = -1;
  const scene::Control* c = ControlAt(DesignPoint(event->position()), &line);
  if (!c) return;
  input_->windowDoubleClick(client_, window_, c->name, line);
  if (events_) events_->Ran();
}

void PopupWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !input_ || client_.ended) return QWidget::mousePressEvent(event);
  int line = -1;
  const QPoint at = DesignPoint(event->position());
  const scene::Control* c = ControlAt(at, &line);
  // A board moves when pressed off its controls, on its labels (part of its face), or on the score board
  // anywhere but its close picture, as a press on a caption would move it.
  if (IsBoard(window_) && (c == nullptr || c->kind == scene::ControlKind::Label ||
                           (window_ == results::kScoreBoard && c->name != "Image1"))) {
    if (QWindow* handle = windowHandle()) handle->startSystemMove();
    return;
  }
  if (!c) return;
  if (c->kind == scene::ControlKind::List && TakesKeyboard(client_.scene.Find(window_, -1, window_))) {
    keyboardList_ = c->name;
    activateWindow();
    setFocus(Qt::MouseFocusReason);
    // A press on the scroll bar pages the list towards the press, as a list box's bar does.
    const QRect r = PixelRect(*c, kTwips);
    const QRect bar = ScenePainter::ScrollBar(*c, r);
    if (bar.contains(at)) {
      const int first = ScenePainter::FirstListRow(*c, r);
      const int page = ScenePainter::RowsShown(*c, r);
      const double thumb =
          bar.top() + bar.height() * (first + page / 2.0) / static_cast<double>(c->lines.size());
      ScrollList(*c, at.y() < thumb ? first - page : first + page);
      return;
    }
  }
  // A switch or button of a control array is told apart by its index, as a list's line is by its number.
  if (c->kind != scene::ControlKind::List) line = c->index;
  input_->windowClick(client_, window_, c->name, line);
  if (events_) events_->Ran();
}

PopupWindows::PopupWindows(Client& client, ScenePainter& painter, QWidget* owner, const CoreEvents* events,
                           const CoreInput* input)
    : client_(client), painter_(painter), owner_(owner), events_(events), input_(input) {}

void PopupWindows::Sync(const scene::Damage& damage, bool all) {
  // What changed, per pop-up: the window control itself (its picture, place or looks) repaints all of it.
  std::map<std::string_view, std::vector<const scene::Control*>> changed;
  std::set<std::string_view> whole;
  for (const scene::Control* c : damage.controls) {
    if (c->window == scene::kMainForm) continue;
    if (c->kind == scene::ControlKind::Window) {
      whole.insert(c->window);
    } else if (c->parent == c->window) {
      changed[c->window].push_back(c);
    }
  }
  for (const scene::Control& c : client_.scene.All()) {
    // A pop-up window is the Window control named like its own window.
    if (c.kind != scene::ControlKind::Window || c.window == scene::kMainForm || c.name != c.window) continue;
    auto it = windows_.find(c.window);
    bool made = false;
    if (it == windows_.end()) {
      if (!c.visible) continue;
      it = windows_.emplace(c.window, new PopupWindow(client_, painter_, c.window, owner_, events_, input_))
               .first;
      made = true;
    }
    PopupWindow& popup = *it->second;
    QRegion region;
    if (const auto found = changed.find(c.window); found != changed.end()) {
      for (const scene::Control* control : found->second)
        painter_.AddDamage(region, *control, kTwips, PixelRect(c, kTwips).width() - 1);
    }
    popup.Sync(c, region, all || made || whole.count(c.window) != 0);
  }
}

PopupWindow* PopupWindows::Find(const std::string& window) const {
  const auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : it->second;
}

}  // namespace qimbo::desktop
