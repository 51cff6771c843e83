#pragma once

#include <functional>
#include <memory>
#include <string>

namespace qimbo::platform {

// A repeating timer like the form timers of the table window: while enabled it fires every `interval`
// milliseconds; enabling it (again) starts a fresh interval.
class Timer {
 public:
  virtual ~Timer() = default;
  virtual void SetEnabled(bool on) = 0;
  virtual bool Enabled() const = 0;
  virtual void SetInterval(int ms) = 0;
  virtual int Interval() const = 0;
};

struct EventEdges {
  std::function<void()> before;  // ahead of every event
  std::function<void()> after;   // once the event has been handled
  // The thread was held up from `fromMs` to `toMs` (SleepSeconds): no timer fired in between, and one that
  // fell due meanwhile fires once, late.
  std::function<void(long long fromMs, long long toMs)> blocked;
};

// The clock, the timers and the two kinds of pause. The core never reads the time any other way.
class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since some fixed point; never wraps (unlike the old tick count at midnight).
  virtual long long NowMs() const = 0;
  // The local time of day in seconds since midnight (0-86399): the time stamps the ticker shows.
  virtual int SecondsOfDay() const = 0;
  // The local date and time as "yyyymmdd-hhmmss": the names of the game records.
  virtual std::string LocalStamp() const = 0;
  // A timer owned by the caller, created disabled.
  virtual std::unique_ptr<Timer> CreateTimer(int intervalMs, std::function<void()> onTick) = 0;
  // Keeps handling window, socket and timer events until `seconds` have passed.
  virtual void WaitSeconds(double seconds) = 0;
  // Blocks the user-interface thread for `seconds`, rounded to milliseconds.
  virtual void SleepSeconds(double seconds) = 0;
  // Tells the program where each event the platform hands it (a timer's tick, bytes or a close on the socket,
  // a hall message, input) begins and ends, and when its thread was held up. The heartbeat counts the ticks
  // it slept through before an event can change the table, and looks again at what is pending after it.
  virtual void SetEventEdges(EventEdges edges) = 0;
};

}  // namespace qimbo::platform
