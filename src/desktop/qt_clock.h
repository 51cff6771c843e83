#pragma once

#include <QElapsedTimer>

#include "desktop/core_events.h"
#include "platform/timer.h"

namespace qimbo::desktop {

// Time on Qt: a monotonic clock, QTimer-based form timers and the two pauses.
class QtClock : public platform::Clock {
 public:
  explicit QtClock(const CoreEvents& events);

  long long NowMs() const override;
  int SecondsOfDay() const override;
  std::unique_ptr<platform::Timer> CreateTimer(int intervalMs, std::function<void()> onTick) override;
  // Runs a nested event loop, so the window, the socket and the other timers keep going during the pause.
  void WaitSeconds(double seconds) override;
  // Really blocks: nothing at all happens on the table meanwhile.
  void SleepSeconds(double seconds) override;

 private:
  const CoreEvents& events_;
  QElapsedTimer started_;
};

}  // namespace qimbo::desktop
