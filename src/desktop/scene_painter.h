#pragma once

#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QRegion>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "desktop/picture_store.h"
#include "scene/scene.h"

namespace qimbo::desktop {

// The pixel rectangle of a control. `unit` is how many scene units make a pixel: 1 inside the table picture
// (already placed pixels), 15 on the main window itself (twips). Edges are rounded, not sizes, so tiles laid
// edge to edge stay edge to edge.
QRect PixelRect(const scene::Control& c, double unit);

// The paint counter, a diagnostic for figures: with QIMBO_PAINT_LOG=1 in the environment every paint of the
// table window, the table picture and a pop-up writes one line to standard error,
// "paint <widget> <pixels painted> px <rectangles> rects". Costs nothing otherwise.
void LogPaint(const QString& widget, const QRegion& region);

// Draws controls of the scene as the table shows them: pictures from the picture store at the control's size,
// and every text (labels, the system-message lines, the chat box) as plain text, never as markup, because
// much of it comes from the server and other players.
class ScenePainter {
 public:
  explicit ScenePainter(PictureStore& pictures);

  // Every visible control of the main window placed in `parent`, back to front, except the one named `skip`
  // (a control that is a window of its own and paints itself). Controls wholly outside the painter's clip are
  // passed over.
  void PaintChildren(QPainter& p, const scene::Scene& s, std::string_view parent, double unit,
                     std::string_view skip = {});
  // Every visible control placed on a pop-up window itself, back to front; positions are relative to the
  // window.
  void PaintWindow(QPainter& p, const scene::Scene& s, std::string_view window, double unit);
  void PaintControl(QPainter& p, const scene::Control& c, double unit);
  // One picture filling `r` (nothing for an id without a picture).
  void PaintPicture(QPainter& p, int picture, const QRect& r);

  // Where a control paints, in pixels of what it is placed on: its rectangle, a picture's own size where the
  // control has none, and a label's text where the label sizes itself to it (ending in "…" at `right`, the
  // right edge of what it is placed on). Empty for a hidden control.
  QRect Extent(const scene::Control& c, double unit, int right);
  // Adds to `region` what a changed control needs repainted: where it painted before and where it paints now.
  void AddDamage(QRegion& region, const scene::Control& c, double unit, int right);
  // Notes where every control placed in `parent` of `window` paints now, after the whole of it was repainted,
  // so that their next change repaints their old place too.
  void NoteExtents(const scene::Scene& s, std::string_view window, std::string_view parent, double unit,
                   int right);
  // Forgets every control's place and laid-out text: the scene's controls may all be others now.
  void Forget();
  // A label's text as it is drawn at `r`: whole, or cut to end in "…", and the font's pixel size.
  std::pair<QString, int> ShownText(const scene::Control& c, const QRect& r, int right);

  // How many times larger than designed the table and its pop-ups are drawn (1 to 3). Every surface paints
  // in design pixels through a painter scaled by it; pictures and texts are still drawn pixel for pixel on
  // the screen, at the size they take there.
  double Scale() const { return scale_; }
  void SetScale(double scale) { scale_ = scale; }
  // Makes `p`, painting a surface `design` pixels large that is drawn `shown` large (its own pixels, at
  // Scale()), paint in design pixels, clipped to what `screen` (the surface's region to repaint) covers.
  void BeginDesign(QPainter& p, QSize design, QSize shown, const QRegion& screen) const;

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
  // A label's or button's text as laid out for the control's looks and place, drawn once into a picture of
  // its own: shaping and wrapping a text costs far more than drawing a picture, and most texts stay put.
  struct LaidOutText {
    std::string text;
    double fontSize = 0;
    std::uint32_t color = 0;
    scene::ControlKind kind = scene::ControlKind::Label;
    scene::TextAlign align = scene::TextAlign::Left;
    QRect r;
    int right = 0;
    QString shown;  // the text as drawn, with its "…" where it is cut
    // The font's pixel size as drawn: smaller than the control's for a text fitted to its box.
    int pixels = 0;
    QRect box;        // where it is drawn
    QPixmap picture;  // drawn for the screen's pixels the box covers, as many as there are
  };
  LaidOutText& LayOut(const scene::Control& c, const QRect& r, int right);
  void PaintText(QPainter& p, const scene::Control& c, const QRect& r);
  static void DrawText(QPainter& p, const scene::Control& c, const QRect& box, const QString& text,
                       int pixels);
  static void PaintLines(QPainter& p, const scene::Control& c, const QRect& r);
  static void PaintTextBox(QPainter& p, const scene::Control& c, const QRect& r);
  void PaintVisible(QPainter& p, const std::vector<const scene::Control*>& order, std::string_view parent,
                    double unit, std::string_view skip);

  PictureStore& pictures_;
  double scale_ = 1.0;
  // Per control: what was laid out for it last, and where it painted when the desktop last looked. Both are
  // as many as the scene has controls, whatever the number of hands played.
  std::unordered_map<const scene::Control*, LaidOutText> texts_;
  std::unordered_map<const scene::Control*, QRect> extents_;
};

}  // namespace qimbo::desktop
