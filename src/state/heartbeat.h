#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/timer.h"
#include "state/loop_state.h"

namespace qimbo::shell {

// The 50 ms heartbeat TimerBong. To the rest of the table it is a timer that is on or off and ticks every
// 50 ms while on. Most ticks at a quiet table only count: the link watch waits for its 40th tick, nothing
// else is armed. So the platform timer underneath sleeps until the first tick that does something, and the
// ticks it slept through are counted the moment they matter: ahead of any event (bytes on the socket, a hall
// message, input, another timer), which may change what the coming ticks do, and before the tick it woke
// for. After every event the heartbeat looks again at what is pending and wakes sooner if it must.
class Heartbeat {
 public:
  struct Stages {
    std::function<void()> tick;  // one tick of the main loop
    // How many of the coming ticks would only count (0: the next one does something); kForever when none
    // is pending at all.
    std::function<long long()> idleTicksAhead;
    // Counts `ticks` ticks that only count, as if they had run.
    std::function<void(long long ticks)> countIdleTicks;
  };
  static constexpr long long kForever = 1LL << 40;

  Heartbeat(platform::Clock& clock, HeartbeatState& state, int intervalMs, Stages stages);
  ~Heartbeat();
  Heartbeat(const Heartbeat&) = delete;
  Heartbeat& operator=(const Heartbeat&) = delete;

  // On or off as the table sees it. Switching it on starts a fresh interval: the first tick comes one
  // interval later (or later still, if that tick would only count).
  void SetEnabled(bool on);
  bool Enabled() const;

  // Counts the ticks slept through up to now. Runs ahead of every event.
  void CatchUp();
  // Sets the platform timer for the first tick that does something. Runs after every event.
  void Plan();
  // The thread was held up (a blocking pause) from `fromMs` to `toMs`: a plain timer would have fired once,
  // late, at the end, and gone on from there; so does the heartbeat.
  void Blocked(long long fromMs, long long toMs);

  // Off, the platform timer wakes for every tick, as a plain 50 ms timer would: the reference the sleeping
  // heartbeat is measured against.
  void SetDozing(bool on);
  // How often the platform timer has woken the program so far.
  long long WakeUps() const { return wakeUps_; }
  // The ticks run so far, slept through or not, counting the one running now: where a frame fell among
  // the ticks, which a game record keeps.
  long long Ticks() const { return ticks_; }
  // A replayed table runs exactly the ticks the live table ran before each frame: no tick beyond the
  // `last`-th runs until this is called again with a later one (kForever: no bound, the default). A tick
  // held back runs as soon as it is let through, late, as a tick of a busy machine does.
  void HoldAfter(long long last);

 private:
  void Fire();
  void Count(long long ticks);
  void CatchUpTo(long long nowMs);

  platform::Clock& clock_;
  HeartbeatState& state_;
  const int interval_;
  Stages stages_;
  std::unique_ptr<platform::Timer> timer_;
  bool Held() const { return ticks_ >= last_; }

  bool dozing_ = true;
  long long wakeUps_ = 0;
  long long ticks_ = 0;
  long long last_ = kForever;
};

}  // namespace qimbo::shell
