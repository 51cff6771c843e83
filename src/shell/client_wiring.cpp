// The aggregate's timers and socket lead into the stages and handlers of the subsystems above it; only the
// main loop's floor sees them all, so the constructor is defined here.

#include "chat/chat_input.h"
#include "net/reconnect.h"
#include "net/recorder.h"
#include "net/transport.h"
#include "shell/main_loop.h"
#include "state/client.h"
#include "state/heartbeat.h"
#include "table/seat_bubble.h"
#include "table/seat_change.h"

namespace qimbo {

// The timers and socket handlers created here capture `this`, so the client must stay at one
// address for as long as they can fire; moving or copying it would leave them pointing at the old
// object.
Client::Client(platform::Services& services, std::string folder)
    : platform(services), gameFolder(std::move(folder)) {
  TimerBong = std::make_unique<shell::Heartbeat>(
      platform.clock, loop.beat, 50,
      shell::Heartbeat::Stages{[this] { shell::MainLoopTick(*this); },
                               [this] { return shell::IdleTicksAhead(*this); },
                               [this](long long ticks) { shell::CountIdleTicks(*this, ticks); }});
  TimerKeepAlive = platform.clock.CreateTimer(5000, [this] { net::KeepAliveTick(*this); });
  reconnectStart = platform.clock.CreateTimer(1, [this] { net::ReconnectStartTick(*this); });
  reconnectAttempt = platform.clock.CreateTimer(3000, [this] { net::ReconnectAttemptTick(*this); });
  TimerShuffle = platform.clock.CreateTimer(300, [this] { table::SeatChangeTick(*this); });
  TimerChat = platform.clock.CreateTimer(800, [this] { chat::TimerChatTick(*this); });
  // `p` is captured by value, so each of the four fade timers keeps its own index, 0 to 3.
  // Captured by reference it would dangle once the loop ends.
  for (int p = 0; p < 4; ++p) {
    tmrFadeIn[static_cast<std::size_t>(p)] =
        platform.clock.CreateTimer(table::kFadeTickMs, [this, p] { table::BubbleFadeTick(*this, p); });
  }
  platform.socket.SetHandlers(
      [this](std::span<const std::uint8_t> bytes) { return net::OnDataArrival(*this, bytes); },
      [this] { net::OnSocketClose(*this); });
}

namespace {

// Only the first call counts: `ended` is set before anything else, so a later call cannot replace
// the status or reason. Timers are switched off one by one, so a timer added to the constructor
// needs its line here too. The record is finished before the process is told to end.
void End(Client& c, int status, const std::string& why) {
  if (c.ended) return;
  c.ended = true;
  c.TimerBong->SetEnabled(false);
  c.TimerKeepAlive->SetEnabled(false);
  c.reconnectStart->SetEnabled(false);
  c.reconnectAttempt->SetEnabled(false);
  c.TimerShuffle->SetEnabled(false);
  c.TimerChat->SetEnabled(false);
  for (auto& fade : c.tmrFadeIn) fade->SetEnabled(false);
  net::FinishRecord(c);
  c.platform.process.EndProgram(status, why);
}

}  // namespace

// Ends with status 0, an ordinary end.
void EndProgram(Client& c, const std::string& why) {
  End(c, 0, why);
}

// Ends with status 1, so that whoever started the program can tell a fault from an ordinary end.
void EndProgramOnFault(Client& c, const std::string& why) {
  End(c, 1, why);
}

}  // namespace qimbo
