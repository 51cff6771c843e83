#include "desktop/diagnostics.h"

#include <fcntl.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include "desktop/main_form.h"
#include "desktop/popup_windows.h"
#include "net/recorder.h"
#include "state/client.h"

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

void CatchDumpSignal() {
  if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction action {};
  action.sa_handler = OnUsr1;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGUSR1, &action, nullptr);
  sigset_t usr1;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  ::sigprocmask(SIG_UNBLOCK, &usr1, nullptr);
}

Diagnostics::Diagnostics(Client& client, MainForm& form, QString dataFolder)
    : client_(client), form_(form), folder_(QDir(dataFolder).filePath(QStringLiteral("diag"))) {
  CatchDumpSignal();
  if (g_pipe[0] < 0) return;
  // A signal that came before the table stood has left its byte in the pipe: the notifier sees it at once.
  notifier_ = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { OnSignal(); });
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

bool Diagnostics::Write(const QString& name, const QByteArray& bytes) {
  QFile file(QDir(folder_).filePath(name));
  const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                       file.write(bytes) == bytes.size() && file.flush();
  if (!written) {
    const QString reason = file.errorString();
    file.close();
    file.remove();  // no half-written report left behind
    std::fprintf(stderr, "qimbo: diagnostic dump not written: %s: %s\n",
                 QFile::encodeName(file.fileName()).constData(), reason.toLocal8Bit().constData());
    return false;
  }
  return true;
}

bool Diagnostics::Dump() {
  if (!QDir().mkpath(folder_)) {
    std::fprintf(stderr, "qimbo: diagnostic dump not written: cannot create the folder %s\n",
                 QFile::encodeName(folder_).constData());
    return false;
  }
  // Numbers go on after the newest report there (of this run or an earlier one), never into the gap the
  // oldest left: an older report is never overwritten, and the new one is never the first to be let go.
  for (const int number : DumpNumbers()) next_ = std::max(next_, number + 1);
  const int n = next_++;

  // The record first: the picture, written last, tells a reader that the whole report is there.
  if (const std::optional<std::string> record = net::RecordSoFar(client_)) {
    if (!Write(QStringLiteral("game-%1.qrec").arg(n), QByteArray::fromStdString(*record))) return false;
  }
  std::string text = client_.scene.ToJson();
  // A few run-wide flags beside the controls, for bug reports and tests that cannot see them on the screen.
  const std::size_t end = text.rfind('}');
  if (end != std::string::npos) {
    const auto flag = [](bool on) { return on ? "true" : "false"; };
    text.insert(end, std::string(",\"state\":{\"bossFlag\":") + flag(client_.shell.bossFlag) +
                         ",\"TitleButtonsNormal\":" + flag(client_.shell.TitleButtonsNormal) +
                         ",\"AdPanelFailed\":" + flag(client_.shell.AdPanelFailed) +
                         ",\"CountdownReset\":" + std::to_string(client_.table.CountdownReset) +
                         ",\"OwnMayDiscard\":" + flag(client_.table.OwnMayDiscard != 0) + "}");
    if (extraFields_) {
      std::string extra(1, ',');
      extra += extraFields_();
      text.insert(text.rfind('}'), extra);
    }
  }
  if (!Write(QStringLiteral("scene-%1.json").arg(n), QByteArray::fromStdString(text))) return false;

  form_.SyncFromScene();
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QPixmap picture = form_.grab();
  // The settlement sheet is a window of its own: while it is up, the picture shows it where it stands over
  // the table, as the player sees the end of the hand.
  if (PopupWindow* sheet = form_.Popup("Score"); sheet != nullptr && sheet->isVisible()) {
    QPainter painter(&picture);
    painter.drawPixmap(form_.mapFromGlobal(sheet->mapToGlobal(QPoint(0, 0))), sheet->grab());
  }
  if (!picture.save(&buffer, "PNG")) {
    std::fprintf(stderr, "qimbo: diagnostic dump not written: the table could not be drawn\n");
    return false;
  }
  if (!Write(QStringLiteral("table-%1.png").arg(n), png)) return false;
  RemoveOldDumps();
  return true;
}

// Dumps are for the report about to be sent, not an archive: only the newest pairs stay.
QList<int> Diagnostics::DumpNumbers() const {
  QList<int> numbers;
  static const QRegularExpression kName(QStringLiteral("^(scene|table)-([0-9]+)\\.(json|png)$"));
  for (const QString& name : QDir(folder_).entryList(QDir::Files)) {
    const QRegularExpressionMatch m = kName.match(name);
    if (!m.hasMatch()) continue;
    const int number = m.captured(2).toInt();
    if (!numbers.contains(number)) numbers.append(number);
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

void Diagnostics::RemoveOldDumps() {
  QDir dir(folder_);
  const QList<int> numbers = DumpNumbers();
  for (qsizetype i = 0; i + kKeptDumps < numbers.size(); ++i) {
    dir.remove(QStringLiteral("scene-%1.json").arg(numbers[i]));
    dir.remove(QStringLiteral("table-%1.png").arg(numbers[i]));
    dir.remove(QStringLiteral("game-%1.qrec").arg(numbers[i]));
  }
}

}  // namespace qimbo::desktop
