#pragma once

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace qimbo::desktop {

// Every picture id of the table painted by our own code at its natural size (tile faces and backs in all five
// sets, buttons with their words, dice, avatars, bubbles, compass roses, banners). A file
// "<game>/pictures/<id>.png" or ".gif" overrides an id, unless it is far larger than the id is drawn at.
// Painted pictures are cached.
class PictureStore {
 public:
  // An operator's picture may be up to this many times the size it is drawn at in each direction (room for
  // artwork made for larger screens); a larger one is refused with a line on standard error.
  static constexpr int kOverrideSlack = 4;

  explicit PictureStore(QString gameFolder);

  // The picture of an id at its natural size; a null pixmap for an id that has no picture (such as 1500).
  // An operator's file is returned at the size it was drawn at.
  QPixmap Picture(int id);
  // The natural size of an id's picture; an empty size for an unknown id.
  static QSize NaturalSize(int id);
  // The picture scaled to the size a control shows it at (cached per size). Our own pictures are painted
  // afresh at that size, so tiles stay sharp on the small table; an operator's file is scaled smoothly. An
  // empty size gives a null pixmap.
  QPixmap Scaled(int id, QSize size);
  // Every id that has a picture, in ascending order.
  static QList<int> Ids();
  // A picture handed over as an encoded file (the item component's chests) takes the id; empty or
  // undecodable bytes leave the id without a picture.
  void Supply(int id, const QByteArray& encoded);

 private:
  QPixmap Paint(int id) const;
  static QPixmap Paint(int id, QSize size);
  QPixmap LoadOverride(int id) const;

  QString gameFolder_;
  QHash<int, QPixmap> natural_;
  QHash<int, bool> overridden_;
  QHash<quint64, QPixmap> scaled_;
};

}  // namespace qimbo::desktop
