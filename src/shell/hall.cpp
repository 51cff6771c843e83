/*
 * Talks to the hall, a separate window known by its title, by posting messages to it, and passes
 * its four known requests on to their handler. Nothing is posted while the title is blank. A
 * minimise or restore command that finds no such window ends the program, while a plain
 * notification does not check.
 */
#include "shell/hall.h"

#include "shell/session.h"
#include "state/client.h"
#include "text/gbk.h"

namespace qimbo::shell {

namespace {

bool TitleBlank(const Client& c) {
  return text::TrimBlanks(c.shell.HallWindowTitle).empty();
}

void SystemCommand(Client& c, std::uint32_t command) {
  if (TitleBlank(c)) return;
  if (!c.platform.hall.Find(c.shell.HallWindowTitle)) {
    EndForMissingHall(c);
    return;
  }
  c.platform.hall.Post(c.shell.HallWindowTitle, platform::kSysCommand, command, 0);
}

}  // namespace

void NotifyHall(Client& c, std::uint32_t message) {
  if (TitleBlank(c)) return;
  c.platform.hall.Post(c.shell.HallWindowTitle, message, 0, 0);
}

// A blank title counts as no hall here, so ReturnToHall ends the program, whereas SystemCommand
// quietly does nothing.
bool HallWindowExists(Client& c) {
  return !TitleBlank(c) && c.platform.hall.Find(c.shell.HallWindowTitle);
}

void RestoreHallWindow(Client& c) {
  SystemCommand(c, platform::kScRestore);
}

void MinimizeHallWindow(Client& c) {
  SystemCommand(c, platform::kScMinimize);
}

// A setup fault ends the program with status 1 and its own text; otherwise the status is 0.
void EndForMissingHall(Client& c) {
  const std::string fault = c.platform.hall.SetupFault();
  if (fault.empty()) {
    EndProgram(c, "the hall window has gone away");
  } else {
    EndProgramOnFault(c, fault);
  }
}

void OnHallLinkClosed(Client& c) {
  if (c.ended || HallWindowExists(c)) return;
  EndForMissingHall(c);
}

void OnHallMessage(Client& c, std::uint32_t message) {
  if (c.ended) return;
  switch (message) {
    case kHallStatus:
    case kHallLeave:
    case kHallLeaveNow:
    case kHallConnect:
      HandleHallRequest(c, message);
      break;
    default:
      break;  // every other number is not ours
  }
}

}  // namespace qimbo::shell
