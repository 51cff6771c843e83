#pragma once

#include <QCache>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace qimbo::desktop {

// Every picture id of the table painted by our own code at its natural size (tile faces and backs in all five
// sets, buttons with their words, dice, avatars, bubbles, compass roses, banners). A file
// "<game>/pictures/<id>.png" or ".gif" overrides an id, unless it is far larger than the id is drawn at.
// Pictures at their natural size are kept; pictures at other sizes are kept up to a budget of bytes, the
// least recently drawn going first, so a table drawn at ever new sizes (a window resized again and again)
// stays within it.
class PictureStore {
 public:
  // Room for every tile face, back and button of a table at two or three sizes at once.
  static constexpr qsizetype kScaledBudgetBytes = 24 * 1024 * 1024;
  // An operator's picture may be up to this many times the size it is drawn at in each direction (room for
  // artwork made for larger screens); a larger one is refused with a line on standard error.
  static constexpr int kOverrideSlack = 4;

  explicit PictureStore(QString gameFolder, qsizetype scaledBudgetBytes = kScaledBudgetBytes);

  // The picture of an id at its natural size; a null pixmap for an id that has no picture (such as 1500).
  // An operator's file is returned at the size it was drawn at.
  QPixmap Picture(int id);
  // The natural size of an id's picture; an empty size for an unknown id.
  static QSize NaturalSize(int id);
  // The picture scaled to the size a control shows it at (cached per size). Our own pictures are painted
  // afresh at that size, so tiles stay sharp on the small table; an operator's file is scaled smoothly. An
  // empty size gives a null pixmap. A picture larger than the whole budget is painted but not kept.
  QPixmap Scaled(int id, QSize size);
  // The bytes the scaled pictures kept take.
  qsizetype ScaledBytes() const { return scaled_.totalCost(); }
  // Every id that has a picture, in ascending order.
  static QList<int> Ids();
  // A picture handed over as an encoded file (the item component's chests) takes the id; empty or
  // undecodable bytes leave the id without a picture.
  void Supply(int id, const QByteArray& encoded);

 private:
  QPixmap Paint(int id) const;
  static QPixmap Paint(int id, QSize size);
  QPixmap LoadOverride(int id) const;
  // Whether an operator's file or a supplied picture stands for the id (looked for once; kept in natural_).
  bool Overridden(int id);

  QString gameFolder_;
  QHash<int, QPixmap> natural_;
  QHash<int, bool> overridden_;
  QCache<quint64, QPixmap> scaled_;
};

}  // namespace qimbo::desktop
