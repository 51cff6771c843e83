#include "desktop/scene_painter.h"

#include <QFontMetrics>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "desktop/table_scale.h"

namespace qimbo::desktop {

using scene::ControlKind;

namespace {

QColor ColorOf(std::uint32_t rgb) {
  return QColor::fromRgb(static_cast<QRgb>(rgb & 0xFFFFFF));
}

int Px(double units, double unit) {
  return static_cast<int>(std::lround(units / unit));
}

// The font at its own size, or smaller until `text` fits across `width` on one line.
QFont FittingFont(QFont font, const QString& text, int width) {
  constexpr int kSmallestPixels = 8;
  while (font.pixelSize() > kSmallestPixels && QFontMetrics(font).horizontalAdvance(text) > width)
    font.setPixelSize(font.pixelSize() - 1);
  return font;
}

// The font at which every line fits `room` whole: a settlement column longer or wider than its box is shown
// smaller rather than losing its last lines or the ends of its amounts. Never below a size still readable.
QFont FittingFont(QFont font, const std::vector<std::string>& lines, QSize room) {
  constexpr int kSmallestPixels = 8;
  if (lines.empty() || room.isEmpty()) return font;
  for (int pixels = font.pixelSize(); pixels > kSmallestPixels; --pixels) {
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const std::string& line : lines)
      widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(line)));
    const auto height = static_cast<long long>(metrics.height()) * static_cast<long long>(lines.size());
    if (widest <= room.width() && height <= room.height()) break;
    font.setPixelSize(pixels - 1);
  }
  return font;
}

// From the painter's design pixels to the device's own pixels (a high-density screen's or picture's, not
// device-independent ones): the table's scale and the screen's pixel ratio. A widget painted on the screen
// leaves the ratio to the screen's backing store, out of the painter's sight; one grabbed into a picture
// has it in the painter's own transform.
QTransform ToDevicePixels(const QPainter& p) {
  const qreal ratio = p.device()->devicePixelRatioF();
  const QRect w = p.window(), v = p.viewport();
  QTransform view;
  if (p.viewTransformEnabled() && !w.isEmpty() && w != v) {
    const qreal sx = static_cast<qreal>(v.width()) / w.width(),
                sy = static_cast<qreal>(v.height()) / w.height();
    view = QTransform(sx, 0, 0, sy, v.x() - w.x() * sx, v.y() - w.y() * sy);
  }
  const QTransform own = p.worldTransform() * view;
  const QTransform device = p.deviceTransform();
  if (ratio != 1.0 && std::abs(device.m11() - own.m11() * ratio) < 1e-6) return device;
  return own * QTransform::fromScale(ratio, ratio);
}

// Where a design rectangle lands in the device's pixels, with the edges rounded so that neighbours stay
// edge to edge.
QRect OnDevice(const QTransform& toDevice, const QRect& r) {
  const QRectF m = toDevice.mapRect(QRectF(r));
  const QPoint topLeft(static_cast<int>(std::lround(m.left())), static_cast<int>(std::lround(m.top())));
  const QPoint end(static_cast<int>(std::lround(m.right())), static_cast<int>(std::lround(m.bottom())));
  return {topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y())};
}

// Whether the painter draws design pixels one to one onto device pixels: then a picture is simply copied.
bool OneToOne(const QPainter& p) {
  return p.combinedTransform().type() <= QTransform::TxTranslate && p.device()->devicePixelRatioF() == 1.0;
}

// Draws a picture made for `onDevice` (device pixels) there, pixel for pixel: the design rectangle it is
// drawn to is exactly what the painter maps onto those pixels.
void DrawOnDevice(QPainter& p, const QTransform& toDevice, const QRect& onDevice, const QPixmap& pixmap) {
  p.drawPixmap(toDevice.inverted().mapRect(QRectF(onDevice)), pixmap, QRectF(pixmap.rect()));
}

}  // namespace

QRect PixelRect(const scene::Control& c, double unit) {
  const int left = Px(c.x, unit), top = Px(c.y, unit);
  return {left, top, Px(c.x + c.w, unit) - left, Px(c.y + c.h, unit) - top};
}

void LogPaint(const QString& widget, const QRegion& region) {
  static const bool on = qEnvironmentVariable("QIMBO_PAINT_LOG") == QLatin1String("1");
  if (!on) return;
  long long pixels = 0;
  for (const QRect& r : region) pixels += static_cast<long long>(r.width()) * r.height();
  std::fprintf(stderr, "paint %s %lld px %d rects\n", qPrintable(widget), pixels, region.rectCount());
}

ScenePainter::ScenePainter(PictureStore& pictures) : pictures_(pictures) {}

