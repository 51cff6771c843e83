// qimbo-contact-sheet: every picture the table can show, at its natural size, and the tiles as the table
// lays them (hands, wall, full discard pens on the large and the small table), on one PNG for a person to
// look at after changing the painted pictures or the layout.
//
//   qimbo-contact-sheet [file.png]      (default contact-sheet.png; runs on the offscreen platform)
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cstdio>

#include "desktop/picture_store.h"
#include "table_pens.h"

namespace qimbo::desktop {
namespace {

// Stacks labelled sections down one fixed canvas, with y_ as the shared cursor: each section draws
// from y_ and then moves it below what it drew. Calls therefore appear on the sheet in call order.
// Save closes the painter and crops the canvas to the cursor, so it has to come last.
class ContactSheet {
 public:
  explicit ContactSheet(PictureStore& store) : store_(store), sheet_(2400, 2800, QImage::Format_ARGB32) {
    // A new QImage holds uninitialised pixels, so the fill has to come before any drawing.
    sheet_.fill(QColor(0x1f5e3a));
    painter_.begin(&sheet_);
    painter_.setPen(Qt::white);
  }

  // Both ends of the id range are drawn. Ids without a picture take no space, so a range may have
  // gaps.
  void Row(const QString& title, int first, int last) {
    Title(title);
    int x = 10, rowHeight = 0;
    for (int id = first; id <= last; ++id) {
      const QPixmap picture = store_.Picture(id);
      if (picture.isNull()) continue;
      // Wraps before the right margin. The tallest picture of the finished line sets the step
      // down, and the extra 16 leaves room for the id printed under it.
      if (x + picture.width() > sheet_.width() - 10) x = 10, y_ += rowHeight + 16, rowHeight = 0;
      painter_.drawPixmap(x, y_, picture);
      painter_.drawText(x, y_ + picture.height() + 12, QString::number(id));
      x += picture.width() + 6;
      rowHeight = std::max(rowHeight, picture.height());
    }
    y_ += rowHeight + 22;
  }

  // The tiles at the sizes and places the table draws them: own hand, discards, the wall, the side hands.
  void Table() {
    Title(QStringLiteral("as on the table"));
    // Offsets into a set of 36 pictures. Added to a set's first id they give the picture, so 9 in
    // the own hand is 345 + 9 = 354.
    const int hand[] = {9, 10, 11, 18, 22, 26, 27, 31, 35, 0, 0, 4, 5, 6};
    for (int k = 0; k < 14; ++k) painter_.drawPixmap(10 + 48 * k, y_, store_.Scaled(345 + hand[k], {48, 78}));
    for (int k = 0; k < 14; ++k)
      painter_.drawPixmap(720 + 36 * k, y_, store_.Scaled(201 + hand[k], {36, 50}));
    for (int k = 0; k < 14; ++k)
      painter_.drawPixmap(1240 + 30 * k, y_, store_.Scaled(273 + hand[k], {30, 36}));
    for (int k = 0; k < 8; ++k)
      painter_.drawPixmap(1680 + 48 * k, y_, store_.Scaled(237 + hand[k], {48, 35}));
    for (int k = 0; k < 8; ++k)
      painter_.drawPixmap(1680 + 48 * k, y_ + 40, store_.Scaled(309 + hand[k], {48, 35}));
    y_ += 90;
    // The lower tile of each pair is drawn first, so that the upper one covers part of it.
    for (int k = 0; k < 13; ++k) {
      painter_.drawPixmap(10 + 36 * k, y_ + 22, store_.Scaled(209, {36, 50}));
      painter_.drawPixmap(10 + 36 * k, y_, store_.Scaled(209, {36, 50}));
      painter_.drawPixmap(500 + 30 * k, y_ + 16, store_.Scaled(281, {30, 36}));
      painter_.drawPixmap(500 + 30 * k, y_, store_.Scaled(281, {30, 36}));
      painter_.drawPixmap(920 + 36 * k, y_, store_.Scaled(208, {36, 50}));
      painter_.drawPixmap(1400 + 36 * k, y_, store_.Scaled(280, {36, 50}));
    }
    // Counts down because a higher k lies further up the sheet: k = 12 is at y_ + 20 and k = 0 at
    // y_ + 200. Each tile then overlaps the one behind it.
    for (int k = 12; k >= 0; --k) {
      painter_.drawPixmap(1900 + 4 * k, y_ + 200 - 15 * k + 20, store_.Scaled(245, {48, 35}));
      painter_.drawPixmap(1900 + 4 * k, y_ + 200 - 15 * k, store_.Scaled(245, {48, 35}));
    }
    for (int s = 0; s < 13; ++s) {
      painter_.drawPixmap(100 - 5 * s, y_ + 90 + int(17.5 * s), store_.Scaled(244, {35, 66}));
    }
    // Also runs from the top down, from y_ + 173 at s = 12 to y_ + 383 at s = 0. The last tile
    // ends at y_ + 449, inside the 480 added below.
    for (int s = 12; s >= 0; --s) {
      painter_.drawPixmap(300 - 5 * (s + 1), y_ + 400 - int(17.5 * (s + 1)), store_.Scaled(316, {35, 66}));
    }
    y_ += 480;
  }

