/*
 * Takes the single-instance lock, prints warnings and ends the program. The lock lasts as long as
 * the descriptor in lockFd_ stays open, from a successful AcquireSingleInstance until the
 * destructor or the end of the process.
 */
#include "desktop/desktop_process.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>

namespace qimbo::desktop {

DesktopProcess::DesktopProcess(QString runtimeDir) : runtimeDir_(std::move(runtimeDir)) {}

DesktopProcess::~DesktopProcess() {
  if (lockFd_ >= 0) ::close(lockFd_);
}

bool DesktopProcess::AcquireSingleInstance() {
  if (lockFd_ >= 0) return true;
  if (runtimeDir_.isEmpty()) return false;
  const QByteArray path = QFile::encodeName(QDir(runtimeDir_).filePath(QStringLiteral("client.lock")));
  const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  int rc;
  do {
    // Does not wait: a lock held by another client fails at once, and only an interrupting signal
    // leads to another try.
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    ::close(fd);
    return false;
  }
  lockFd_ = fd;
  return true;
}

void DesktopProcess::EndProgram(int status, const std::string& why) {
  if (!why.empty()) Warn(why);
  // _exit skips the C library's own flushing, so buffered output would be lost.
  std::fflush(stdout);
  std::fflush(stderr);
  ::_exit(status);
}

void DesktopProcess::Warn(const std::string& line) {
  std::fprintf(stderr, "qimbo: %s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace qimbo::desktop