QFont ScenePainter::TableFont(double points) {
  QFont font;
  font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                    QStringLiteral("DejaVu Sans")});
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0))));
  return font;
}

void ScenePainter::PaintChildren(QPainter& p, const scene::Scene& s, std::string_view parent, double unit,
                                 std::string_view skip) {
  PaintVisible(p, s.InPaintOrder(scene::kMainForm), parent, unit, skip);
}

void ScenePainter::PaintWindow(QPainter& p, const scene::Scene& s, std::string_view window, double unit) {
  PaintVisible(p, s.InPaintOrder(window), window, unit, {});
}

void ScenePainter::PaintVisible(QPainter& p, const std::vector<const scene::Control*>& order,
                                std::string_view parent, double unit, std::string_view skip) {
  // A repaint of a few changed controls paints only the controls that overlap them.
  const QRegion clip = p.hasClipping() ? p.clipRegion() : QRegion();
  const int right = p.window().right();
  for (const scene::Control* c : order) {
    if (!c->visible || c->parent != parent || c->name == skip) continue;
    if (!clip.isEmpty() && !clip.intersects(Extent(*c, unit, right))) continue;
    PaintControl(p, *c, unit);
  }
}

QRect ScenePainter::Extent(const scene::Control& c, double unit, int right) {
  if (!c.visible || c.kind == ControlKind::Window) return {};
  const QRect r = PixelRect(c, unit);
  if (c.kind == ControlKind::List || c.kind == ControlKind::TextBox) return r;
  QRect extent = r;
  if (c.picture >= 0 && r.isEmpty()) extent = QRect(r.topLeft(), PictureStore::NaturalSize(c.picture));
  if (!c.text.empty()) extent |= LayOut(c, r, right).box;
  return extent;
}

void ScenePainter::AddDamage(QRegion& region, const scene::Control& c, double unit, int right) {
  QRect& painted = extents_[&c];
  region += painted;
  painted = Extent(c, unit, right);
  region += painted;
}

void ScenePainter::NoteExtents(const scene::Scene& s, std::string_view window, std::string_view parent,
                               double unit, int right) {
  for (const scene::Control& c : s.All()) {
    if (c.window == window && c.parent == parent) extents_[&c] = Extent(c, unit, right);
  }
}

void ScenePainter::Forget() {
  texts_.clear();
  extents_.clear();
}

void ScenePainter::PaintControl(QPainter& p, const scene::Control& c, double unit) {
  const QRect r = PixelRect(c, unit);
  switch (c.kind) {
    case ControlKind::Window:
      return;  // windows are real windows of their own
    case ControlKind::List:
      PaintLines(p, c, r);
      return;
    case ControlKind::TextBox:
      PaintTextBox(p, c, r);
      return;
    case ControlKind::Picture:
    case ControlKind::Image:
    case ControlKind::Label:
    case ControlKind::Button:
      // A control placed without a size shows its picture as it comes.
      if (c.picture >= 0) {
        PaintPicture(p, c.picture,
                     r.isEmpty() ? QRect(r.topLeft(), PictureStore::NaturalSize(c.picture)) : r);
      }
      if (!c.text.empty()) PaintText(p, c, r);
      return;
  }
}

void ScenePainter::PaintPicture(QPainter& p, int picture, const QRect& r) {
  if (r.isEmpty()) return;
  if (OneToOne(p)) {
    const QPixmap pixmap = pictures_.Scaled(picture, r.size());
    if (!pixmap.isNull()) p.drawPixmap(r.topLeft(), pixmap);
    return;
  }
  // Drawn larger, a picture is painted afresh at the size it takes on the screen rather than blown up.
  const QTransform toDevice = ToDevicePixels(p);
  const QRect onDevice = OnDevice(toDevice, r);
  const QPixmap pixmap = pictures_.Scaled(picture, onDevice.size());
  if (!pixmap.isNull()) DrawOnDevice(p, toDevice, onDevice, pixmap);
}

void ScenePainter::BeginDesign(QPainter& p, QSize design, QSize shown, const QRegion& screen) const {
  // The viewport is given, not taken from the device: a widget grabbed into a picture of a high-density
  // screen would otherwise count the picture's own pixels.
  if (scale_ != 1.0) {
    p.setViewport(QRect(QPoint(0, 0), shown));
    p.setWindow(QRect(QPoint(0, 0), design));
  }
  p.setClipRegion(ToDesign(screen, scale_));
}

