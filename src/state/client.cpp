/*
 * Ends the program a single time, whichever entry point is called: the first call disables the
 * timers and then hands the status and reason to the platform.
 */
#include "state/client.h"

#include "state/heartbeat.h"

namespace qimbo {

namespace {

void End(Client& c, int status, const std::string& why) {
  if (c.ended) return;
  c.ended = true;
  // The timers are dereferenced unchecked, so they must exist by now.
  c.TimerBong->SetEnabled(false);
  c.TimerKeepAlive->SetEnabled(false);
  c.reconnectStart->SetEnabled(false);
  c.reconnectAttempt->SetEnabled(false);
  c.TimerShuffle->SetEnabled(false);
  c.TimerChat->SetEnabled(false);
  for (auto& fade : c.tmrFadeIn) fade->SetEnabled(false);
  c.platform.process.EndProgram(status, why);
}

}  // namespace

void EndProgram(Client& c, const std::string& why) {
  End(c, 0, why);
}

void EndProgramOnFault(Client& c, const std::string& why) {
  End(c, 1, why);
}

}  // namespace qimbo
