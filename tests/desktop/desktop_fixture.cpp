/*
 * Builds what the desktop tests stand on: a polling wait, a folder of one-colour pictures and a
 * table window over fake services. Start sends a launch string through the shell's start-up into
 * the client and then syncs the form with the scene. RenderTable syncs once more before it grabs
 * the table, so a scene changed directly by a test is in the picture.
 */
#include "desktop_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include "shell/startup.h"

namespace qimbo::desktop::testing {

bool WaitUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    // The condition is tested before the clock, so one that already holds gives true even when
    // `ms` is 0.
    if (clock.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

SolidPictures::SolidPictures() {
  QDir(dir_.path()).mkpath(QStringLiteral("pictures"));
}

void SolidPictures::Add(int id, QColor color, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(color);
  image.save(QDir(dir_.path()).filePath(QStringLiteral("pictures/%1.png").arg(id)));
}

TableWindow::TableWindow(const QString& gameFolder, CoreInput input)
    : client(services, gameFolder.toStdString()),
      pictures(gameFolder),
      form(client, events, pictures, std::move(input)) {
  events.SetAfterEvent([this] { form.SyncFromScene(); });
}

void TableWindow::Start(const std::string& caption) {
  fake.hall.hallTitle = "Test Hall";
  shell::Startup(client, "tester$key$127.0.0.1$9$Room 1$0$$0$$$1$Test Hall$" + caption + "$0$0$");
  Sync();
}

QImage TableWindow::RenderTable() {
  Sync();
  return form.Table().grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace qimbo::desktop::testing
