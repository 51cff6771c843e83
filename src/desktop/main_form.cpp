#include "desktop/main_form.h"

#include <QCloseEvent>
#include <QCursor>
#include <QEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <algorithm>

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
  const bool all = damage.all || !synced_;
  if (all) painter_.Forget();
  synced_ = true;
  shownRevision_ = revision;

  const QRect place = PixelRect(*form, kTwips);
  if (!place.isEmpty() && place != geometry()) setGeometry(place);
  const QString caption = QString::fromStdString(form->text);
  if (caption != windowTitle()) setWindowTitle(caption);
  table_->Sync();
  for (int i = 0; i < 2; ++i) {
    if (!webPanels_[i]) continue;
    if (const scene::Control* panel = client_.scene.Find(i == 0 ? "WebBrowser1" : "WebBrowser2")) {
      webPanels_[i]->Follow(*panel);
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
  const int right = width() - 1;
  if (!all && size() == notedSize_) {
    QRegion region;
    for (const scene::Control* c : damage.controls) {
      if (c->window == scene::kMainForm && c->parent == scene::kMainForm && c->name != "Pic1")
        painter_.AddDamage(region, *c, kTwips, right);
    }
    if (!region.isEmpty()) update(region & rect());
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
  p.setClipRegion(event->region());
  p.fillRect(rect(), Qt::black);
  PaintFrame(p);
  painter_.PaintChildren(p, client_.scene, scene::kMainForm, kTwips, "Pic1");
}

// The frame's pieces of the artwork as the core painted them, in twips; an operator's artwork may be drawn
// at a finer grain than a pixel to 15 twips.
void MainForm::PaintFrame(QPainter& p) {
  if (client_.shell.paintedFrame.empty()) return;
  const QPixmap skin = pictures_.Picture(table::kSkinPicture);
  if (skin.isNull()) return;
  const double sx = skin.width() / (690.0 / kTwips);
  const double sy = skin.height() / (3300.0 / kTwips);
  for (const shell::FramePiece& piece : client_.shell.paintedFrame) {
    const QRectF target(piece.x / kTwips, piece.y / kTwips, piece.w / kTwips, piece.h / kTwips);
    const QRectF source(piece.sourceX / kTwips * sx, piece.sourceY / kTwips * sy, piece.sourceW / kTwips * sx,
                        piece.sourceH / kTwips * sy);
    p.drawPixmap(target, skin, source);
  }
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
  input_.Hover(event->position());
  input_.FollowPointerShape(*this);
}

void MainForm::mousePressEvent(QMouseEvent* event) {
  if (const auto button = GameButton(event->button())) input_.Press(event->position(), *button);
  input_.FollowPointerShape(*this);
}

void MainForm::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) following_ = false;
  if (const auto button = GameButton(event->button())) input_.Release(event->position(), *button);
  input_.FollowPointerShape(*this);
}

void MainForm::mouseDoubleClickEvent(QMouseEvent* event) {
  if (const auto button = GameButton(event->button())) input_.DoubleClick(event->position(), *button);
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
  shell::OnMainWindowMoved(client_, event->pos().x() * kTwips, event->pos().y() * kTwips);
}

void MainForm::closeEvent(QCloseEvent* event) {
  // Closing the table window (from the window system) is the end of the program, with the game's own
  // farewell.
  event->accept();
  shell::UnloadMainWindow(client_);
}

}  // namespace qimbo::desktop
