#pragma once

#include <QHash>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace qimbo::desktop {

// Every picture id of the table painted by our own code at its natural size (tile faces and backs in all five
// sets, buttons with their words, dice, avatars, bubbles, compass roses, banners). A file
// "<game>/pictures/<id>.png" or ".gif" overrides an id. Painted pictures are cached.
class PictureStore {
 public:
  explicit PictureStore(QString gameFolder);

  // The picture of an id at its natural size; a null pixmap for an id that has no picture (such as 1500).
  QPixmap Picture(int id);
  // The natural size of an id's picture; an empty size for an unknown id.
  static QSize NaturalSize(int id);
  // The picture scaled to the size a control shows it at (cached per size).
  QPixmap Scaled(int id, QSize size);

 private:
  QPixmap Paint(int id) const;

  QString gameFolder_;
  QHash<int, QPixmap> natural_;
  QHash<quint64, QPixmap> scaled_;
};

}  // namespace qimbo::desktop
