#pragma once

#include <QString>

#include "platform/process.h"

namespace qimbo::desktop {

// The running table client: one per user, held by an exclusive lock on "<runtime>/client.lock" for the life
// of the process (the system drops the lock however the process ends, so a crash never blocks the next
// start).
class DesktopProcess : public platform::Process {
 public:
  // An empty runtime folder means no lock can be taken: the client then counts as already running.
  explicit DesktopProcess(QString runtimeDir);
  ~DesktopProcess() override;

  bool AcquireSingleInstance() override;
  // Flushes standard output and error and ends the process at once, without unwinding: the game has already
  // said everything it has to say.
  [[noreturn]] void EndProgram(int status, const std::string& why) override;
  void Warn(const std::string& line) override;

 private:
  QString runtimeDir_;
  int lockFd_ = -1;
};

}  // namespace qimbo::desktop
