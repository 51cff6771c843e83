#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <functional>
#include <memory>

#include "desktop/core_events.h"
#include "platform/timer.h"

namespace qimbo::desktop {

// Time on Qt: a monotonic clock, QTimer-based form timers and the two pauses.
class QtClock : public platform::Clock {
 public:
  explicit QtClock(CoreEvents& events);
  ~QtClock() override;

  long long NowMs() const override;
  int SecondsOfDay() const override;
  std::string LocalStamp() const override;
  std::unique_ptr<platform::Timer> CreateTimer(int intervalMs, std::function<void()> onTick) override;
  // Runs a nested event loop, so the window, the socket and the other timers keep going during the pause.
  void WaitSeconds(double seconds) override;
  // Really blocks: nothing at all happens on the table meanwhile.
  void SleepSeconds(double seconds) override;
  // `before` sees every event of the user-interface thread first, whatever it is for (an application-wide
  // event filter: a socket's or a timer's activation, input, a hall message); `after` runs with every
  // report of a finished core event; `blocked` after every SleepSeconds.
  void SetEventEdges(platform::EventEdges edges) override;

 private:
  CoreEvents& events_;
  QElapsedTimer started_;
  std::unique_ptr<QObject> edgeFilter_;
  std::function<void(long long, long long)> blocked_;
};

}  // namespace qimbo::desktop
