#include "desktop/diagnostics.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <cerrno>
#include <csignal>

#include "desktop/main_form.h"
#include "shell/client.h"

namespace qimbo::desktop {

namespace {

int g_pipe[2] = {-1, -1};

// Runs inside the signal: only an async-signal-safe write of one byte.
void OnUsr1(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

Diagnostics::Diagnostics(Client& client, MainForm& form, QString dataFolder)
    : client_(client), form_(form), folder_(QDir(dataFolder).filePath(QStringLiteral("diag"))) {
  if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { OnSignal(); });
  struct sigaction action {};
  action.sa_handler = OnUsr1;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGUSR1, &action, nullptr);
}

Diagnostics::~Diagnostics() {
  if (!notifier_) return;
  struct sigaction action {};
  action.sa_handler = SIG_IGN;  // a late signal must not end the program while it winds down
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGUSR1, &action, nullptr);
}

void Diagnostics::OnSignal() {
  char bytes[64];
  bool signalled = false;
  while (::read(g_pipe[0], bytes, sizeof bytes) > 0) signalled = true;
  // Several signals before the loop woke up make one dump: they asked for the same moment.
  if (signalled) Dump();
}

bool Diagnostics::Dump() {
  if (!QDir().mkpath(folder_)) return false;
  const QDir dir(folder_);
  // Numbers go on from earlier runs, so an older report is never overwritten.
  while (dir.exists(QStringLiteral("scene-%1.json").arg(next_)) ||
         dir.exists(QStringLiteral("table-%1.png").arg(next_))) {
    ++next_;
  }
  const int n = next_++;

  QFile json(dir.filePath(QStringLiteral("scene-%1.json").arg(n)));
  if (!json.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const std::string text = client_.scene.ToJson();
  const bool written =
      json.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
  json.close();

  form_.SyncFromScene();
  const QPixmap picture = form_.grab();
  return written && picture.save(dir.filePath(QStringLiteral("table-%1.png").arg(n)), "PNG");
}

}  // namespace qimbo::desktop
