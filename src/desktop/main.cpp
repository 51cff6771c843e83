// qimbo: the table client. The game hall starts it with the launch string; it runs until the hall goes away,
// the player leaves for good or the game ends it.
#include <QApplication>
#include <QStringList>
#include <cstdio>

#include "actions/robot_mode.h"
#include "desktop/desktop_services.h"
#include "desktop/diagnostics.h"
#include "desktop/folders.h"
#include "desktop/main_form.h"
#include "desktop/picture_store.h"
#include "desktop/replay.h"
#include "desktop/table_accessible.h"
#include "desktop/web_panel.h"
#include "items/item_flow.h"
#include "platform/item_plugin_loader.h"
#include "shell/startup.h"
#include "sound/sound_settings.h"
#include "state/client.h"

namespace {

// Every argument after the program's name, joined by single blanks: the hall passes the launch string either
// whole (quoted) or split at its blanks. Invalid UTF-8 becomes U+FFFD rather than vanishing.
std::string LaunchString(int argc, char** argv) {
  QStringList parts;
  for (int i = 1; i < argc; ++i) parts << QString::fromUtf8(argv[i]);
  return parts.join(QLatin1Char(' ')).toStdString();
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything else: a bug-report signal sent while the program starts must not end it.
  qimbo::desktop::CatchDumpSignal();
  const std::string launch = LaunchString(argc, argv);
  // Without any display the table still plays, headless, instead of failing to start.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  // Qt sees only the program's name: a launch field must never be taken for one of Qt's own options.
  static int qtArgc = 1;
  // The advertisement panels' web engine (loaded only once a panel has a page) draws its pages in software,
  // so the table never makes a graphics context: start-up and memory stay those of a plain window. Only an
  // operator who asks for the panels on the graphics card pays for the contexts, from the start, because the
  // web engine must share them with the window before the application exists.
  if (qimbo::desktop::WebPanelsOnGraphicsCard()) QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  // On X11 the window's pixels go to the X server over the connection, not through a shared-memory image:
  // with shared memory every repaint of a place just shown waits for the X server's answer first (a round
  // trip, waking the program's X thread and then the program), and a table at rest repaints only small
  // places, such as the seat-change caption three times a second. Copying a few kilobytes costs less.
  if (qEnvironmentVariableIsEmpty("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
  QApplication app(qtArgc, argv);
  QApplication::setApplicationName(QStringLiteral("qimbo"));
  qimbo::desktop::InstallTableAccessibility();
  if (const int status = qimbo::desktop::ReplayFromArguments(argc, argv); status >= 0) return status;

  QString runtimeError;
  const std::optional<QString> runtime = qimbo::desktop::RuntimeFolder(&runtimeError);
  if (!runtime) {
    std::fprintf(stderr, "qimbo: %s\n", runtimeError.toLocal8Bit().constData());
    return 1;
  }

  qimbo::desktop::DesktopServices services(*runtime, qimbo::desktop::DataFolder());
  qimbo::Client client(services.Services(), qimbo::desktop::GameFolder().toStdString());
  // The client's own sounds lie beside the program (or where it was installed), wherever the game folder is.
  client.sound.builtFolder = qimbo::desktop::BuiltSoundsFolder().toStdString();
  qimbo::desktop::PictureStore pictures(qimbo::desktop::GameFolder());
  qimbo::desktop::MainForm form(client, services.Events(), pictures);
  services.MessageBox().SetParent(&form);
  services.Windows().SetWindow(&form);
  services.Windows().SetMoveFallback([&form] { form.FollowPointer(); });
  form.SetWebPanels(&services.WebPanel1(), &services.WebPanel2());
  // The operator's host of the game-information page, for operators who run their own.
  if (const QString host = qEnvironmentVariable("QIMBO_INFO_HOST"); !host.isEmpty())
    client.shell.infoHost = host.toStdString();
  // The item component of the game folder, and the chest pictures it hands over once it is loaded.
  qimbo::platform::DlItemPluginLoader itemLoader(qimbo::desktop::GameFolder().toStdString(),
                                                 services.Services().process);
  client.items.loader = &itemLoader;
  unsigned itemPictures = 0;
  services.Events().SetAfterEvent([&form, &client, &pictures, &itemPictures] {
    if (client.items.pictureRevision != itemPictures) {
      itemPictures = client.items.pictureRevision;
      for (int id : {qimbo::items::kClosedChestPicture, qimbo::items::kOpenedChestPicture}) {
        const std::vector<std::uint8_t>& bytes = *qimbo::items::ItemPicture(client, id);
        pictures.Supply(id, QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                       static_cast<qsizetype>(bytes.size())));
      }
      form.RepaintAll();
    }
    form.SyncFromScene();
  });
  qimbo::desktop::Diagnostics diagnostics(client, form, qimbo::desktop::DataFolder());
  qimbo::desktop::SetUpRecording(client);

  qimbo::shell::Startup(client, launch);
  // QIMBO_ROBOT=1 seats the computer player from the first hand on, as the hidden chat phrase does later:
  // for unattended tables and tests. Start-up itself switches it off, so it comes after.
  if (!client.ended && qEnvironmentVariable("QIMBO_ROBOT") == QLatin1String("1")) {
    qimbo::actions::SeatRobotFromStart(client);
  }
  form.SyncFromScene();
  // The sound module comes right after the first window is on the screen, not at the first sound: what the
  // table asks to hear until then (the start music) waits for it and plays at once, and a module that cannot
  // be had leaves the table playing with sound off.
  services.Sound().SetLost([&client, &form] {
    qimbo::sound::LoseSoundOutput(client);
    form.SyncFromScene();
  });
  services.Sound().LoadOnceShown(form);
  return QApplication::exec();
}
