#pragma once

#include <QRect>
#include <QSize>
#include <vector>

namespace qimbo::desktop {

// The 34 faces of a set, as indices within it (7 and 8 are the backs).
std::vector<int> FaceIndices();

// A tile picture on the table, in paint order.
struct Placed {
  QRect rect;
  int id;
};

// The discard pens of all four seats, 24 tiles each, laid by the table itself on the large or the small
// table; each tile shows a face of its seat's set.
std::vector<Placed> FullPens(QSize screen);

}  // namespace qimbo::desktop
