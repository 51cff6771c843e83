#pragma once

#include <QWidget>

#include "desktop/chat_box.h"
#include "desktop/control_input.h"
#include "desktop/scene_painter.h"
#include "desktop/table_accessible.h"

namespace qimbo {
struct Client;
}

namespace qimbo::desktop {

// The table picture Pic1: a child of the main window at the scene's place for it, painting every visible
// control placed on the table in stacking order, and passing the player's pointer and keys to the core.
class TableView : public QWidget {
 public:
  TableView(Client& client, const CoreEvents& events, const CoreInput& input, ScenePainter& painter,
            QWidget* parent);

  // Follows the scene's Pic1 control: place, size and visibility.
  void Sync();
  // Repaints the table where the damaged controls placed on it were and are (all of it with `all`, or when
  // its size changed since it last looked).
  void Repaint(const scene::Damage& damage, bool all);

  ChatBox& Chat() { return *chat_; }
  // The table picture's size as designed: what it paints in and what its controls are placed on.
  QSize DesignSize() const;
  // What a screen reader is told of the table; Follow after the scene changed tells it what moved.
  TableReader& Reader() { return reader_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Tab is the game's key on the table (it steps over the main buttons), not a move of the keyboard focus.
  bool focusNextPrevChild(bool) override { return false; }

 private:
  Client& client_;
  ScenePainter& painter_;
  ControlInput input_;
  ChatBox* chat_;    // owned as a child widget
  QSize notedSize_;  // the size the painter noted its controls' places at
  TableReader reader_;
};

}  // namespace qimbo::desktop
