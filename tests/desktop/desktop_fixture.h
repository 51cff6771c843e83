#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "desktop/core_events.h"
#include "desktop/core_input.h"
#include "desktop/main_form.h"
#include "desktop/picture_store.h"
#include "desktop/qt_screen.h"
#include "state/client.h"
#include "support/fake_platform.h"

namespace qimbo::desktop::testing {

// Runs the event loop until `done` holds or `ms` have passed; true when it holds.
bool WaitUntil(const std::function<bool()>& done, int ms = 5000);

// A game folder whose pictures are operator files of one colour each, so a test knows every pixel they paint.
class SolidPictures {
 public:
  SolidPictures();
  void Add(int id, QColor color, QSize size = {50, 58});
  QString Folder() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
};

// The table window over a client whose network, hall, sound and clock are fakes, on the real screen, so a
// test can start the table, change the scene and look at the window.
class TableWindow {
 public:
  // `input` replaces the core's input entry points, for tests of where the pointer's events go.
  explicit TableWindow(const QString& gameFolder = QString(), CoreInput input = {});

  // Start-up with a hall-mode launch string (the fake hall is there), then the window follows the scene.
  void Start(const std::string& caption = "Qimbo");
  void Sync() { form.SyncFromScene(); }
  // The table picture as drawn now.
  QImage RenderTable();
  // Core events that change nothing, like idle heartbeats, each followed by the window's own events.
  void RunIdleEvents(int count = 5) {
    for (int i = 0; i < count; ++i) {
      events.Ran();
      QCoreApplication::processEvents();
    }
  }

  qimbo::testing::FakePlatform fake;
  QtScreen screen;
  platform::Services services{fake.clock, fake.socket, fake.hall,    fake.messageBox, fake.process,  screen,
                              fake.sound, fake.files,  fake.windows, fake.webPanel1,  fake.webPanel2};
  CoreEvents events;
  Client client;
  PictureStore pictures;
  MainForm form;
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}  // namespace qimbo::desktop::testing