  // The four full discard pens as the table lays them, on the large and on the small table.
  void Pens() {
    Title(QStringLiteral("full discard pens, large and small table"));
    int x = 10;
    for (const QSize screen : {QSize(1024, 768), QSize(800, 600)}) {
      const qreal scale = screen.width() / 1024.0;
      // The part of the table to show, scaled from the 1024-wide layout. At 800 wide the scale is
      // 0.78125, so 630 x 320 becomes 492 x 250.
      const QRect shown(QPoint(200, 180) * scale, QSize(630, 320) * scale);
      painter_.save();
      // The clip is set in sheet coordinates, so it must precede the translate, which moves the
      // table's coordinates onto the sheet. Restore undoes both before the next screen.
      painter_.setClipRect(QRect(x, y_, shown.width(), shown.height()));
      painter_.translate(x - shown.left(), y_ - shown.top());
      for (const Placed& tile : FullPens(screen)) {
        painter_.drawPixmap(tile.rect.topLeft(), store_.Scaled(tile.id, tile.rect.size()));
      }
      painter_.restore();
      x += shown.width() + 20;
    }
    y_ += 330;
  }

  bool Save(const QString& path) {
    // Ends painting before the image is read; nothing can be drawn afterwards.
    painter_.end();
    return sheet_.copy(0, 0, sheet_.width(), y_ + 10).save(path, "PNG");
  }

 private:
  void Title(const QString& title) {
    painter_.drawText(10, y_ + 12, title);
    y_ += 18;
  }

  PictureStore& store_;
  // Declared before the painter, so that it is destroyed after it: a QPainter must not outlive the
  // image it paints on.
  QImage sheet_;
  QPainter painter_;
  int y_ = 6;
};

}  // namespace
}  // namespace qimbo::desktop

int main(int argc, char** argv) {
  // The platform is chosen when QGuiApplication is constructed, so this has to be set earlier. A
  // value already in the environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("contact-sheet.png");
  // Braces keep this from being parsed as a function declaration. The store follows the
  // application object because QPixmap needs one.
  qimbo::desktop::PictureStore store{QString()};
  qimbo::desktop::ContactSheet sheet(store);
  const char* sets[] = {"set 0: position 0", "set 1: left", "set 2: top", "set 3: right", "set 4: own hand"};
  // Each set spans 36 ids, so set 2 covers 273 to 308.
  for (int set = 0; set < 5; ++set) sheet.Row(QString::fromUtf8(sets[set]), 201 + 36 * set, 236 + 36 * set);
  sheet.Table();
  sheet.Pens();
  sheet.Row(QStringLiteral("buttons"), 101, 137);
  sheet.Row(QStringLiteral("claims, report, dice"), 141, 176);
  sheet.Row(QStringLiteral("claim words, avatars"), 183, 200);
  sheet.Row(QStringLiteral("small buttons, avatars"), 381, 410);
  sheet.Row(QStringLiteral("bubbles and options"), 420, 457);
  sheet.Row(QStringLiteral("tabs, declarations, small dice"), 500, 605);
  sheet.Row(QStringLiteral("the table's own pictures"), 701, 712);
  if (!sheet.Save(path)) {
    std::fprintf(stderr, "qimbo-contact-sheet: cannot write %s\n", path.toLocal8Bit().constData());
    return 1;
  }
  std::printf("%s\n", path.toLocal8Bit().constData());
  return 0;
}