ScenePainter::LaidOutText& ScenePainter::LayOut(const scene::Control& c, const QRect& r, int right) {
  LaidOutText& t = texts_[&c];
  if (t.text == c.text && t.fontSize == c.fontSize && t.color == c.color && t.kind == c.kind &&
      t.align == c.align && t.r == r && t.right == right && !t.shown.isNull())
    return t;
  t = {c.text, c.fontSize, c.color, c.kind, c.align, r, right, {}, 0, {}, {}};
  QFont font = TableFont(c.fontSize);
  QString text = QString::fromStdString(c.text);
  QRect box = r;
  // A label placed without a size (the seat names, coins and levels, the dealer's wind) sizes itself to its
  // text, on one line. A long player name that would run off the edge of the window ends in "…" there, so
  // the player sees it is cut rather than a name broken off in the middle of a character.
  if (box.isEmpty()) {
    const QFontMetrics metrics(font);
    box.setSize(metrics.size(Qt::TextSingleLine, text));
    const int room = right + 1 - box.left();
    if (room > 0 && box.width() > room) {
      text = metrics.elidedText(text, Qt::ElideRight, room);
      box.setWidth(room);
    }
  }
  // A label that shows its text whole (a countdown's seconds) takes a smaller font where the text would not
  // fit across its box: three digits are still read where two fit.
  if (!box.isEmpty() && c.kind == ControlKind::Label && c.fitLines)
    font = FittingFont(font, text, box.width());
  // A label with room for one line only (a seat's name, coins, level) ends a text too long for it in "…"
  // rather than breaking it onto a second line that the label would cut in half.
  if (!box.isEmpty() && c.kind == ControlKind::Label) {
    const QFontMetrics metrics(font);
    if (box.height() < 2 * metrics.height() && metrics.horizontalAdvance(text) > box.width()) {
      text = metrics.elidedText(text, Qt::ElideRight, box.width());
    }
  }
  t.pixels = font.pixelSize();
  t.shown = text.isNull() ? QStringLiteral("") : text;
  if (!box.isEmpty()) t.box = box;
  return t;
}

std::pair<QString, int> ScenePainter::ShownText(const scene::Control& c, const QRect& r, int right) {
  const LaidOutText& t = LayOut(c, r, right);
  return {t.shown, t.pixels};
}

void ScenePainter::PaintText(QPainter& p, const scene::Control& c, const QRect& r) {
  LaidOutText& t = LayOut(c, r, p.window().right());
  if (t.box.isEmpty()) return;
  // The text is drawn for the screen's pixels its box covers, so it is as sharp at any scale.
  const QTransform toDevice = ToDevicePixels(p);
  const QRect onDevice = OnDevice(toDevice, t.box);
  const QSize pixels = onDevice.size();
  if (pixels.isEmpty()) return;
  if (t.picture.isNull() || t.picture.size() != pixels) {
    t.picture = QPixmap(pixels);
    t.picture.fill(Qt::transparent);
    QPainter q(&t.picture);
    q.scale(static_cast<double>(pixels.width()) / t.box.width(),
            static_cast<double>(pixels.height()) / t.box.height());
    q.translate(-t.box.topLeft());
    DrawText(q, c, t.box, t.shown, t.pixels);
  }
  DrawOnDevice(p, toDevice, onDevice, t.picture);
}

void ScenePainter::DrawText(QPainter& p, const scene::Control& c, const QRect& box, const QString& text,
                            int pixels) {
  QFont font = TableFont(c.fontSize);
  if (pixels > 0) font.setPixelSize(pixels);
  p.save();
  p.setFont(font);
  p.setPen(ColorOf(c.color));
  int align = Qt::AlignLeft | Qt::AlignTop;
  if (c.kind == ControlKind::Button) {
    align = Qt::AlignCenter;
  } else if (c.align == scene::TextAlign::Center) {
    align = Qt::AlignHCenter | Qt::AlignTop;
  } else if (c.align == scene::TextAlign::Right) {
    align = Qt::AlignRight | Qt::AlignTop;
  }
  p.setClipRect(box);
  p.drawText(box, align | Qt::TextWordWrap, text);
  p.restore();
}

namespace {

QRect ListInside(const QRect& r) {
  return r.adjusted(2, 1, -2, -1);
}

// The font a list's lines are drawn in; hit-testing its lines uses the same one, so a click lands on the line
// drawn under the pointer.
QFont ListFont(const scene::Control& c, const QRect& r) {
  QFont font = ScenePainter::TableFont(c.fontSize);
  if (c.fixedPitch) {
    // Every character one column wide (a Chinese character two), so that blanks line the columns up.
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei Mono"), QStringLiteral("Noto Sans Mono"),
                      QStringLiteral("DejaVu Sans Mono")});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
  }
  font.setBold(c.bold);
  if (c.fitLines) font = FittingFont(font, c.lines, ListInside(r).size());
  return font;
}

}  // namespace

