#include "desktop/table_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>

#include "desktop/table_scale.h"
#include "state/client.h"

namespace qimbo::desktop {

namespace {

constexpr double kTwips = 15.0;
const QColor kTableCloth(0x1F, 0x5B, 0x3A);  // shows only where no background picture is set

}  // namespace

TableView::TableView(Client& client, const CoreEvents& events, const CoreInput& input, ScenePainter& painter,
                     QWidget* parent)
    : QWidget(parent),
      client_(client),
      painter_(painter),
      input_(client, events, input, "Pic1", 1.0),
      chat_(new ChatBox(client, events, input, this)),
      reader_(client, *this) {
  setObjectName(QStringLiteral("Pic1"));
  // The tiles rise under the pointer without a button held.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  hide();
}

void TableView::Sync() {
  const scene::Control* pic1 = client_.scene.Find("Pic1");
  if (!pic1) return;
  const QRect place = ScaledPlace(DesignPlace(*pic1, kTwips), painter_.Scale());
  if (place != geometry()) setGeometry(place);
  if (pic1->visible != isVisibleTo(parentWidget())) setVisible(pic1->visible);
  chat_->Sync(painter_.Scale());
  // A tile under a resting pointer may have become discardable, or gone, without the pointer moving.
  input_.FollowPointerShape(*this);
}

void TableView::Repaint(const scene::Damage& damage, bool all) {
  const scene::Control* pic1 = client_.scene.Find("Pic1");
  if (!pic1) return;
  const int right = DesignSize().width() - 1;
  if (!all && size() == notedSize_) {
    QRegion region;
    for (const scene::Control* c : damage.controls) {
      if (c->window != scene::kMainForm) continue;
      // The table's own picture, or where it stands: all of it.
      if (c == pic1) {
        all = true;
        break;
      }
      // The chat input is a widget of its own.
      if (c->parent == "Pic1" && c->name != "Chat") painter_.AddDamage(region, *c, 1.0, right);
    }
    if (!all) {
      if (!region.isEmpty()) update(ToScreen(region, painter_.Scale()) & rect());
      return;
    }
  }
  notedSize_ = size();
  painter_.NoteExtents(client_.scene, scene::kMainForm, "Pic1", 1.0, right);
  update();
}

void TableView::paintEvent(QPaintEvent* event) {
  LogPaint(objectName(), event->region());
  QPainter p(this);
  const QRect design(QPoint(0, 0), DesignSize());
  painter_.BeginDesign(p, design.size(), size(), event->region());
  const scene::Control* pic1 = client_.scene.Find("Pic1");
  p.fillRect(design, kTableCloth);
  if (pic1 && pic1->picture >= 0) painter_.PaintPicture(p, pic1->picture, design);
  // The chat input is a text box of its own on top.
  painter_.PaintChildren(p, client_.scene, "Pic1", 1.0, "Chat");
}

QSize TableView::DesignSize() const {
  const scene::Control* pic1 = client_.scene.Find("Pic1");
  return pic1 ? PixelRect(*pic1, kTwips).size() : size();
}

void TableView::mouseMoveEvent(QMouseEvent* event) {
  input_.Hover(ToDesign(event->position(), painter_.Scale()));
  input_.FollowPointerShape(*this);
}

void TableView::mousePressEvent(QMouseEvent* event) {
  if (const auto button = GameButton(event->button()))
    input_.Press(ToDesign(event->position(), painter_.Scale()), *button);
  input_.FollowPointerShape(*this);
}

void TableView::mouseReleaseEvent(QMouseEvent* event) {
  if (const auto button = GameButton(event->button()))
    input_.Release(ToDesign(event->position(), painter_.Scale()), *button);
  input_.FollowPointerShape(*this);
}

void TableView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (const auto button = GameButton(event->button()))
    input_.DoubleClick(ToDesign(event->position(), painter_.Scale()), *button);
  input_.FollowPointerShape(*this);
}

void TableView::keyPressEvent(QKeyEvent* event) {
  input_.Key(event->key());
}

}  // namespace qimbo::desktop
