#include "desktop/picture_store.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QStringList>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace qimbo::desktop {
namespace {

// An operator's picture file is read whole before it is decoded; a file of more than this is no table
// artwork and is not read at all.
constexpr std::size_t kLargestOverrideFile = 16UL * 1024 * 1024;

// ---------------------------------------------------------------------------------------------------------------
// Colours and text

constexpr QRgb kIvoryTop = 0xfffef8;
constexpr QRgb kIvoryBottom = 0xf0e8d2;
constexpr QRgb kIvoryEdge = 0xdccfab;
constexpr QRgb kBackLight = 0x4cb878;
constexpr QRgb kBack = 0x23864d;
constexpr QRgb kBackDark = 0x12552f;
constexpr QRgb kTileLine = 0x5f5a48;
constexpr QRgb kInkGreen = 0x17773a;
constexpr QRgb kInkBlue = 0x1d4f9e;
constexpr QRgb kInkRed = 0xc62026;
constexpr QRgb kInkBlack = 0x17171f;
constexpr qreal kReferencePx = 100;
constexpr qreal kLineStep = 108;

QColor Mix(QColor a, QColor b, qreal t) {
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                          a.blueF() + (b.blueF() - a.blueF()) * t,
                          a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

QFont CjkFont() {
  QFont font;
  font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                    QStringLiteral("Source Han Sans SC"), QStringLiteral("Droid Sans Fallback")});
  font.setPixelSize(static_cast<int>(kReferencePx));
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

// Text as an outline, so that it can be fitted exactly and given a rim. `em` is the size of one character.
struct Text {
  QPainterPath path;
  qreal em = 0;
};

// Lays out `text` (lines split at '\n') so that every character's em square fits `box`, centred on its ink.
// Fitting by the em square rather than the ink keeps 一 as thin as the stroke of 三. Where the box is wider
// than the text, the text may be widened up to `maxStretch`, as the numerals of the characters tiles are.
Text FitText(const QString& text, const QRectF& box, qreal maxStretch = 1) {
  const QFont font = CjkFont();
  const QFontMetricsF metrics(font);
  const QStringList lines = text.split(u'\n');
  QPainterPath path;
  qreal widest = 1;
  for (int i = 0; i < lines.size(); ++i) {
    const qreal advance = metrics.horizontalAdvance(lines[i]);
    widest = std::max(widest, advance);
    QPainterPath line;
    line.addText(-advance / 2, i * kLineStep, font, lines[i]);
    path.addPath(line);
  }
  const qreal scale = std::min(box.width() / widest, box.height() / (lines.size() * kLineStep - 8));
  const qreal wide = std::min(box.width() / widest, scale * maxStretch);
  const QRectF ink = path.boundingRect();
  QTransform place;
  place.translate(box.center().x(), box.center().y());
  place.scale(wide, scale);
  place.translate(-ink.center().x(), -ink.center().y());
  return {place.map(path), kReferencePx * scale};
}

// Fills text thickened by `weight` (a share of the em), with an optional rim of `rim` (also a share of the
// em).
void DrawText(QPainter& p, const Text& text, const QBrush& fill, qreal weight, QColor rimColour = {},
              qreal rim = 0) {
  const auto pen = [](const QBrush& brush, qreal width) {
    return QPen(brush, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  };
  if (rim > 0) p.strokePath(text.path, pen(rimColour, (2 * rim + weight) * text.em));
  if (weight > 0) p.strokePath(text.path, pen(fill, weight * text.em));
  p.fillPath(text.path, fill);
}

void DrawWord(QPainter& p, const QString& word, const QRectF& box, QColor colour, qreal weight = 0.05) {
  DrawText(p, FitText(word, box), colour, weight);
}

QLinearGradient Vertical(const QRectF& r, QColor top, QColor bottom) {
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  return g;
}

// Paints a picture drawn for `design` into `size`: a few pictures are shown stretched to a very different
// shape than their natural one (the standing tiles of the side seats), so they are drawn for the shape they
// are seen in.
void FitDesign(QPainter& p, QSizeF size, QSizeF design) {
  p.scale(size.width() / design.width(), size.height() / design.height());
}

// ---------------------------------------------------------------------------------------------------------------
// Tile faces, drawn upright into a rectangle

struct Spot {
  float x, y, angle;
  QRgb ink;
};

// Where the dots or sticks of one rank sit, in shares of the face; cols and rows size them.
struct Arrangement {
  float cols, rows, size;
  int count;
  std::array<Spot, 9> spots;
};

constexpr QRgb G = kInkGreen, B = kInkBlue, R = kInkRed;

// The traditional arrangements of the dots tiles, ranks 2-9 (the one dot is drawn on its own).
constexpr std::array<Arrangement, 8> kDots = {{
    {1, 2, 0.95f, 2, {{{0.5f, 0.26f, 0, G}, {0.5f, 0.74f, 0, B}}}},
    {3, 3, 1.2f, 3, {{{0.21f, 0.19f, 0, B}, {0.5f, 0.5f, 0, R}, {0.79f, 0.81f, 0, G}}}},
    {2,
     2,
     0.92f,
     4,
     {{{0.27f, 0.26f, 0, B}, {0.73f, 0.26f, 0, G}, {0.27f, 0.74f, 0, G}, {0.73f, 0.74f, 0, B}}}},
    {3,
     3,
     1.12f,
     5,
     {{{0.22f, 0.19f, 0, B},
       {0.78f, 0.19f, 0, G},
       {0.5f, 0.5f, 0, R},
       {0.22f, 0.81f, 0, G},
       {0.78f, 0.81f, 0, B}}}},
    {2,
     3,
     0.94f,
     6,
     {{{0.28f, 0.16f, 0, G},
       {0.72f, 0.16f, 0, G},
       {0.28f, 0.52f, 0, R},
       {0.72f, 0.52f, 0, R},
       {0.28f, 0.84f, 0, R},
       {0.72f, 0.84f, 0, R}}}},
    {3,
     4.3f,
     1.1f,
     7,
     {{{0.2f, 0.11f, 0, G},
       {0.5f, 0.24f, 0, G},
       {0.8f, 0.37f, 0, G},
       {0.29f, 0.62f, 0, R},
       {0.71f, 0.62f, 0, R},
       {0.29f, 0.88f, 0, R},
       {0.71f, 0.88f, 0, R}}}},
    {2,
     4,
     0.96f,
     8,
     {{{0.28f, 0.12f, 0, B},
       {0.72f, 0.12f, 0, B},
       {0.28f, 0.375f, 0, B},
       {0.72f, 0.375f, 0, B},
       {0.28f, 0.625f, 0, B},
       {0.72f, 0.625f, 0, B},
       {0.28f, 0.88f, 0, B},
       {0.72f, 0.88f, 0, B}}}},
    {3,
     3,
     0.96f,
     9,
     {{{0.2f, 0.17f, 0, B},
       {0.5f, 0.17f, 0, B},
       {0.8f, 0.17f, 0, B},
       {0.2f, 0.5f, 0, R},
       {0.5f, 0.5f, 0, R},
       {0.8f, 0.5f, 0, R},
       {0.2f, 0.83f, 0, G},
       {0.5f, 0.83f, 0, G},
       {0.8f, 0.83f, 0, G}}}},
}};

// The traditional arrangements of the bamboo tiles, ranks 2-9 (the one bamboo is the bird). The eight bamboo
// leans its inner sticks into a V above and a Λ below.
constexpr std::array<Arrangement, 8> kBamboo = {{
    {1, 2, 1, 2, {{{0.5f, 0.26f, 0, G}, {0.5f, 0.74f, 0, B}}}},
    {2, 2, 1, 3, {{{0.5f, 0.26f, 0, B}, {0.27f, 0.74f, 0, G}, {0.73f, 0.74f, 0, G}}}},
    {2, 2, 1, 4, {{{0.27f, 0.26f, 0, B}, {0.73f, 0.26f, 0, G}, {0.27f, 0.74f, 0, G}, {0.73f, 0.74f, 0, B}}}},
    {3,
     2,
     1,
     5,
     {{{0.19f, 0.26f, 0, G},
       {0.81f, 0.26f, 0, B},
       {0.5f, 0.5f, 0, R},
       {0.19f, 0.74f, 0, B},
       {0.81f, 0.74f, 0, G}}}},
    {3,
     2,
     1,
     6,
     {{{0.19f, 0.26f, 0, G},
       {0.5f, 0.26f, 0, G},
       {0.81f, 0.26f, 0, G},
       {0.19f, 0.74f, 0, B},
       {0.5f, 0.74f, 0, B},
       {0.81f, 0.74f, 0, B}}}},
    {3,
     3,
     1,
     7,
     {{{0.5f, 0.17f, 0, R},
       {0.19f, 0.5f, 0, G},
       {0.5f, 0.5f, 0, G},
       {0.81f, 0.5f, 0, G},
       {0.19f, 0.83f, 0, B},
       {0.5f, 0.83f, 0, B},
       {0.81f, 0.83f, 0, B}}}},
    {4,
     2,
     1,
     8,
     {{{0.13f, 0.26f, 0, G},
       {0.38f, 0.26f, -20, B},
       {0.62f, 0.26f, 20, B},
       {0.87f, 0.26f, 0, G},
       {0.13f, 0.74f, 0, G},
       {0.38f, 0.74f, 20, B},
       {0.62f, 0.74f, -20, B},
       {0.87f, 0.74f, 0, G}}}},
    {3,
     3,
     1,
     9,
     {{{0.19f, 0.17f, 0, G},
       {0.5f, 0.17f, 0, R},
       {0.81f, 0.17f, 0, B},
       {0.19f, 0.5f, 0, G},
       {0.5f, 0.5f, 0, R},
       {0.81f, 0.5f, 0, B},
       {0.19f, 0.83f, 0, G},
       {0.5f, 0.83f, 0, R},
       {0.81f, 0.83f, 0, B}}}},
}};

QPointF At(const QRectF& r, qreal x, qreal y) {
  return {r.left() + x * r.width(), r.top() + y * r.height()};
}

// A dot as on the tiles: a coloured coin with a pale ring and a coloured centre.
void PaintDot(QPainter& p, QPointF c, qreal radius, QColor ink) {
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawEllipse(c, radius, radius);
  if (radius < 2.2) return;
  p.setBrush(QColor(kIvoryTop));
  p.drawEllipse(c, radius * 0.64, radius * 0.64);
  p.setBrush(ink);
  p.drawEllipse(c, radius * 0.42, radius * 0.42);
  if (radius < 5) return;
  p.setBrush(QColor(kIvoryTop));
  p.drawEllipse(c, radius * 0.13, radius * 0.13);
}

// The one dot: a large flower-like coin.
void PaintOneDot(QPainter& p, const QRectF& r) {
  const QPointF c = r.center();
  const qreal radius = std::min(r.width(), r.height()) * 0.47;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(kInkGreen));
  p.drawEllipse(c, radius, radius);
  p.setBrush(QColor(kIvoryTop));
  p.drawEllipse(c, radius * 0.8, radius * 0.8);
  for (int i = 0; i < 12; ++i) {
    const qreal a = i * M_PI / 6;
    const QPointF petal = c + QPointF(std::cos(a), std::sin(a)) * radius * 0.66;
    p.setBrush(QColor(i % 2 ? kInkBlue : kInkRed));
    p.drawEllipse(petal, radius * 0.11, radius * 0.11);
  }
  p.setBrush(QColor(kInkRed));
  p.drawEllipse(c, radius * 0.48, radius * 0.48);
  p.setBrush(QColor(kIvoryTop));
  p.drawEllipse(c, radius * 0.3, radius * 0.3);
  p.setBrush(QColor(kInkBlue));
  p.drawEllipse(c, radius * 0.2, radius * 0.2);
}

void PaintDots(QPainter& p, const QRectF& r, int rank) {
  if (rank == 1) return PaintOneDot(p, r);
  const Arrangement& a = kDots[rank - 2];
  const qreal radius = a.size * std::min(r.width() / a.cols, r.height() / a.rows) / 2;
  for (int i = 0; i < a.count; ++i) PaintDot(p, At(r, a.spots[i].x, a.spots[i].y), radius, a.spots[i].ink);
}

// One bamboo stick: a rounded cane with a joint at both ends and in the middle.
void PaintStick(QPainter& p, QPointF c, qreal length, qreal width, qreal angle, QColor ink) {
  p.save();
  p.translate(c);
  p.rotate(angle);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  const qreal half = length / 2;
  p.drawRoundedRect(QRectF(-width / 2, -half, width, length), width * 0.4, width * 0.4);
  p.setBrush(Mix(ink, Qt::white, 0.45));
  p.drawRect(QRectF(-width * 0.12, -half + width * 0.5, width * 0.24, length - width));
  p.setBrush(Mix(ink, Qt::black, 0.35));
  for (qreal y : {-half + width * 0.35, 0.0, half - width * 0.35}) {
    p.drawRoundedRect(QRectF(-width * 0.62, y - width * 0.17, width * 1.24, width * 0.34), 1, 1);
  }
  p.restore();
}

// The one bamboo: the sparrow that sits on it in most sets.
void PaintBird(QPainter& p, const QRectF& r) {
  p.save();
  p.translate(r.topLeft());
  p.scale(r.width(), r.height());
  p.setPen(Qt::NoPen);
  const auto ellipse = [&p](QPointF c, qreal rx, qreal ry, qreal angle, QRgb colour) {
    p.save();
    p.translate(c);
    p.rotate(angle);
    p.setBrush(QColor(colour));
    p.drawEllipse(QPointF(0, 0), rx, ry);
    p.restore();
  };
  ellipse({0.72, 0.76}, 0.09, 0.24, -38, kInkBlue);  // tail feathers
  ellipse({0.8, 0.68}, 0.08, 0.22, -62, kInkGreen);
  ellipse({0.62, 0.8}, 0.08, 0.2, -12, kInkGreen);
  ellipse({0.48, 0.56}, 0.3, 0.2, -18, kInkGreen);  // body
  ellipse({0.34, 0.62}, 0.14, 0.14, 0, kInkRed);    // breast
  ellipse({0.56, 0.5}, 0.18, 0.09, -28, kInkBlue);  // wing
  ellipse({0.33, 0.3}, 0.16, 0.13, 0, kInkGreen);   // head
  ellipse({0.34, 0.14}, 0.05, 0.08, -20, kInkRed);  // crest
  ellipse({0.42, 0.14}, 0.04, 0.07, 25, kInkRed);
  p.setBrush(QColor(0xe08a1e));
  p.drawPolygon(QPolygonF({{0.2, 0.26}, {0.04, 0.33}, {0.21, 0.36}}));  // beak
  ellipse({0.29, 0.27}, 0.045, 0.04, 0, kIvoryTop);
  ellipse({0.285, 0.27}, 0.022, 0.02, 0, kInkBlack);
  p.setPen(QPen(QColor(0x8a4b16), 0.035, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(0.42, 0.74), QPointF(0.38, 0.92));
  p.drawLine(QPointF(0.52, 0.74), QPointF(0.54, 0.92));
  p.drawLine(QPointF(0.3, 0.93), QPointF(0.62, 0.93));
  p.restore();
}

void PaintBamboo(QPainter& p, const QRectF& r, int rank) {
  if (rank == 1) return PaintBird(p, r);
  const Arrangement& a = kBamboo[rank - 2];
  const qreal length = 0.86 * r.height() / a.rows;
  const qreal width = std::min(0.62 * r.width() / a.cols, 0.34 * length);
  for (int i = 0; i < a.count; ++i) {
    const Spot& s = a.spots[i];
    PaintStick(p, At(r, s.x, s.y), length, width, s.angle, s.ink);
  }
}

const QString kNumerals = QStringLiteral("一二三四五六七八九");

// The characters tiles: the numeral in black above 萬 in red.
void PaintCharacters(QPainter& p, const QRectF& r, int rank) {
  const QRectF numeral(r.left(), r.top(), r.width(), r.height() * 0.42);
  const QRectF wan(r.left(), r.top() + r.height() * 0.45, r.width(), r.height() * 0.55);
  DrawText(p, FitText(kNumerals.mid(rank - 1, 1), numeral, 1.7), QColor(kInkBlack), 0.08);
  DrawText(p, FitText(QStringLiteral("萬"), wan, 1.3), QColor(kInkRed), 0.05);
}

// The white dragon: an empty box with a blue frame.
void PaintWhiteDragon(QPainter& p, const QRectF& r) {
  const qreal side = std::min(r.width(), r.height());
  const qreal thick = std::max(1.4, side * 0.1);
  const QRectF outer = r.adjusted(r.width() * 0.12, r.height() * 0.08, -r.width() * 0.12, -r.height() * 0.08);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(kInkBlue), thick, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.drawRect(outer.adjusted(thick / 2, thick / 2, -thick / 2, -thick / 2));
  const qreal gap = thick * 1.6;
  p.setPen(QPen(QColor(kInkBlue), std::max(0.8, thick * 0.4)));
  p.drawRect(outer.adjusted(gap, gap, -gap, -gap));
}

// Honours: the four winds in black, the red 中, the green 發 and the white dragon.
void PaintHonour(QPainter& p, const QRectF& r, int rank) {
  static const std::array<std::pair<const char*, QRgb>, 6> kHonours = {{{"東", kInkBlack},
                                                                        {"南", kInkBlack},
                                                                        {"西", kInkBlack},
                                                                        {"北", kInkBlack},
                                                                        {"中", kInkRed},
                                                                        {"發", kInkGreen}}};
  if (rank == 7) return PaintWhiteDragon(p, r);
  const auto& [word, ink] = kHonours[rank - 1];
  DrawWord(p, QString::fromUtf8(word), r.adjusted(0, r.height() * 0.06, 0, -r.height() * 0.06), QColor(ink),
           0.06);
}

// A tile face by suit index (0 honours, 1 bamboo, 2 characters, 3 dots) and rank.
void PaintFace(QPainter& p, const QRectF& r, int suit, int rank) {
  switch (suit) {
    case 0:
      return PaintHonour(p, r, rank);
    case 1:
      return PaintBamboo(p, r, rank);
    case 2:
      return PaintCharacters(p, r, rank);
    default:
      return PaintDots(p, r, rank);
  }
}

// The face drawn turned by a number of quarter turns clockwise, as the seat that owns the tile sees it.
void PaintTurnedFace(QPainter& p, const QRectF& r, int quarterTurns, int suit, int rank) {
  p.save();
  p.translate(r.center());
  p.rotate(90.0 * quarterTurns);
  const QSizeF upright = quarterTurns % 2 ? r.size().transposed() : r.size();
  PaintFace(p, QRectF(QPointF(-upright.width() / 2, -upright.height() / 2), upright), suit, rank);
  p.restore();
}

QRectF FaceArea(const QRectF& surface) {
  const qreal mx = std::max(2.0, surface.width() * 0.09);
  const qreal my = std::max(2.0, surface.height() * 0.09);
  return surface.adjusted(mx, my, -mx, -my);
}

// ---------------------------------------------------------------------------------------------------------------
// Tile bodies

qreal TileRadius(QSizeF size) {
  return std::min(size.width(), size.height()) * 0.13;
}

void FillSurface(QPainter& p, const QRectF& r, qreal radius, QColor top, QColor bottom) {
  p.setPen(QPen(QColor(kTileLine), 0.8));
  p.setBrush(Vertical(r, top, bottom));
  p.drawRoundedRect(r, radius, radius);
}

// How a lying tile of a seat's set is seen from the own chair: the share of the picture's height taken by the
// tile's near edge, towards the player, and the share of its width taken by the tile's side that faces the
// middle of the table (positive on the right, negative on the left).
struct LyingLook {
  qreal edge;
  qreal side;
};

// The corners' centres of a rounded rectangle and of the same rectangle pushed by `depth` (downwards), as one
// convex outline, clockwise.
QPolygonF CornerHull(const QRectF& r, QPointF depth) {
  const QPointF tl = r.topLeft(), tr = r.topRight(), br = r.bottomRight(), bl = r.bottomLeft();
  if (depth.x() >= 0) return {tl, tr, tr + depth, br + depth, bl + depth, bl};
  return {tl, tr, br, br + depth, bl + depth, tl + depth};
}

// A rounded rectangle swept along `depth`: the body of a lying tile is its upper surface pushed down to the
// table, so its edge and side keep the surface's rounded corners.
QPainterPath Swept(const QRectF& r, qreal radius, QPointF depth) {
  QPainterPath hull;
  hull.addPolygon(CornerHull(r.adjusted(radius, radius, -radius, -radius), depth));
  hull.closeSubpath();
  QPainterPathStroker rounding;
  rounding.setWidth(2 * radius);
  rounding.setJoinStyle(Qt::RoundJoin);
  rounding.setCapStyle(Qt::RoundCap);
  return rounding.createStroke(hull).united(hull);
}

// A tile lying on the table seen from the own chair: its upper surface at the far side of the picture and,
// towards the player (and for a side seat towards the middle), the thickness of the tile showing the two
// layers of a real tile. Face up the ivory face layer lies on the coloured back layer; face down it is the
// other way round. Returns the upper surface.
QRectF PaintLyingTile(QPainter& p, QSizeF size, const LyingLook& look, bool faceUp) {
  const QRectF whole(0.5, 0.5, size.width() - 1, size.height() - 1);
  const qreal edge = std::round(size.height() * look.edge);
  const qreal side = std::round(size.width() * std::abs(look.side));
  const bool sideOnLeft = look.side < 0;
  const QRectF surface = whole.adjusted(sideOnLeft ? side : 0, 0, sideOnLeft ? 0 : -side, -edge);
  const qreal radius = std::min(TileRadius(size), surface.height() / 3);
  const QPointF depth(sideOnLeft ? -side : side, edge);
  p.setPen(QPen(QColor(kTileLine), 0.8));
  p.setBrush(faceUp ? Vertical(whole, QColor(kBack), QColor(kBackDark))
                    : Vertical(whole, QColor(kIvoryEdge), QColor(0xc7b78d)));
  p.drawPath(Swept(surface, radius, depth));
  p.setPen(Qt::NoPen);
  p.setBrush(faceUp ? QColor(kIvoryEdge) : QColor(kBackDark));
  p.drawPath(Swept(surface, radius, depth * (faceUp ? 0.55 : 0.5)));
  if (faceUp) {
    FillSurface(p, surface, radius, QColor(kIvoryTop), QColor(kIvoryBottom));
  } else {
    FillSurface(p, surface, radius, QColor(kBackLight), QColor(kBack));
    const qreal inset = std::min(2.5, surface.height() / 6);
    p.setPen(QPen(Mix(QColor(kBackLight), Qt::white, 0.4), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(surface.adjusted(inset, inset, -inset, -inset), radius * 0.6, radius * 0.6);
  }
  return surface;
}

// A tile standing in the own hand seen from the front: the ivory face, and above it a strip of the coloured
// back where the top of the tile is seen. Returns the face.
QRectF PaintStandingFront(QPainter& p, QSizeF size, QRgb faceTop = kIvoryTop,
                          QRgb faceBottom = kIvoryBottom) {
  const QRectF whole(0.5, 0.5, size.width() - 1, size.height() - 1);
  const qreal radius = TileRadius(size);
  const qreal cap = std::round(size.height() * 0.1);
  FillSurface(p, whole, radius, QColor(kBackLight), QColor(kBackDark));
  const QRectF face = whole.adjusted(0, cap, 0, 0);
  FillSurface(p, face, radius, QColor(faceTop), QColor(faceBottom));
  p.setPen(QPen(QColor(255, 255, 255, 170), 1));
  p.drawLine(face.topLeft() + QPointF(radius, 1.2), face.topRight() + QPointF(-radius, 1.2));
  return face;
}

// The back of a standing tile seen from behind (own and opposite seat): the coloured back, and above it the
// top of the tile with its ivory face layer at the far side.
void PaintBackFromBehind(QPainter& p, QSizeF size) {
  const QRectF whole(0.5, 0.5, size.width() - 1, size.height() - 1);
  const qreal radius = TileRadius(size);
  const qreal top = std::round(size.height() * 0.17);
  FillSurface(p, whole, radius, QColor(kIvoryTop), QColor(kIvoryEdge));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(kBackLight));
  p.drawRoundedRect(whole.adjusted(0, top * 0.45, 0, 0), radius, radius);
  FillSurface(p, whole.adjusted(0, top, 0, 0), radius, QColor(kBack), QColor(kBackDark));
  p.setPen(QPen(Mix(QColor(kBackLight), Qt::white, 0.3), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(whole.adjusted(3, top + 3, -3, -3), radius * 0.6, radius * 0.6);
}

// A standing tile of a side seat, seen end-on: the ivory face layer toward its owner, the coloured back layer
// toward the table, the top of the tile lighter than its near end. Only the top shows where the hand
// overlaps.
void PaintBackFromSide(QPainter& p, QSizeF size, bool ownerOnLeft) {
  const QRectF whole(0.5, 0.5, size.width() - 1, size.height() - 1);
  const qreal radius = TileRadius(size);
  const qreal split = whole.width() * 0.56;
  const qreal top = whole.height() * 0.27;
  FillSurface(p, whole, radius, QColor(kBack), QColor(kBackDark));
  const QRectF ivory = ownerOnLeft ? QRectF(whole.left(), whole.top(), split, whole.height())
                                   : QRectF(whole.right() - split, whole.top(), split, whole.height());
  FillSurface(p, ivory, radius, QColor(kIvoryBottom), QColor(kIvoryEdge));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 90));
  p.drawRoundedRect(QRectF(whole.left(), whole.top(), whole.width(), top), radius, radius);
  p.setPen(QPen(QColor(kTileLine), 0.8));
  p.drawLine(QPointF(whole.left() + 1, top), QPointF(whole.right() - 1, top));
}

struct TileSet {
  QSize size;
  int quarterTurns;
  QSizeF standingBack;  // the shape the set's standing back is shown at
  LyingLook lying;
};

// Set 0-3: exposed and discarded tiles of table positions 0-3, each turned to face its owner; set 4: the own
// hand.
//
// The lying tiles of the table overlap, and only the upper surface of each may stay in view, so each set's
// surface is as deep as the part its neighbours leave uncovered:
// - own pen: rows of 36x50 tiles; each new row lies 32 pixels further from the player and under the row
//   before, which covers its nearest 18 pixels. Kongs stack their fourth tile 18 pixels up as well.
// - top pen: rows of 30x36 tiles; each new row lies 22 pixels nearer the player and over the row before,
//   covering its nearest 14 pixels.
// - side pens: columns of 48x35 tiles stepping 18 pixels, the tile nearer the player over the one behind it,
//   covering its nearest 17 pixels. The columns slant 5 pixels per tile and lie 5 pixels over each other on
//   the side that faces the middle of the table: the left seat's tiles show their right side, the right
//   seat's their left side. The side is an eighth of the width, so that it still takes those 5 pixels on the
//   small table (tiles 38 wide). The side melds step the same way; the side walls step 15 pixels and 4 aside,
//   so a wall tile there shows all but the nearest rows of its back.
// The shares are rounded to whole pixels with the sizes, so the surface meets the next tile on either table.
constexpr std::array<TileSet, 5> kTileSets = {{
    {{50, 58}, 0, {48, 78}, {18.0 / 50, 0}},
    {{59, 46}, 1, {35, 66}, {17.0 / 35, 0.125}},
    {{34, 37}, 2, {36, 50}, {14.0 / 36, 0}},
    {{59, 46}, 3, {35, 66}, {17.0 / 35, -0.125}},
    {{50, 77}, 0, {50, 77}, {0.2, 0}},  // only its face-down tile lies, in no pen
}};
constexpr int kFirstTile = 201;

void PaintTile(QPainter& p, QSizeF size, int id) {
  const int set = (id - kFirstTile) / 36;
  const int index = (id - kFirstTile) % 36;
  if (index == 7) {
    const QSizeF design = kTileSets[set].standingBack;
    FitDesign(p, size, design);
    if (set == 1 || set == 3) return PaintBackFromSide(p, design, set == 1);
    return PaintBackFromBehind(p, design);
  }
  const LyingLook& lying = kTileSets[set].lying;
  if (index == 8) {
    PaintLyingTile(p, size, lying, false);
    return;
  }
  const int suit = index / 9;
  const int rank = index % 9 + 1;
  if (set == 4) return PaintFace(p, FaceArea(PaintStandingFront(p, size)), suit, rank);
  PaintTurnedFace(p, FaceArea(PaintLyingTile(p, size, lying, true)), kTileSets[set].quarterTurns, suit, rank);
}

// 445: a tile showing the four winds; 446: a tile showing the three dragons (the opening sets of a hand).
void PaintSetTile(QPainter& p, QSizeF size, int id) {
  const QRectF face = FaceArea(PaintStandingFront(p, size));
  if (id == 445) {
    const QSizeF quarter(face.width() / 2, face.height() / 2);
    for (int i = 0; i < 4; ++i) {
      const QPointF corner(face.left() + (i % 2) * quarter.width(), face.top() + (i / 2) * quarter.height());
      PaintHonour(p, QRectF(corner, quarter).adjusted(0.5, 0.5, -0.5, -0.5), i + 1);
    }
    return;
  }
  const qreal third = face.height() / 3;
  for (int i = 0; i < 3; ++i) {
    PaintHonour(p, QRectF(face.left(), face.top() + i * third, face.width(), third), i + 5);
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Buttons

struct ButtonStyle {
  QRgb top, bottom, border, text, rim;
};

constexpr ButtonStyle kWarm{0xf3b650, 0xb4581a, 0x6b2e0b, 0xffffff, 0x5a2408};
constexpr ButtonStyle kWarmHot{0xfff3a6, 0xf6a623, 0x8c4a00, 0x8b1a00, 0xfff6cc};
constexpr ButtonStyle kWarmPressed{0xa24c17, 0xdc8a3c, 0x5a2408, 0xffe9c0, 0x4a1a04};
constexpr ButtonStyle kGrey{0xe0e0e0, 0x8a8a8a, 0x454545, 0xffffff, 0x333333};
constexpr ButtonStyle kGreen{0x86dc86, 0x2c8a39, 0x1a4f1f, 0xffffff, 0x13401a};
constexpr ButtonStyle kGreenHot{0xd8ffc8, 0x5cc45c, 0x1f6a26, 0x0f4a16, 0xffffff};
constexpr ButtonStyle kBlue{0x94c8f2, 0x2e6db3, 0x163d6c, 0xffffff, 0x102c50};
constexpr ButtonStyle kBlueHot{0xdaf0ff, 0x66aaea, 0x1f4f88, 0x0b2a55, 0xffffff};
constexpr ButtonStyle kRed{0xf48272, 0xb1231a, 0x5e0f0a, 0xffffff, 0x4a0905};
constexpr ButtonStyle kRedHot{0xffd08f, 0xf2582c, 0x7a1a00, 0xffffff, 0x6a1000};

struct Button {
  const char* word;
  const ButtonStyle* style;
};

// A glossy rounded button with its word; `radius` as a share of the height.
void PaintButton(QPainter& p, QSizeF size, const Button& b, qreal radius = 0.32) {
  const ButtonStyle& s = *b.style;
  const QRectF r(0.5, 0.5, size.width() - 1, size.height() - 1);
  const qreal round = r.height() * radius;
  p.setPen(QPen(QColor(s.border), 1));
  p.setBrush(Vertical(r, QColor(s.top), QColor(s.bottom)));
  p.drawRoundedRect(r, round, round);
  p.setPen(Qt::NoPen);
  p.setBrush(Vertical(r, QColor(255, 255, 255, 120), QColor(255, 255, 255, 10)));
  p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -r.height() * 0.5), round * 0.8, round * 0.8);
  const qreal mx = std::max(2.0, r.width() * 0.1);
  const bool twoLines = std::strchr(b.word, '\n') != nullptr;
  const qreal my = std::max(1.0, r.height() * (twoLines ? 0.08 : 0.17));
  const Text text = FitText(QString::fromUtf8(b.word), r.adjusted(mx, my, -mx, -my));
  DrawText(p, text, QColor(s.text), 0.04, QColor(s.rim), 0.07);
}

const std::array<const char*, 10> kMainWords = {"发送", "聊天", "开始", "继续", "设置",
                                                "隐藏", "战绩", "历史", "规则", "退出"};

// 101-120: the main buttons, normal then highlighted; 381-398: the small ones for the small table (103-120);
// 450/451: the item store.
void PaintMainButton(QPainter& p, QSizeF size, int id) {
  const int pairIndex = id >= 450 ? 0 : (id >= 381 ? id - 381 + 2 : id - 101);
  const bool hot = id >= 450 ? id == 451 : pairIndex % 2 == 1;
  const char* word = id >= 450 ? "仓库" : kMainWords[pairIndex / 2];
  PaintButton(p, size, {word, hot ? &kWarmHot : &kWarm});
}

// 130-137: the buttons of the dialogs.
void PaintDialogButton(QPainter& p, QSizeF size, int id) {
  static const std::array<Button, 8> kButtons = {{{"确定", &kGreen},
                                                  {"确定", &kGreenHot},
                                                  {"取消", &kWarm},
                                                  {"取消", &kWarmHot},
                                                  {"关闭", &kGrey},
                                                  {"开启", &kGreen},
                                                  {"普通话", &kBlue},
                                                  {"方言", &kBlue}}};
  PaintButton(p, size, kButtons[id - 130]);
}

// 156-158: report an error, normal, highlighted and pressed.
void PaintReportButton(QPainter& p, QSizeF size, int id) {
  static const std::array<const ButtonStyle*, 3> kLooks = {&kGrey, &kBlueHot, &kWarmPressed};
  PaintButton(p, size, {"报告错误", kLooks[id - 156]});
}

// 430-437: the dealer-challenge options, plain then highlighted; 452-455: the drawn-hand kong vote.
void PaintOptionButton(QPainter& p, QSizeF size, int id) {
  static const std::array<Button, 12> kButtons = {{{"拉庄", &kRed},
                                                   {"再拉\n一下", &kRed},
                                                   {"庄踹", &kRed},
                                                   {"过", &kBlue},
                                                   {"拉庄", &kRedHot},
                                                   {"再拉\n一下", &kRedHot},
                                                   {"庄踹", &kRedHot},
                                                   {"过", &kBlueHot},
                                                   {"黄庄\n黄杠", &kWarm},
                                                   {"黄庄\n黄杠", &kWarmHot},
                                                   {"黄庄\n不黄杠", &kWarm},
                                                   {"黄庄\n不黄杠", &kWarmHot}}};
  PaintButton(p, size, kButtons[id >= 452 ? id - 452 + 8 : id - 430], 0.25);
}

// 500-503: the quick-phrase tabs, normal and highlighted; rounded at the top only, like a tab.
void PaintPhraseTab(QPainter& p, QSizeF size, int id) {
  const bool hot = (id - 500) % 2 == 1;
  const ButtonStyle& s = hot ? kWarmHot : kBlue;
  const QRectF r(0.5, 0.5, size.width() - 1, size.height() - 1);
  QPainterPath tab;
  tab.addRoundedRect(r, 4, 4);
  tab.addRect(r.adjusted(0, r.height() / 2, 0, 0));
  tab.setFillRule(Qt::WindingFill);
  p.setPen(QPen(QColor(s.border), 1));
  p.setBrush(Vertical(r, QColor(s.top), QColor(s.bottom)));
  p.drawPath(tab.simplified());
  const Text text = FitText(QString::fromUtf8(id < 502 ? "短语1" : "短语2"), r.adjusted(4, 1, -4, -1));
  DrawText(p, text, QColor(s.text), 0.03);
}

struct PlaqueLook {
  QRgb top, bottom, border, text, rim;
  bool glow;
};

// The plain, gold and glowing looks of the claim buttons.
constexpr std::array<PlaqueLook, 3> kPlaqueLooks = {{
    {0xfdf7e6, 0xe6d8b0, 0x8a6d3b, 0xa8161c, 0xfdf7e6, false},
    {0xfff1a0, 0xe0a010, 0x7a4c00, 0xa0001a, 0xfff6d0, false},
    {0xfffbe2, 0xffcf3a, 0xff8c00, 0xd50000, 0xffffff, true},
}};

// A claim button shaped like a large tile-sized plaque with its word.
void PaintPlaque(QPainter& p, QSizeF size, const QString& word, const PlaqueLook& look) {
  QRectF r(0.5, 0.5, size.width() - 1, size.height() - 1);
  if (look.glow) {
    QRadialGradient halo(r.center(), std::max(r.width(), r.height()) * 0.62);
    halo.setColorAt(0.55, QColor(255, 200, 40, 230));
    halo.setColorAt(1, QColor(255, 160, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawRoundedRect(r, 10, 10);
    r.adjust(2.5, 2.5, -2.5, -2.5);
  }
  p.setPen(QPen(QColor(look.border), 1.6));
  p.setBrush(Vertical(r, QColor(look.top), QColor(look.bottom)));
  p.drawRoundedRect(r, 7, 7);
  p.setPen(QPen(QColor(look.border), 0.8));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(r.adjusted(3, 3, -3, -3), 5, 5);
  const Text text = FitText(word, r.adjusted(5, 7, -5, -7));
  DrawText(p, text, QColor(look.text), 0.06, QColor(look.rim), 0.06);
}

// 141-155: chow, pung, kong, win and pass, three looks each.
void PaintClaimButton(QPainter& p, QSizeF size, int id) {
  static const QString kClaims = QStringLiteral("吃碰杠胡过");
  const int index = id - 141;
  PaintPlaque(p, size, kClaims.mid(index / 3, 1), kPlaqueLooks[index % 3]);
}

// 504/505: the declarations 上台 (stage) and 独暴 (lone blast), the word stacked like the claim buttons.
void PaintDeclareButton(QPainter& p, QSizeF size, int id) {
  PaintPlaque(p, size, QString::fromUtf8(id == 504 ? "上\n台" : "独\n暴"), kPlaqueLooks[1]);
}

// ---------------------------------------------------------------------------------------------------------------
// Dice

// Draws the pips of `value` in the square [-1, 1]² of the current transform. One and four are red, as on
// Chinese dice.
void PaintPips(QPainter& p, int value) {
  static const std::array<std::vector<QPointF>, 6> kPips = {{
      {{0, 0}},
      {{-0.55, -0.55}, {0.55, 0.55}},
      {{-0.55, -0.55}, {0, 0}, {0.55, 0.55}},
      {{-0.55, -0.55}, {0.55, -0.55}, {-0.55, 0.55}, {0.55, 0.55}},
      {{-0.55, -0.55}, {0.55, -0.55}, {0, 0}, {-0.55, 0.55}, {0.55, 0.55}},
      {{-0.55, -0.6}, {-0.55, 0}, {-0.55, 0.6}, {0.55, -0.6}, {0.55, 0}, {0.55, 0.6}},
  }};
  const bool red = value == 1 || value == 4;
  const qreal radius = value == 1 ? 0.4 : 0.21;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(red ? 0xc8102e : 0x1a1a1a));
  for (const QPointF& pip : kPips[value - 1]) p.drawEllipse(pip, radius, radius);
}

// 161-166 and the small 600-605: a die seen from above; the big ones show a strip of their near side.
void PaintDie(QPainter& p, QSizeF size, int id) {
  const int value = (id >= 600 ? id - 600 : id - 161) + 1;
  const qreal side = size.width();
  const QRectF whole(0.5, 0.5, side - 1, size.height() - 1);
  const qreal radius = side * 0.2;
  p.setPen(QPen(QColor(0x6b6358), 1));
  p.setBrush(Vertical(whole, QColor(0xd8d2c4), QColor(0x9c968a)));
  p.drawRoundedRect(whole, radius, radius);
  const QRectF face(0.5, 0.5, side - 1, side - 1);
  QRadialGradient shine(face.center() - QPointF(side * 0.15, side * 0.15), side * 0.8);
  shine.setColorAt(0, Qt::white);
  shine.setColorAt(1, QColor(0xe4e0d6));
  p.setBrush(shine);
  p.drawRoundedRect(face, radius, radius);
  p.save();
  p.translate(face.center());
  p.scale(side * 0.36, side * 0.36);
  PaintPips(p, value);
  p.restore();
}

struct Vec3 {
  double x, y, z;
};

Vec3 Rotate(const Vec3& v, double a, double b, double c) {
  const Vec3 rx{v.x, v.y * std::cos(a) - v.z * std::sin(a), v.y * std::sin(a) + v.z * std::cos(a)};
  const Vec3 ry{rx.x * std::cos(b) + rx.z * std::sin(b), rx.y, -rx.x * std::sin(b) + rx.z * std::cos(b)};
  return {ry.x * std::cos(c) - ry.y * std::sin(c), ry.x * std::sin(c) + ry.y * std::cos(c), ry.z};
}

// 167-176: the die tumbling through the air, a cube turned a little further in each picture.
void PaintTumblingDie(QPainter& p, QSizeF size, int id) {
  struct Side {
    Vec3 normal, u, v;
    int value;
  };
  static const std::array<Side, 6> kSides = {{
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 1},
      {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, 6},
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, 3},
      {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 4},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}, 5},
      {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, 2},
  }};
  const int frame = id - 167;
  const double a = 0.45 + frame * 0.63, b = 0.8 + frame * 0.91, c = frame * 0.37;
  const double half = std::min(size.width(), size.height()) * 0.29;
  const QPointF centre(size.width() / 2, size.height() / 2);
  for (const Side& side : kSides) {
    const Vec3 n = Rotate(side.normal, a, b, c);
    if (n.z <= 0.02) continue;
    const Vec3 u = Rotate(side.u, a, b, c);
    const Vec3 v = Rotate(side.v, a, b, c);
    const QTransform face(u.x * half, u.y * half, v.x * half, v.y * half, centre.x() + n.x * half,
                          centre.y() + n.y * half);
    p.save();
    p.setTransform(face, true);
    p.setPen(QPen(QColor(0x5a5246), 1.6 / half, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Mix(QColor(0xaaa498), Qt::white, n.z));
    p.drawRoundedRect(QRectF(-1, -1, 2, 2), 0.25, 0.25);
    p.scale(0.78, 0.78);
    PaintPips(p, side.value);
    p.restore();
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Emblems and compass

// 123: the wild-tile emblem (混); 124/125: a player demoted or promoted.
void PaintEmblem(QPainter& p, QSizeF size, int id) {
  const QRectF r(1, 1, size.width() - 2, size.height() - 2);
  if (id == 123) {
    QRadialGradient rim(r.center(), r.width() / 2);
    rim.setColorAt(0.8, QColor(0xffe27a));
    rim.setColorAt(1, QColor(0xa06a10));
    p.setPen(QPen(QColor(0x6a4300), 1));
    p.setBrush(rim);
    p.drawEllipse(r);
    const QRectF disc = r.adjusted(7, 7, -7, -7);
    p.setBrush(Vertical(disc, QColor(0xe0342a), QColor(0x8e0f0c)));
    p.drawEllipse(disc);
    DrawText(p, FitText(QStringLiteral("混"), disc.adjusted(9, 9, -9, -9)), QColor(0xffe27a), 0.05,
             QColor(0x5a0805), 0.05);
    return;
  }
  const bool up = id == 125;
  p.setPen(QPen(QColor(up ? 0x8a5a00 : 0x33455a), 1.5));
  p.setBrush(Vertical(r, QColor(up ? 0xfff0a0 : 0xdbe6f0), QColor(up ? 0xf0a818 : 0x7f95ab)));
  p.drawRoundedRect(r, 14, 14);
  const qreal cx = r.center().x();
  const qreal top = r.top() + 8, bottom = r.top() + r.height() * 0.6;
  const QPolygonF arrow = up ? QPolygonF({{cx, top},
                                          {cx + 20, top + 20},
                                          {cx + 8, top + 20},
                                          {cx + 8, bottom},
                                          {cx - 8, bottom},
                                          {cx - 8, top + 20},
                                          {cx - 20, top + 20}})
                             : QPolygonF({{cx, bottom},
                                          {cx + 20, bottom - 20},
                                          {cx + 8, bottom - 20},
                                          {cx + 8, top},
                                          {cx - 8, top},
                                          {cx - 8, bottom - 20},
                                          {cx - 20, bottom - 20}});
  p.setPen(QPen(QColor(0x222222), 1));
  p.setBrush(QColor(up ? 0x2e9e3e : 0xd23a2a));
  p.drawPolygon(arrow);
  const QRectF words(r.left() + 6, r.top() + r.height() * 0.66, r.width() - 12, r.height() * 0.28);
  DrawText(p, FitText(QString::fromUtf8(up ? "用户升级" : "用户降级"), words), QColor(0x3a1a00), 0.04);
}

// 126-129: the compass for own wind east, south, west, north. The own wind sits at the bottom (where the
// player sits) and is marked red; the next wind in turn order is at the right, the opposite one at the top.
void PaintCompass(QPainter& p, QSizeF size, int id) {
  static const QString kWinds = QStringLiteral("東南西北");
  FitDesign(p, size, {77, 77});
  const QPointF c(38.5, 38.5);
  QRadialGradient ring(c, 38);
  ring.setColorAt(0.6, QColor(0xf6d47a));
  ring.setColorAt(0.88, QColor(0xd9a441));
  ring.setColorAt(1, QColor(0x6b4310));
  p.setPen(QPen(QColor(0x4a2e08), 1));
  p.setBrush(ring);
  p.drawEllipse(c, 37.5, 37.5);
  p.setBrush(QColor(0xfbf3dc));
  p.drawEllipse(c, 22, 22);
  for (int k = 0; k < 8; ++k) {
    const bool major = k % 2 == 0;
    const qreal length = major ? 20 : 11;
    p.save();
    p.translate(c);
    p.rotate(45.0 * k);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(major ? 0xb3261e : 0x7a7a7a));
    p.drawPolygon(QPolygonF({{0, -length}, {5, 0}, {0, 0}}));
    p.setBrush(QColor(major ? 0x6e120d : 0x4a4a4a));
    p.drawPolygon(QPolygonF({{0, -length}, {-5, 0}, {0, 0}}));
    p.restore();
  }
  const int own = id - 126;
  const std::array<QPointF, 4> places = {{{38.5, 68.5}, {68.5, 38.5}, {38.5, 8.5}, {8.5, 38.5}}};
  for (int k = 0; k < 4; ++k) {
    const QRectF box(places[k] - QPointF(7.5, 7.5), QSizeF(15, 15));
    DrawText(p, FitText(kWinds.mid((own + k) % 4, 1), box), QColor(k == 0 ? kInkRed : 0x1c1208), 0.07,
             QColor(0xfff6d8), 0.08);
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Avatars

enum class Hair { kShort, kLong, kBun, kSpiky, kBald, kPonytail, kBob, kPigtails, kCurly, kParted };
enum class Extra {
  kNone,
  kGlasses,
  kCap,
  kBow,
  kEarrings,
  kMoustache,
  kBeard,
  kHeadband,
  kFlower,
  kShades,
  kStrawHat,
  kBeanie
};

struct AvatarLook {
  QRgb background, skin, hairColour;
  Hair hair;
  Extra extra;
  QRgb shirt, extraColour;
  bool blush;
};

// Twenty players, each with its own colours, hair and one thing to wear, so that they tell apart even small.
constexpr std::array<AvatarLook, 20> kAvatars = {{
    {0x9fd0f0, 0xf6d5b8, 0x1a1a1a, Hair::kShort, Extra::kNone, 0x2f6db3, 0, false},
    {0xf6b8cf, 0xf8dcc4, 0x1a1a1a, Hair::kLong, Extra::kBow, 0xe0407a, 0xe0203a, true},
    {0xb8e6a8, 0xdcae84, 0x6b3f1d, Hair::kSpiky, Extra::kGlasses, 0x2e8b3a, 0x222222, false},
    {0xd4c4f0, 0xf6d5b8, 0x1a1a1a, Hair::kBun, Extra::kFlower, 0x7a3fb0, 0xf06aa0, true},
    {0x8fb4e0, 0xf0ccaa, 0xb8b8b8, Hair::kBald, Extra::kBeard, 0x8a5a2a, 0xd0d0d0, false},
    {0xa8e0f0, 0xf8dcc4, 0x7a4a22, Hair::kPonytail, Extra::kEarrings, 0x1f9a8a, 0xf0c020, true},
    {0xffc890, 0xdcae84, 0x1a1a1a, Hair::kShort, Extra::kCap, 0xf4f4f4, 0xd0302a, false},
    {0xb8f0d8, 0xf8dcc4, 0xa8441a, Hair::kBob, Extra::kHeadband, 0xf0c830, 0x2a70d0, true},
    {0xb0b0b8, 0x9a6a48, 0x141414, Hair::kCurly, Extra::kShades, 0x282828, 0x111111, false},
    {0xffd8c0, 0xf8dcc4, 0x1a1a1a, Hair::kPigtails, Extra::kNone, 0xd8302a, 0xd8302a, true},
    {0x80c8c8, 0xf6d5b8, 0xe8c050, Hair::kParted, Extra::kGlasses, 0x1c2c5a, 0x5a3a10, false},
    {0xfff0a0, 0xf0ccaa, 0xeeeeee, Hair::kBun, Extra::kEarrings, 0x8a1c3a, 0x60b0f0, true},
    {0xf0a8b0, 0xdcae84, 0x2a1a10, Hair::kLong, Extra::kFlower, 0xf08020, 0xffffff, true},
    {0xc8e4ff, 0xf6d5b8, 0x1a1a1a, Hair::kSpiky, Extra::kHeadband, 0xffffff, 0xd0202a, false},
    {0xc8d890, 0xe8bc94, 0x6a6a6a, Hair::kShort, Extra::kStrawHat, 0xd8c8a0, 0xe8c870, false},
    {0xfff4dc, 0x7a4a2e, 0x2a1a10, Hair::kBald, Extra::kMoustache, 0x3a8a3a, 0x2a1a10, false},
    {0xe0c8f0, 0xf8dcc4, 0xf080b0, Hair::kPonytail, Extra::kBow, 0xc8a0e8, 0x8a2ad0, true},
    {0x8fa8d8, 0xf6d5b8, 0x1a1a1a, Hair::kParted, Extra::kMoustache, 0x707070, 0x1a1a1a, false},
    {0xff9c8a, 0xf0ccaa, 0x7a4a22, Hair::kCurly, Extra::kBeanie, 0x6a4020, 0x2a50b0, false},
    {0xd0f090, 0xdcae84, 0x1a1a1a, Hair::kBob, Extra::kShades, 0x6a2a9a, 0x111111, true},
}};

void Ellipse(QPainter& p, QPointF c, qreal rx, qreal ry, QColor fill) {
  p.setBrush(fill);
  p.drawEllipse(c, rx, ry);
}

// Hair behind the head: long hair, the bob, a ponytail, pigtails, a bun, curls.
void PaintHairBehind(QPainter& p, const AvatarLook& a) {
  const QColor hair(a.hairColour);
  p.setPen(Qt::NoPen);
  p.setBrush(hair);
  switch (a.hair) {
    case Hair::kLong:
      p.drawRoundedRect(QRectF(19, 18, 47, 56), 14, 14);
      break;
    case Hair::kBob:
      p.drawRoundedRect(QRectF(19, 17, 47, 40), 14, 14);
      break;
    case Hair::kPonytail:
      Ellipse(p, {67, 42}, 7, 17, hair);
      break;
    case Hair::kPigtails:
      Ellipse(p, {17, 34}, 8, 9, hair);
      Ellipse(p, {68, 34}, 8, 9, hair);
      break;
    case Hair::kBun:
      Ellipse(p, {42.5, 13}, 10, 8, hair);
      break;
    case Hair::kCurly:
      for (int i = 0; i < 9; ++i) {
        const qreal angle = M_PI * (0.95 + i * 0.14);
        Ellipse(p, {42.5 + 23 * std::cos(angle), 38 + 22 * std::sin(angle)}, 8, 8, hair);
      }
      break;
    default:
      break;
  }
}

// Hair over the forehead, by style.
void PaintHairFront(QPainter& p, const AvatarLook& a) {
  QPainterPath cap;
  cap.moveTo(23, 40);
  cap.cubicTo(20, 10, 65, 10, 62, 40);
  switch (a.hair) {
    case Hair::kBald:
      p.setBrush(QColor(a.hairColour));
      p.drawEllipse(QPointF(24.5, 36), 3, 6);
      p.drawEllipse(QPointF(60.5, 36), 3, 6);
      return;
    case Hair::kSpiky:
      cap = QPainterPath();
      cap.moveTo(23, 38);
      for (int i = 0; i <= 6; ++i) cap.lineTo(22 + i * 7, i % 2 ? 8 : 24);
      cap.lineTo(62, 38);
      cap.cubicTo(55, 26, 35, 26, 23, 38);
      break;
    case Hair::kParted:
      cap.cubicTo(55, 22, 40, 24, 36, 20);
      cap.cubicTo(34, 28, 28, 30, 23, 40);
      break;
    case Hair::kCurly:
      cap.cubicTo(56, 28, 30, 28, 23, 40);
      break;
    default:
      cap.cubicTo(54, 30, 32, 26, 23, 40);
      break;
  }
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(a.hairColour));
  p.drawPath(cap);
}

void PaintFaceFeatures(QPainter& p, const AvatarLook& a) {
  p.setPen(QPen(Mix(QColor(a.hairColour), Qt::black, 0.3), 1.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(31, 35), QPointF(38, 34));
  p.drawLine(QPointF(47, 34), QPointF(54, 35));
  p.setPen(Qt::NoPen);
  for (qreal x : {35.0, 50.0}) {
    Ellipse(p, {x, 41}, 3.4, 2.8, Qt::white);
    Ellipse(p, {x, 41.3}, 2, 2, QColor(0x2a1a10));
    Ellipse(p, {x + 0.7, 40.5}, 0.7, 0.7, Qt::white);
  }
  if (a.blush) {
    Ellipse(p, {30, 49}, 4, 2.5, QColor(255, 110, 120, 90));
    Ellipse(p, {55, 49}, 4, 2.5, QColor(255, 110, 120, 90));
  }
  p.setPen(QPen(Mix(QColor(a.skin), Qt::black, 0.35), 1.2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(42.5, 44), QPointF(41.5, 48));
  p.setPen(QPen(QColor(0xa03028), 1.6, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(37, 47, 11, 7), 200 * 16, 140 * 16);
}

// Glasses and sunglasses.
void PaintEyewear(QPainter& p, Extra extra, const QColor& colour) {
  p.setPen(Qt::NoPen);
  switch (extra) {
    case Extra::kGlasses:
      p.setPen(QPen(colour, 1.6));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QPointF(35, 41), 5.5, 5);
      p.drawEllipse(QPointF(50, 41), 5.5, 5);
      p.drawLine(QPointF(40.5, 41), QPointF(44.5, 41));
      break;
    case Extra::kShades:
      p.setBrush(colour);
      p.drawRoundedRect(QRectF(28, 37, 13, 8), 3, 3);
      p.drawRoundedRect(QRectF(44, 37, 13, 8), 3, 3);
      p.setPen(QPen(colour, 1.6));
      p.drawLine(QPointF(40, 39), QPointF(45, 39));
      break;
    default:
      break;
  }
}

// Hats and bands on the head.
void PaintHeadwear(QPainter& p, Extra extra, const QColor& colour) {
  p.setPen(Qt::NoPen);
  switch (extra) {
    case Extra::kCap:
      p.setBrush(colour);
      p.drawChord(QRectF(21, 10, 43, 34), 0, 180 * 16);
      p.drawRoundedRect(QRectF(18, 25, 34, 5), 2.5, 2.5);
      break;
    case Extra::kStrawHat:
      Ellipse(p, {42.5, 25}, 36, 7, colour);
      p.drawChord(QRectF(25, 4, 35, 36), 0, 180 * 16);
      p.setBrush(QColor(0xc0302a));
      p.drawRect(QRectF(25.5, 18, 34, 4));
      break;
    case Extra::kBeanie:
      p.setBrush(colour);
      p.drawChord(QRectF(21, 9, 43, 36), 0, 180 * 16);
      p.setBrush(colour.lighter(130));
      p.drawRoundedRect(QRectF(20, 24, 45, 7), 3, 3);
      Ellipse(p, {42.5, 9}, 4.5, 4.5, Qt::white);
      break;
    case Extra::kHeadband:
      p.setBrush(colour);
      p.drawRect(QRectF(21.5, 26, 42, 5));
      p.drawPolygon(QPolygonF({{63, 28}, {72, 22}, {70, 34}}));
      break;
    default:
      break;
  }
}

// A bow or a flower in the hair, earrings, a moustache or a beard.
void PaintOrnaments(QPainter& p, Extra extra, const QColor& colour) {
  p.setPen(Qt::NoPen);
  switch (extra) {
    case Extra::kBow:
      p.setBrush(colour);
      p.drawPolygon(QPolygonF({{58, 19}, {49, 12}, {50, 26}}));
      p.drawPolygon(QPolygonF({{58, 19}, {67, 12}, {66, 26}}));
      Ellipse(p, {58, 19}, 3, 3, colour.darker(130));
      break;
    case Extra::kFlower:
      for (int i = 0; i < 5; ++i) {
        const qreal angle = i * 2 * M_PI / 5;
        Ellipse(p, {60 + 4.2 * std::cos(angle), 21 + 4.2 * std::sin(angle)}, 3.2, 3.2, colour);
      }
      Ellipse(p, {60, 21}, 2.4, 2.4, QColor(0xf8d030));
      break;
    case Extra::kEarrings:
      Ellipse(p, {22.5, 51}, 2.4, 2.4, colour);
      Ellipse(p, {62.5, 51}, 2.4, 2.4, colour);
      break;
    case Extra::kMoustache:
      p.setBrush(colour);
      p.drawChord(QRectF(33, 46, 10, 6), 0, 180 * 16);
      p.drawChord(QRectF(42, 46, 10, 6), 0, 180 * 16);
      break;
    case Extra::kBeard: {
      QPainterPath beard;
      beard.moveTo(24, 44);
      beard.cubicTo(24, 72, 61, 72, 61, 44);
      beard.cubicTo(56, 56, 29, 56, 24, 44);
      p.setBrush(colour);
      p.drawPath(beard);
      p.drawChord(QRectF(34, 45, 17, 6), 0, 180 * 16);
      break;
    }
    default:
      break;
  }
}

// Things worn on the head and face; drawn last so that they sit on top.
void PaintExtra(QPainter& p, const AvatarLook& a) {
  const QColor colour(a.extraColour);
  PaintEyewear(p, a.extra, colour);
  PaintHeadwear(p, a.extra, colour);
  PaintOrnaments(p, a.extra, colour);
}

// 191-200, 401-410: twenty avatars.
void PaintAvatar(QPainter& p, QSizeF size, int id) {
  const AvatarLook& a = kAvatars[id >= 401 ? id - 401 + 10 : id - 191];
  FitDesign(p, size, {85, 90});
  const QRectF frame(0.5, 0.5, 84, 89);
  p.setPen(QPen(Mix(QColor(a.background), Qt::black, 0.4), 1));
  p.setBrush(Vertical(frame, Mix(QColor(a.background), Qt::white, 0.5), QColor(a.background)));
  p.drawRoundedRect(frame, 9, 9);
  p.save();
  p.setClipRect(frame.adjusted(1, 1, -1, -1));
  PaintHairBehind(p, a);
  QPainterPath shirt;
  shirt.moveTo(4, 92);
  shirt.cubicTo(6, 74, 20, 68, 33, 66);
  shirt.lineTo(52, 66);
  shirt.cubicTo(65, 68, 79, 74, 81, 92);
  p.setPen(QPen(Mix(QColor(a.shirt), Qt::black, 0.35), 1));
  p.setBrush(QColor(a.shirt));
  p.drawPath(shirt);
  const QColor skin(a.skin);
  const QColor shade = Mix(skin, Qt::black, 0.18);
  p.setPen(Qt::NoPen);
  p.setBrush(shade);
  p.drawPolygon(QPolygonF({{35, 54}, {50, 54}, {50, 66}, {42.5, 75}, {35, 66}}));
  p.setPen(QPen(shade, 0.8));
  Ellipse(p, {22.5, 43}, 4, 6, skin);
  Ellipse(p, {62.5, 43}, 4, 6, skin);
  Ellipse(p, {42.5, 40}, 19.5, 22, skin);
  PaintHairFront(p, a);
  PaintFaceFeatures(p, a);
  PaintExtra(p, a);
  p.restore();
}

// ---------------------------------------------------------------------------------------------------------------
// Words, bubbles and banners

// 183-190, 447, 506, 507: the big words shown in a speech bubble when a claim or declaration is made.
void PaintWordPicture(QPainter& p, QSizeF size, int id) {
  static const std::array<const char*, 8> kClaimWords = {"吃",     "碰",   "杠",   "暗杠",
                                                         "红中杠", "混杠", "开杠", "胡"};
  const char* word = id == 447 ? "风头杠" : id == 506 ? "上大台" : id == 507 ? "独暴" : kClaimWords[id - 183];
  const QRectF box(0, 0, size.width(), size.height());
  const Text text = FitText(QString::fromUtf8(word), box.adjusted(3, 3, -3, -3));
  QLinearGradient fill = Vertical(text.path.boundingRect(), QColor(0xfff27a), QColor(0xff7a00));
  DrawText(p, text, fill, 0.05, QColor(0x7a0000), 0.07);
}

// 420-428: the dealer-challenge bubbles 拉庄, 坐庄 and 再拉一下; 440-442: the 铲 bubble. Each in three
// pictures for the left, top and right seat, the tail pointing at that seat.
// An empty speech bubble whose tail points at the left (seat 0), top (1), right (2) or bottom (3) seat;
// answers the body.
QRectF PaintBubbleShape(QPainter& p, QSizeF size, int seat) {
  const qreal w = size.width(), h = size.height();
  const qreal tail = 0.15 * (seat == 1 || seat == 3 ? h : w);
  const QRectF body =
      QRectF(1.5, 1.5, w - 3, h - 3)
          .adjusted(seat == 0 ? tail : 0, seat == 1 ? tail : 0, seat == 2 ? -tail : 0, seat == 3 ? -tail : 0);
  QPainterPath shape;
  shape.addRoundedRect(body, body.height() * 0.38, body.height() * 0.38);
  QPolygonF point;
  if (seat == 0) point = {{1.5, h * 0.72}, {body.left() + 8, h * 0.45}, {body.left() + 12, h * 0.66}};
  if (seat == 1) point = {{w * 0.3, 1.5}, {w * 0.26, body.top() + 8}, {w * 0.44, body.top() + 8}};
  if (seat == 2) point = {{w - 1.5, h * 0.72}, {body.right() - 8, h * 0.45}, {body.right() - 12, h * 0.66}};
  if (seat == 3) point = {{w * 0.12, h - 1.5}, {w * 0.16, body.bottom() - 8}, {w * 0.3, body.bottom() - 8}};
  QPainterPath pointer;
  pointer.addPolygon(point);
  shape = shape.united(pointer);
  p.setPen(QPen(QColor(0x4a3a2a), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Vertical(body, Qt::white, QColor(0xfff4c8)));
  p.drawPath(shape);
  return body;
}

void PaintBubble(QPainter& p, QSizeF size, int id) {
  static const std::array<std::pair<const char*, QRgb>, 4> kWords = {
      {{"拉庄", 0xc0181c}, {"坐庄", 0x1a4aa0}, {"再拉一下", 0xa0189a}, {"铲", 0xd01010}}};
  const int group = id >= 440 ? 3 : (id - 420) / 3;
  const int seat = (id >= 440 ? id - 440 : id - 420) % 3;
  const QRectF body = PaintBubbleShape(p, size, seat);
  const auto& [word, ink] = kWords[group];
  const QRectF inside =
      body.adjusted(body.width() * 0.14, body.height() * 0.2, -body.width() * 0.14, -body.height() * 0.2);
  DrawText(p, FitText(QString::fromUtf8(word), inside), QColor(ink), 0.06, Qt::white, 0.05);
}

// 456/457: the room's rule on kongs in a drawn hand, as a red banner.
void PaintBanner(QPainter& p, QSizeF size, int id) {
  const QRectF r(0.5, 0.5, size.width() - 1, size.height() - 1);
  p.setPen(QPen(QColor(0xe8b030), 2));
  p.setBrush(Vertical(r, QColor(0xd8322a), QColor(0x8a0f0c)));
  p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 6, 6);
  p.setPen(QPen(QColor(0xffe08a), 0.8));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(r.adjusted(4, 4, -4, -4), 4, 4);
  const Text text =
      FitText(QString::fromUtf8(id == 456 ? "本桌黄庄黄杠" : "本桌黄庄不黄杠"), r.adjusted(8, 7, -8, -7));
  DrawText(p, text, QColor(0xffe27a), 0.04, QColor(0x4a0500), 0.05);
}

// ---------------------------------------------------------------------------------------------------------------
// The pictures the table's form carries itself (701-713)

// A round seal with a rim and a word, for the ready and ready-hand marks and the bird medallion.
void PaintSeal(QPainter& p, QSizeF size, const QString& word, QColor light, QColor dark, QColor ink) {
  const qreal d = std::min(size.width(), size.height()) - 2;
  const QRectF r((size.width() - d) / 2, (size.height() - d) / 2, d, d);
  p.setPen(QPen(QColor(0xfff3c0), std::max(1.0, d * 0.06)));
  QRadialGradient fill(r.center() - QPointF(d * 0.15, d * 0.15), d * 0.7);
  fill.setColorAt(0, light);
  fill.setColorAt(1, dark);
  p.setBrush(fill);
  p.drawEllipse(r.adjusted(d * 0.03, d * 0.03, -d * 0.03, -d * 0.03));
  const qreal m = d * 0.2;
  DrawText(p, FitText(word, r.adjusted(m, m, -m, -m)), ink, 0.05, dark.darker(160), 0.05);
}

// A caption strip: a word on a dark wooden plate, for the base score and the wealth multiplier.
void PaintCaption(QPainter& p, QSizeF size, const QString& word) {
  const QRectF r(0.5, 0.5, size.width() - 1, size.height() - 1);
  const qreal round = std::min(4.0, r.height() * 0.3);
  p.setPen(QPen(QColor(0xd9a441), 1));
  p.setBrush(Vertical(r, QColor(0x8a4a1c), QColor(0x4a2208)));
  p.drawRoundedRect(r, round, round);
  const qreal my = std::max(1.0, r.height() * 0.14);
  DrawText(p, FitText(word, r.adjusted(4, my, -4, -my)), QColor(0xffe27a), 0.03);
}

// 702: the countdown clock, an alarm clock at the left and a dark window at the right where the seconds
// are written (the seconds label stands 48 across and 5 down, 24 square).
void PaintClock(QPainter& p, QSizeF size) {
  FitDesign(p, size, {81, 38});
  p.setPen(QPen(QColor(0x3a2a10), 1));
  p.setBrush(Vertical(QRectF(1, 1, 79, 36), QColor(0xf7d77a), QColor(0xc8901e)));
  p.drawRoundedRect(QRectF(1, 1, 79, 36), 9, 9);
  p.setBrush(QColor(0x1c1c24));
  p.drawRoundedRect(QRectF(45, 4, 30, 30), 5, 5);
  const QPointF c(23, 20);
  p.setBrush(QColor(0xd23a2a));
  p.drawEllipse(QPointF(12, 8), 5, 5);
  p.drawEllipse(QPointF(34, 8), 5, 5);
  p.setBrush(QColor(0xfffaf0));
  p.setPen(QPen(QColor(0x8e0f0c), 2.5));
  p.drawEllipse(c, 13, 13);
  p.setPen(QPen(QColor(0x17171f), 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(c, c + QPointF(0, -8));
  p.drawLine(c, c + QPointF(6, 3));
}

// 703: the wild-tile panel: a title, and two recessed places captioned 翻 (the tile turned up in the wall)
// and 混 (the wild tile), where the two tile pictures lie (24 and 65 across, 64 down, 41 x 53 each).
void PaintWildPanel(QPainter& p, QSizeF size) {
  FitDesign(p, size, {125, 137});
  const QRectF r(1, 1, 123, 135);
  p.setPen(QPen(QColor(0xd9a441), 2));
  p.setBrush(Vertical(r, QColor(0x1f6a3e), QColor(0x0e3a20)));
  p.drawRoundedRect(r, 10, 10);
  DrawText(p, FitText(QStringLiteral("本局混牌"), QRectF(14, 9, 97, 22)), QColor(0xffe27a), 0.04,
           QColor(0x3a1a00), 0.04);
  DrawText(p, FitText(QStringLiteral("翻"), QRectF(34, 40, 21, 20)), QColor(0xfff6dc), 0.03);
  DrawText(p, FitText(QStringLiteral("混"), QRectF(75, 40, 21, 20)), QColor(0xffb060), 0.03);
  p.setPen(QPen(QColor(0x062212), 1.5));
  p.setBrush(QColor(0x0a2c18));
  p.drawRoundedRect(QRectF(22, 62, 45, 57), 4, 4);
  p.drawRoundedRect(QRectF(63, 62, 45, 57), 4, 4);
}

// 704: the dealer's plaque, 庄 on red.
void PaintDealer(QPainter& p, QSizeF size) {
  const QRectF r(0.5, 0.5, size.width() - 1, size.height() - 1);
  p.setPen(QPen(QColor(0xffd24a), 1.5));
  p.setBrush(Vertical(r, QColor(0xe0342a), QColor(0x8e0f0c)));
  p.drawRoundedRect(r, r.height() * 0.3, r.height() * 0.3);
  const qreal my = r.height() * 0.14;
  DrawText(p, FitText(QStringLiteral("庄家"), r.adjusted(5, my, -5, -my)), QColor(0xffe27a), 0.04,
           QColor(0x5a0805), 0.05);
}

// 711: the random seat change, as a banner.
void PaintSeatChange(QPainter& p, QSizeF size) {
  const QRectF r(0.5, 0.5, size.width() - 1, size.height() - 1);
  p.setPen(QPen(QColor(0xe8b030), 2));
  p.setBrush(Vertical(r, QColor(0x2e6db3), QColor(0x163d6c)));
  p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 8, 8);
  const qreal my = r.height() * 0.22;
  DrawText(p, FitText(QStringLiteral("随机换座"), r.adjusted(r.width() * 0.1, my, -r.width() * 0.1, -my)),
           QColor(0xffe27a), 0.03, QColor(0x0b2a55), 0.04);
}

// 713: the close mark in the corner of the boards, a white cross on red.
void PaintCloseMark(QPainter& p, QSizeF size) {
  const QRectF r(0.5, 0.5, size.width() - 1, size.height() - 1);
  p.setPen(QPen(QColor(0x7a1010), 1));
  p.setBrush(Vertical(r, QColor(0xe0564a), QColor(0xa81f18)));
  p.drawRoundedRect(r, 3, 3);
  const qreal m = r.width() * 0.3;
  p.setPen(QPen(Qt::white, std::max(1.5, r.width() * 0.12), Qt::SolidLine, Qt::RoundCap));
  p.drawLine(r.topLeft() + QPointF(m, m), r.bottomRight() - QPointF(m, m));
  p.drawLine(r.topRight() + QPointF(-m, m), r.bottomLeft() + QPointF(m, -m));
}

// 718: the artwork of the window's own frame. Only its border is ever painted, cut into corners and edges
// that are stretched along the window: the title band's colours change only downwards and the side bands'
// only across, so that a stretched piece looks the same everywhere. A gold line runs round the table.
void PaintSkin(QPainter& p, QSizeF size) {
  const qreal w = size.width(), h = size.height();
  const qreal side = w * 8 / 46, title = h * 20 / 220;
  p.fillRect(QRectF(0, 0, w, h), QColor(0x4a100a));
  p.fillRect(QRectF(0, 0, w, title), Vertical(QRectF(0, 0, w, title), QColor(0x9a3020), QColor(0x561208)));
  QLinearGradient left(0, 0, side, 0);
  left.setColorAt(0, QColor(0x7a2216));
  left.setColorAt(1, QColor(0x420d07));
  p.fillRect(QRectF(0, title, side, h - title), left);
  QLinearGradient right(w, 0, w - side, 0);
  right.setColorAt(0, QColor(0x7a2216));
  right.setColorAt(1, QColor(0x420d07));
  p.fillRect(QRectF(w - side, title, side, h - title), right);
  p.fillRect(QRectF(side, h - side, w - 2 * side, side),
             Vertical(QRectF(0, h - side, w, side), QColor(0x420d07), QColor(0x7a2216)));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0xc05a44), 1));
  p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
  p.setPen(QPen(QColor(0xd8b060), 1));
  p.drawRect(QRectF(side - 0.5, title - 0.5, w - 2 * side + 1, h - title - side + 1));
}

// 719-724: the minimise and close buttons of the title band, each normal, lit and pressed.
void PaintTitleButton(QPainter& p, QSizeF size, int id) {
  const bool close = id >= 722;
  const int look = (id - 719) % 3;  // 0 normal, 1 lit, 2 pressed
  const QRectF r(0.5, 0.5, size.width() - 1, size.height() - 1);
  const QColor top = look == 0 ? QColor(0x7a2a1c) : close ? QColor(0xe8604a) : QColor(0xc07a4a);
  const QColor bottom = look == 0 ? QColor(0x4a120a) : close ? QColor(0xa82a1a) : QColor(0x8a4a22);
  p.setPen(QPen(QColor(look == 0 ? 0xb06040 : 0xf0c080), 1));
  p.setBrush(look == 2 ? Vertical(r, bottom, top) : Vertical(r, top, bottom));
  p.drawRoundedRect(r, 3, 3);
  const qreal shift = look == 2 ? 1 : 0;
  const qreal m = r.width() * 0.28;
  p.setPen(QPen(Qt::white, std::max(1.5, r.width() * 0.12), Qt::SolidLine, Qt::RoundCap));
  const QPointF a = r.topLeft() + QPointF(m + shift, m + shift);
  const QPointF b = r.bottomRight() - QPointF(m - shift, m - shift);
  if (close) {
    p.drawLine(a, b);
    p.drawLine(QPointF(b.x(), a.y()), QPointF(a.x(), b.y()));
  } else {
    p.drawLine(QPointF(a.x(), b.y()), b);
  }
}

void PaintFormPicture(QPainter& p, QSizeF size, int id) {
  switch (id) {
    case 718:
      PaintSkin(p, size);
      return;
    case 719:
    case 720:
    case 721:
    case 722:
    case 723:
    case 724:
      PaintTitleButton(p, size, id);
      return;
    case 717:
      PaintCloseMark(p, size);
      return;
    case 701:
      PaintSeal(p, size, QStringLiteral("准备"), QColor(0x7fe07f), QColor(0x1f7a2a), Qt::white);
      return;
    case 702:
      PaintClock(p, size);
      return;
    case 703:
      PaintWildPanel(p, size);
      return;
    case 704:
      PaintDealer(p, size);
      return;
    case 705:
      PaintCaption(p, size, QStringLiteral("底分"));
      return;
    case 706:
      PaintCaption(p, size, QStringLiteral("财富"));
      return;
    case 707:
    case 708:
    case 709:
      PaintBubbleShape(p, size, id - 707);
      return;
    case 713:  // the phrase bubbles of positions 0-3: tails down, left, up and right
    case 714:
    case 715:
    case 716: {
      static constexpr int kTails[4] = {3, 0, 1, 2};
      PaintBubbleShape(p, size, kTails[id - 713]);
      return;
    }
    case 710:
      PaintSeal(p, size, QStringLiteral("听"), QColor(0xffc04a), QColor(0xb0500a), Qt::white);
      return;
    case 711:
      PaintSeatChange(p, size);
      return;
    case 726:  // the aids button, narrow and tall: its word stands upright
      PaintButton(p, size, {"辅\n助", &kWarm}, 0.12);
      return;
    default:
      PaintSeal(p, size, QStringLiteral("雀"), QColor(0xf6d47a), QColor(0x8a5a10), QColor(0x8e0f0c));
      return;
  }
}

// ---------------------------------------------------------------------------------------------------------------
// The families of picture ids

using Painter = void (*)(QPainter&, QSizeF, int);

struct Family {
  int first, last, width, height;
  Painter paint;
};

constexpr std::array<Family, 34> kFamilies = {{
    {101, 102, 48, 30, PaintMainButton},   {103, 120, 55, 31, PaintMainButton},
    {123, 125, 82, 80, PaintEmblem},       {126, 129, 77, 77, PaintCompass},
    {130, 133, 70, 29, PaintDialogButton}, {134, 137, 64, 26, PaintDialogButton},
    {141, 155, 50, 69, PaintClaimButton},  {156, 158, 70, 28, PaintReportButton},
    {161, 166, 50, 56, PaintDie},          {167, 176, 50, 50, PaintTumblingDie},
    {183, 185, 48, 44, PaintWordPicture},  {186, 186, 78, 38, PaintWordPicture},
    {187, 187, 84, 27, PaintWordPicture},  {188, 189, 78, 38, PaintWordPicture},
    {190, 190, 48, 44, PaintWordPicture},  {191, 200, 85, 90, PaintAvatar},
    {201, 236, 50, 58, PaintTile},         {237, 272, 59, 46, PaintTile},
    {273, 308, 34, 37, PaintTile},         {309, 344, 59, 46, PaintTile},
    {345, 380, 50, 77, PaintTile},         {381, 398, 43, 24, PaintMainButton},
    {401, 410, 85, 90, PaintAvatar},       {420, 425, 130, 102, PaintBubble},
    {426, 428, 215, 141, PaintBubble},     {430, 437, 66, 38, PaintOptionButton},
    {440, 442, 93, 116, PaintBubble},      {445, 446, 50, 77, PaintSetTile},
    {447, 447, 84, 27, PaintWordPicture},  {450, 451, 55, 31, PaintMainButton},
    {452, 455, 66, 38, PaintOptionButton}, {456, 457, 114, 37, PaintBanner},
    {500, 503, 57, 13, PaintPhraseTab},    {504, 505, 50, 71, PaintDeclareButton},
}};
constexpr std::array<Family, 16> kFormFamilies = {{
    {701, 701, 40, 40, PaintFormPicture},
    {702, 702, 81, 38, PaintFormPicture},
    {703, 703, 125, 137, PaintFormPicture},
    {704, 704, 45, 26, PaintFormPicture},
    {705, 705, 48, 24, PaintFormPicture},
    {706, 706, 48, 13, PaintFormPicture},
    {707, 709, 81, 81, PaintFormPicture},
    {710, 710, 32, 32, PaintFormPicture},
    {711, 711, 300, 60, PaintFormPicture},
    {712, 712, 82, 80, PaintFormPicture},
    {713, 716, 190, 86, PaintFormPicture},
    {717, 717, 18, 18, PaintFormPicture},
    {718, 718, 46, 220, PaintFormPicture},  // the frame artwork Skin, 690 x 3300 twips
    {719, 724, 16, 16, PaintFormPicture},   // the title buttons, 240 twips square
    {725, 725, 32, 32, PaintFormPicture},   // the window's icon
    {726, 726, 21, 62, PaintFormPicture},   // the aids button
}};
constexpr Family kSmallDice{600, 605, 24, 24, PaintDie};
constexpr Family kWordPictures506{506, 506, 84, 27, PaintWordPicture};
constexpr Family kWordPictures507{507, 507, 78, 38, PaintWordPicture};

const Family* FindFamily(int id) {
  for (const Family& f : kFamilies) {
    if (id >= f.first && id <= f.last) return &f;
  }
  for (const Family* f : {&kSmallDice, &kWordPictures506, &kWordPictures507}) {
    if (id >= f->first && id <= f->last) return f;
  }
  for (const Family& f : kFormFamilies) {
    if (id >= f.first && id <= f.last) return &f;
  }
  return nullptr;
}

// The glowing look of a claim button carries its halo two pixels further.
bool IsGlowingClaim(int id) {
  return id >= 141 && id <= 155 && (id - 141) % 3 == 2;
}

quint64 ScaledKey(int id, QSize size) {
  return (quint64(quint32(id)) << 32) | (quint64(quint16(size.width())) << 16) | quint16(size.height());
}

}  // namespace

PictureStore::PictureStore(QString gameFolder, qsizetype scaledBudgetBytes)
    : gameFolder_(std::move(gameFolder)), scaled_(scaledBudgetBytes) {}

QSize PictureStore::NaturalSize(int id) {
  const Family* family = FindFamily(id);
  if (family == nullptr) return {};
  return {family->width, family->height + (IsGlowingClaim(id) ? 2 : 0)};
}

QList<int> PictureStore::Ids() {
  QList<int> ids;
  for (int id = 0; id <= 1000; ++id) {
    if (FindFamily(id) != nullptr) ids.append(id);
  }
  return ids;
}

QPixmap PictureStore::Picture(int id) {
  if (const auto found = natural_.constFind(id); found != natural_.cend()) return *found;
  if (NaturalSize(id).isEmpty()) return {};
  if (!Overridden(id)) natural_.insert(id, Paint(id));
  return natural_.value(id);
}

bool PictureStore::Overridden(int id) {
  if (const auto known = overridden_.constFind(id); known != overridden_.cend()) return *known;
  const QPixmap pixmap = LoadOverride(id);
  overridden_.insert(id, !pixmap.isNull());
  if (!pixmap.isNull()) natural_.insert(id, pixmap);
  return !pixmap.isNull();
}

void PictureStore::Supply(int id, const QByteArray& encoded) {
  QPixmap pixmap;
  if (!encoded.isEmpty()) pixmap.loadFromData(encoded);
  natural_.insert(id, pixmap);
  overridden_.insert(id, true);
  scaled_.clear();
}

QPixmap PictureStore::Scaled(int id, QSize size) {
  if (size.isEmpty()) return {};
  // Our own pictures are painted at the size asked for: the one at the natural size is painted (and kept)
  // only when that size is asked for. An operator's file (or a supplied picture) is scaled from what it gave.
  const bool overridden =
      natural_.contains(id) ? overridden_.value(id) : !NaturalSize(id).isEmpty() && Overridden(id);
  QPixmap natural;
  if (overridden) {
    natural = natural_.value(id);
    if (natural.isNull() || natural.size() == size) return natural;
  } else {
    if (NaturalSize(id).isEmpty()) return {};
    if (size == NaturalSize(id)) return Picture(id);
  }
  const quint64 key = ScaledKey(id, size);
  if (const QPixmap* found = scaled_.object(key); found != nullptr) return *found;
  const QPixmap scaled =
      overridden ? natural.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : Paint(id, size);
  const qsizetype bytes = qsizetype(scaled.width()) * scaled.height() * std::max(scaled.depth() / 8, 1);
  // The cache takes the copy; one over the whole budget it drops at once.
  scaled_.insert(key, new QPixmap(scaled), bytes);
  return scaled;
}

QPixmap PictureStore::Paint(int id) const {
  return Paint(id, NaturalSize(id));
}

QPixmap PictureStore::Paint(int id, QSize size) {
  const Family* family = FindFamily(id);
  if (family == nullptr || size.isEmpty()) return {};
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                         QPainter::SmoothPixmapTransform);
  family->paint(painter, QSizeF(size), id);
  painter.end();
  // An image once painted on keeps its painting engine (with its buffers, many kilobytes) for as long as its
  // pixels live; the picture kept is a copy of the pixels alone.
  return QPixmap::fromImage(image.copy());
}

QPixmap PictureStore::LoadOverride(int id) const {
  if (gameFolder_.isEmpty()) return {};
  const QSize natural = NaturalSize(id);
  for (const char* extension : {"png", "gif"}) {
    const QString path = QStringLiteral("%1/pictures/%2.%3").arg(gameFolder_).arg(id).arg(extension);
    // Read whole first, and only from a regular file: Qt's reader would open a FIFO in its place and wait.
    const std::optional<std::string> bytes =
        platform::ReadRegularFile(QFile::encodeName(path).toStdString(), kLargestOverrideFile);
    if (!bytes) continue;
    QByteArray data(bytes->data(), static_cast<qsizetype>(bytes->size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead()) continue;
    // The header tells the size before anything is decoded: artwork far larger than the table draws it
    // would only cost memory and start-up time (a 4000 x 4000 picture is 64 MB decoded), so it is refused
    // and the painted picture stays.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kOverrideSlack * natural.width() ||
        size.height() > kOverrideSlack * natural.height()) {
      std::fprintf(stderr, "qimbo: picture %s ignored: %dx%d, drawn at %dx%d\n",
                   QFile::encodeName(path).constData(), size.width(), size.height(), natural.width(),
                   natural.height());
      return {};
    }
    const QImage image = reader.read();
    if (!image.isNull()) return QPixmap::fromImage(image);
  }
  return {};
}

}  // namespace qimbo::desktop