int ScenePainter::ListLineHeight(const scene::Control& c, const QRect& r) {
  return std::max(1, QFontMetrics(ListFont(c, r)).height());
}

int ScenePainter::RowsShown(const scene::Control& c, const QRect& r) {
  return std::max(1, ListInside(r).height() / ListLineHeight(c, r));
}

int ScenePainter::LastFirstRow(const scene::Control& c, const QRect& r) {
  return std::max(0, static_cast<int>(c.lines.size()) - RowsShown(c, r));
}

QRect ScenePainter::ScrollBar(const scene::Control& c, const QRect& r) {
  constexpr int kBarWidth = 12;
  if (c.fitLines || LastFirstRow(c, r) == 0 || r.width() < 3 * kBarWidth) return {};
  return QRect(r.right() - kBarWidth, r.top() + 1, kBarWidth, r.height() - 2);
}

// A list the player scrolled shows from the line they scrolled to; otherwise a list scrolled to its end shows
// its last line at the bottom; one scrolled to a line shows that line at the bottom if it lies below the
// first screenful; any other list shows its lines from the top.
int ScenePainter::FirstListRow(const scene::Control& c, const QRect& r) {
  const int rowsShown = RowsShown(c, r);
  if (c.topRow >= 0) return std::min(c.topRow, LastFirstRow(c, r));
  if (c.showsEnd) return LastFirstRow(c, r);
  if (c.scrollRow < 0) return 0;
  return std::max(0, c.scrollRow - rowsShown + 1);
}

int ScenePainter::LineAt(const scene::Control& c, const QRect& r, QPoint point) {
  const QRect inside = ListInside(r);
  if (!inside.contains(point)) return -1;
  const int line = FirstListRow(c, r) + (point.y() - inside.top()) / ListLineHeight(c, r);
  return line < static_cast<int>(c.lines.size()) ? line : -1;
}

void ScenePainter::PaintLines(QPainter& p, const scene::Control& c, const QRect& r) {
  if (r.isEmpty()) return;
  p.save();
  p.fillRect(r, ColorOf(c.backColor));
  p.setPen(QColor(0x80, 0x80, 0x80));
  p.drawRect(r.adjusted(0, 0, -1, -1));
  const QFont font = ListFont(c, r);
  p.setFont(font);
  const QRect bar = ScrollBar(c, r);
  QRect inside = ListInside(r);
  if (!bar.isEmpty()) inside.setRight(bar.left() - 1);
  const int lineHeight = ListLineHeight(c, r);
  const int first = FirstListRow(c, r);
  if (!bar.isEmpty()) {
    // The bar's thumb stands for the lines in view, among all the list's lines.
    p.fillRect(bar, QColor(0xE8, 0xE8, 0xE8));
    const double total = static_cast<double>(c.lines.size());
    const int top = bar.top() + static_cast<int>(bar.height() * first / total);
    const int length = std::max(8, static_cast<int>(bar.height() * RowsShown(c, r) / total));
    p.fillRect(QRect(bar.left() + 2, std::min(top, bar.bottom() - length), bar.width() - 4, length),
               QColor(0x9A, 0x9A, 0x9A));
  }
  p.setClipRect(inside);
  int y = inside.top();
  for (std::size_t row = static_cast<std::size_t>(first); row < c.lines.size(); ++row) {
    if (y >= inside.bottom()) break;
    const QRect box(inside.left(), y, inside.width(), lineHeight);
    // The selected line in the system's selection colours, as a list box shows it.
    const bool selected = static_cast<int>(row) == c.listIndex;
    if (selected) p.fillRect(box, QColor(0x31, 0x6A, 0xC5));
    p.setPen(selected ? QColor(Qt::white) : ColorOf(c.color));
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(c.lines[row]));
    y += lineHeight;
  }
  p.restore();
}

void ScenePainter::PaintTextBox(QPainter& p, const scene::Control& c, const QRect& r) {
  if (r.isEmpty()) return;
  p.save();
  p.fillRect(r, c.enabled ? QColor(Qt::white) : QColor(0xF0, 0xF0, 0xF0));
  p.setPen(QColor(0x80, 0x80, 0x80));
  p.drawRect(r.adjusted(0, 0, -1, -1));
  p.setFont(TableFont(c.fontSize));
  p.setPen(ColorOf(c.color));
  const QRect inside = r.adjusted(3, 1, -3, -1);
  p.setClipRect(inside);
  p.drawText(inside, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(c.text));
  p.restore();
}

}  // namespace qimbo::desktop
