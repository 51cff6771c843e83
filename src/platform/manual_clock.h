#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/timer.h"

namespace qimbo::platform {

// A clock whose time moves only when its owner moves it: a game record replayed on the record's own time,
// or a test stepping the table. Due timers fire in the order they fall due, each tick one event between the
// edges, and keep the rule of the window system's timers: a timer never fires inside its own handler (a
// pause in the handler lets the other timers run, not this one), unless the handler started it afresh, which
// makes it a new timer. A pause (WaitSeconds) moves the time on at once, firing what falls due meanwhile.
// The time of day and the date stamp are left to the owner.
class ManualClock : public Clock {
 public:
  long long NowMs() const override { return now_; }
  std::unique_ptr<Timer> CreateTimer(int intervalMs, std::function<void()> onTick) override;
  void WaitSeconds(double seconds) override { RunTo(now_ + Ms(seconds)); }
  void SleepSeconds(double seconds) override;
  void SetEventEdges(EventEdges edges) override { edges_ = std::move(edges); }

  // Fires every timer due up to `ms` in the order they fall due, then stands at `ms` (or later, when a
  // handler's pause went beyond it).
  void RunTo(long long ms);
  // One event of the program (a tick, a frame handed over, a test's own step), between its edges.
  void Event(const std::function<void()>& run) const;

  // The time and each timer's settings at one moment, to wind the clock back there later. Timers created
  // after the save are switched off by the restore.
  struct Moment {
    long long now = 0;
    struct Timer {
      int interval = 0;
      bool enabled = false;
      long long due = 0;
    };
    std::vector<Timer> timers;
  };
  Moment Save() const;
  void Restore(const Moment& m);

  // Seconds as whole milliseconds, the way every pause is counted.
  static long long Ms(double seconds);

 protected:
  void Before() const {
    if (edges_.before) edges_.before();
  }
  void After() const {
    if (edges_.after) edges_.after();
  }
  // The time moved on by a blocking pause: no timer fired meanwhile.
  void Blocked(long long toMs);

 private:
  struct TimerData;
  class ManualTimer;

  long long now_ = 0;
  std::vector<std::shared_ptr<TimerData>> timers_;
  EventEdges edges_;
};

}  // namespace qimbo::platform
