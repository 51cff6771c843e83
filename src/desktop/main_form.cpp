#include "desktop/main_form.h"

#include <QCloseEvent>
#include <QCursor>
#include <QEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QScreen>
#include <algorithm>

#include "desktop/table_scale.h"
#include "shell/chrome.h"
#include "shell/session.h"
#include "state/client.h"
#include "state/pictures.h"

namespace qimbo::desktop {

namespace {

constexpr double kTwips = 15.0;

}  // namespace

MainForm::MainForm(Client& client, const CoreEvents& events, PictureStore& pictures, CoreInput input)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      client_(client),
      events_(events),
      coreInput_(std::move(input)),
      pictures_(pictures),
      painter_(pictures),
      table_(new TableView(client, events, coreInput_, painter_, this)),
      input_(client, events, coreInput_, std::string(scene::kMainForm), kTwips),
      popups_(client, painter_, this, &events, &coreInput_) {
  setObjectName(QStringLiteral("MainForm"));
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setWindowIcon(QIcon(pictures.Picture(table::kIconPicture)));
}

void MainForm::SetWebPanels(QtWebPanel* first, QtWebPanel* second) {
  webPanels_[0] = first;
  webPanels_[1] = second;
  for (QtWebPanel* panel : webPanels_) {
    if (panel) panel->SetHost(table_);
  }
}

void MainForm::SyncFromScene() {
  const unsigned long long revision = client_.scene.Revision();
  if (synced_ && revision == shownRevision_) return;
  const scene::Control* form = client_.scene.Find(scene::kMainForm);
  if (!form) return;  // the table's controls are not made yet
  // Everything the first time, and whenever the scene says so; after that only what changed.
  scene::Damage damage = client_.scene.TakeDamage();
  bool all = damage.all || !synced_;
  if (all) painter_.Forget();
  synced_ = true;
  shownRevision_ = revision;

  // The window is placed and sized as designed, then drawn as much larger as the player chose and the
  // screen has room for; everything in it and the pop-ups over it follow.
  const QRect design = PixelRect(*form, kTwips);
  const QScreen* on = screen();
  const double scale =
      ChosenScale(client_.aids.tableScale, on ? on->availableGeometry().size() : QSize(), design.size());
  if (scale != painter_.Scale()) {
    painter_.SetScale(scale);
    painter_.Forget();
    all = true;
  }
  const QRect place = ScaledPlace(DesignPlace(*form, kTwips), scale);
  if (!place.isEmpty() && place != geometry()) setGeometry(place);
  const QString caption = QString::fromStdString(form->text);
  if (caption != windowTitle()) setWindowTitle(caption);
  table_->Sync();
  for (int i = 0; i < 2; ++i) {
    if (!webPanels_[i]) continue;
    if (const scene::Control* panel = client_.scene.Find(i == 0 ? "WebBrowser1" : "WebBrowser2")) {
      webPanels_[i]->Follow(*panel, painter_.Scale());
    }
  }
  // The table is a child window of its own: repainting the window around it does not repaint it, and a
  // change on the table never repaints the window around it.
  Repaint(damage, all);
  table_->Repaint(damage, all);
  table_->Reader().Follow();
  ApplyShowState(form->visible, form->minimized);
  // After the main window, so a pop-up the core opens together with the window stays in front of it.
  popups_.Sync(damage, all);
}

void MainForm::RepaintAll() {
  painter_.Forget();
  const scene::Damage none;
  Repaint(none, true);
  table_->Repaint(none, true);
  popups_.Sync(none, true);
}

void MainForm::Repaint(const scene::Damage& damage, bool all) {
  const std::vector<shell::FramePiece>& frame = client_.shell.paintedFrame;
  const auto samePiece = [](const shell::FramePiece& a, const shell::FramePiece& b) {
    return a.sourceX == b.sourceX && a.sourceY == b.sourceY && a.sourceW == b.sourceW &&
           a.sourceH == b.sourceH && a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
  };
  if (!std::equal(frame.begin(), frame.end(), shownFrame_.begin(), shownFrame_.end(), samePiece)) {
    shownFrame_ = frame;
    all = true;
  }
  const int right = DesignSize().width() - 1;
  if (!all && size() == notedSize_) {
    QRegion region;
    for (const scene::Control* c : damage.controls) {
      if (c->window == scene::kMainForm && c->parent == scene::kMainForm && c->name != "Pic1")
        painter_.AddDamage(region, *c, kTwips, right);
    }
    if (!region.isEmpty()) update(ToScreen(region, painter_.Scale()) & rect());
    return;
  }
  notedSize_ = size();
  painter_.NoteExtents(client_.scene, scene::kMainForm, scene::kMainForm, kTwips, right);
  update();
}

void MainForm::ApplyShowState(bool visible, bool minimized) {
  // Only changes are applied: the player may restore or minimise the window through the desktop meanwhile,
  // and an unrelated change of the table must not undo that.
  if (shownVisible_ == visible && shownMinimized_ == minimized) return;
  const bool wasVisible = shownVisible_;
  shownVisible_ = visible;
  shownMinimized_ = minimized;
  if (!visible) {
    hide();
  } else if (minimized) {
    showMinimized();
  } else {
    showNormal();
    raise();
    activateWindow();
    if (!wasVisible) table_->setFocus();
  }
}

void MainForm::paintEvent(QPaintEvent* event) {
  LogPaint(objectName(), event->region());
  QPainter p(this);
  const QSize design = DesignSize();
  painter_.BeginDesign(p, design, size(), event->region());
  p.fillRect(QRect(QPoint(0, 0), design), Qt::black);
  PaintFrame(p);
  painter_.PaintChildren(p, client_.scene, scene::kMainForm, kTwips, "Pic1");
}

// The frame's pieces of the artwork as the core painted them, in twips; an operator's artwork may be drawn
// at a finer grain than a pixel to 15 twips.
void MainForm::PaintFrame(QPainter& p) {
  if (client_.shell.paintedFrame.empty()) return;
  // Drawn larger, the artwork is painted at the size it takes on the screen.
  const double grain = painter_.Scale() * devicePixelRatioF();
  const QSize natural = PictureStore::NaturalSize(table::kSkinPicture);
  const QPixmap skin = grain == 1.0
                           ? pictures_.Picture(table::kSkinPicture)
                           : pictures_.Scaled(table::kSkinPicture, (QSizeF(natural) * grain).toSize());
  if (skin.isNull()) return;
  p.setRenderHint(QPainter::SmoothPixmapTransform, grain != 1.0);
  const double sx = skin.width() / (690.0 / kTwips);
  const double sy = skin.height() / (3300.0 / kTwips);
  for (const shell::FramePiece& piece : client_.shell.paintedFrame) {
    const QRectF target(piece.x / kTwips, piece.y / kTwips, piece.w / kTwips, piece.h / kTwips);
    const QRectF source(piece.sourceX / kTwips * sx, piece.sourceY / kTwips * sy, piece.sourceW / kTwips * sx,
                        piece.sourceH / kTwips * sy);
    p.drawPixmap(target, skin, source);
  }
}

QSize MainForm::DesignSize() const {
  const scene::Control* form = client_.scene.Find(scene::kMainForm);
  return form ? PixelRect(*form, kTwips).size() : size();
}

void MainForm::FollowPointer() {
  following_ = true;
  followOffset_ = QCursor::pos() - pos();
}

void MainForm::mouseMoveEvent(QMouseEvent* event) {
  if (following_) {
    if (event->buttons() & Qt::LeftButton) {
      move(event->globalPosition().toPoint() - followOffset_);
      return;
    }
    following_ = false;
  }
  input_.Hover(ToDesign(event->position(), painter_.Scale()));
  input_.FollowPointerShape(*this);
}

void MainForm::mousePressEvent(QMouseEvent* event) {
  if (const auto button = GameButton(event->button()))
    input_.Press(ToDesign(event->position(), painter_.Scale()), *button);
  input_.FollowPointerShape(*this);
}

void MainForm::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) following_ = false;
  if (const auto button = GameButton(event->button()))
    input_.Release(ToDesign(event->position(), painter_.Scale()), *button);
  input_.FollowPointerShape(*this);
}

void MainForm::mouseDoubleClickEvent(QMouseEvent* event) {
  if (const auto button = GameButton(event->button()))
    input_.DoubleClick(ToDesign(event->position(), painter_.Scale()), *button);
  input_.FollowPointerShape(*this);
}

void MainForm::keyPressEvent(QKeyEvent* event) {
  input_.Key(event->key());
}

void MainForm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange || client_.ended || !shownVisible_) return;
  const bool minimized = isMinimized();
  if (minimized == shownMinimized_) return;  // the core's own wish, carried out
  shownMinimized_ = minimized;
  shell::OnMainWindowResized(client_, minimized);
  events_.Ran();
}

void MainForm::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (client_.ended || !shownVisible_ || isMinimized()) return;
  // The core keeps the window's place as designed; the screen shows it scaled.
  const QPointF at = ToDesign(QPointF(event->pos()), painter_.Scale());
  shell::OnMainWindowMoved(client_, at.x() * kTwips, at.y() * kTwips);
}

void MainForm::closeEvent(QCloseEvent* event) {
  // Closing the table window (from the window system) is the end of the program, with the game's own
  // farewell.
  event->accept();
  shell::UnloadMainWindow(client_);
}

}  // namespace qimbo::desktop
