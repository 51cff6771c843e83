#pragma once

#include <QWidget>

#include "desktop/control_input.h"
#include "desktop/popup_windows.h"
#include "desktop/scene_painter.h"
#include "desktop/table_view.h"
#include "desktop/web_panel.h"
#include "state/shell_state.h"

namespace qimbo {
struct Client;
}

namespace qimbo::desktop {

// The table window MainForm: borderless, placed and sized from the scene's MainForm control (twips),
// captioned with its text, shown, minimised or hidden as the core says. It holds the table picture and paints
// the controls placed on the window itself around it, and owns the pop-up windows shown over it.
class MainForm : public QWidget {
 public:
  // `input` is where the player's pointer and keys go: the core's entry points unless a test records them.
  MainForm(Client& client, const CoreEvents& events, PictureStore& pictures, CoreInput input = {});

  // Brings the window up to date with the scene after a core event. Nothing happens when the scene has not
  // changed since the last call, so an idle table never repaints.
  void SyncFromScene();
  // Repaints everything: a picture changed under the scene's feet (the item component's chests came).
  void RepaintAll();

  TableView& Table() { return *table_; }
  // The two advertisement panels, placed on the table picture and kept at their controls' places.
  void SetWebPanels(QtWebPanel* first, QtWebPanel* second);
  // The window follows the pointer until the left button is released (the drag strip's move, where the
  // window manager does not run it).
  void FollowPointer();
  // A pop-up window's widget, or none while the core has never shown that window.
  PopupWindow* Popup(const std::string& window) const { return popups_.Find(window); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // The player (or the desktop) minimised or restored the window: the core hears of it.
  void changeEvent(QEvent* event) override;
  // The desktop's move loop dragged the window: the core keeps its place.
  void moveEvent(QMoveEvent* event) override;

 private:
  void ApplyShowState(bool visible, bool minimized);
  // Repaints the window itself where its damaged controls were and are, and all of it when the frame's
  // artwork or the window's size changed.
  void Repaint(const scene::Damage& damage, bool all);
  void PaintFrame(QPainter& p);
  // The window's size as designed, in pixels: what it paints in and what the core's controls are placed on.
  QSize DesignSize() const;

  Client& client_;
  const CoreEvents& events_;
  CoreInput coreInput_;
  PictureStore& pictures_;
  ScenePainter painter_;
  TableView* table_;  // owned as a child widget
  ControlInput input_;
  PopupWindows popups_;
  QtWebPanel* webPanels_[2] = {nullptr, nullptr};
  bool following_ = false;
  QPoint followOffset_;  // from the window's corner to the pointer
  bool synced_ = false;
  unsigned long long shownRevision_ = 0;
  bool shownVisible_ = false;
  bool shownMinimized_ = false;
  std::vector<shell::FramePiece> shownFrame_;
  QSize notedSize_;
};

}  // namespace qimbo::desktop
