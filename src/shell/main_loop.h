#pragma once

namespace qimbo {
struct Client;
}

namespace qimbo::shell {

// One 50 ms heartbeat: every timed stage in its fixed order, with the heartbeat off while the tick runs so a
// pause inside a handler never lets another frame through.
void MainLoopTick(Client& c);
// The receive stage: the link's next frame decoded (or a waiting departure taken up), then dispatched to its
// command handler. DispatchFrame dispatches the frame the link has just decoded into Msg and info: the text
// of a chat line or an item message first, then the handler.
void ReceiveStage(Client& c);
void DispatchFrame(Client& c);

// How many of the coming ticks would only count, each stage's counter going up (0: the next tick does
// something); Heartbeat::kForever when nothing at all is pending.
long long IdleTicksAhead(const Client& c);
// Counts `ticks` such ticks as if they had run, exactly as the ticks themselves would have.
void CountIdleTicks(Client& c, long long ticks);

// Switching the heartbeat on and off from outside a tick (start-up, connect again) or from inside one
// (leaving the table, which must not be undone by the end of the tick).
void StartHeartbeat(Client& c);
void StopHeartbeat(Client& c);

// Run at the start of the receive stage: during a game, about 500 s without a frame means the server has
// gone.
void HallSilenceCheck(Client& c);

// The turn-timer label shows a number of seconds: red from 5 down, green above.
void ShowCountdownNumber(Client& c, int seconds, bool warningSound);

}  // namespace qimbo::shell
