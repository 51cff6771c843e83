#pragma once

#include <QFont>
#include <QPainter>
#include <QRect>
#include <string_view>

#include "desktop/picture_store.h"
#include "scene/scene.h"

namespace qimbo::desktop {

// The pixel rectangle of a control. `unit` is how many scene units make a pixel: 1 inside the table picture
// (already placed pixels), 15 on the main window itself (twips). Edges are rounded, not sizes, so tiles laid
// edge to edge stay edge to edge.
QRect PixelRect(const scene::Control& c, double unit);

// Draws controls of the scene as the table shows them: pictures from the picture store at the control's size,
// and every text (labels, the system-message lines, the chat box) as plain text, never as markup, because
// much of it comes from the server and other players.
class ScenePainter {
 public:
  explicit ScenePainter(PictureStore& pictures);

  // Every visible control of the main window placed in `parent`, back to front, except the one named `skip`
  // (a control that is a window of its own and paints itself).
  void PaintChildren(QPainter& p, const scene::Scene& s, std::string_view parent, double unit,
                     std::string_view skip = {});
  // Every visible control placed on a pop-up window itself, back to front; positions are relative to the
  // window.
  void PaintWindow(QPainter& p, const scene::Scene& s, std::string_view window, double unit);
  void PaintControl(QPainter& p, const scene::Control& c, double unit);
  // One picture filling `r` (nothing for an id without a picture).
  void PaintPicture(QPainter& p, int picture, const QRect& r);

  // The first line a list shows: from its top, scrolled to its end, or scrolled just far enough that its
  // scrolled-to line shows.
  static int FirstListRow(const scene::Control& list, const QRect& r);
  // How many whole lines a list placed at `r` shows, and the first line it shows when scrolled to its end.
  static int RowsShown(const scene::Control& list, const QRect& r);
  static int LastFirstRow(const scene::Control& list, const QRect& r);
  // The scroll bar along the right edge of a list with more lines than it shows; empty when all show.
  static QRect ScrollBar(const scene::Control& list, const QRect& r);
  // The height of one line of a list placed at `r`, in the font its lines are drawn in.
  static int ListLineHeight(const scene::Control& list, const QRect& r);
  // The line of a list under `point` (the list drawn at `r`), counting the lines scrolled out of view; -1
  // below its last line.
  static int LineAt(const scene::Control& list, const QRect& r, QPoint point);

  // The table font at a size in points, in pixels as the table was designed (96 dots per inch), so text keeps
  // its place among the pictures whatever the screen's own setting.
  static QFont TableFont(double points);

 private:
  static void PaintText(QPainter& p, const scene::Control& c, const QRect& r);
  static void PaintLines(QPainter& p, const scene::Control& c, const QRect& r);
  static void PaintTextBox(QPainter& p, const scene::Control& c, const QRect& r);

  PictureStore& pictures_;
};

}  // namespace qimbo::desktop
