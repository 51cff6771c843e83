/*
 * Keeps a simulated time and fires timers as that time is moved on. A timer's state is shared
 * between the clock's list and the ManualTimer handed to the caller; RunTo picks the earliest due
 * entry, moves the time to it and runs its handler through Event. Handlers may pause and so enter
 * RunTo again.
 */
#include "platform/manual_clock.h"

#include <algorithm>
#include <cmath>

namespace qimbo::platform {

struct ManualClock::TimerData {
  int interval = 0;
  bool enabled = false;
  long long due = 0;
  std::function<void()> onTick;
  bool alive = true;
  // Counts the starts, and which start's handler is running (-1 none): a handler only ever runs inside
  // the handler of an earlier start.
  int starts = 0;
  int running = -1;
};

class ManualClock::ManualTimer : public Timer {
 public:
  ManualTimer(std::shared_ptr<TimerData> data, const ManualClock& clock)
      : data_(std::move(data)), clock_(clock) {}
  // The entry stays in the clock's list, merely marked dead, so the indexes Save and Restore rely
  // on do not shift.
  ~ManualTimer() override { data_->alive = false; }
  void SetEnabled(bool on) override {
    data_->enabled = on;
    if (!on) return;
    data_->due = clock_.NowMs() + data_->interval;
    ++data_->starts;
  }
  bool Enabled() const override { return data_->enabled; }
  void SetInterval(int ms) override {
    data_->interval = ms;
    if (data_->enabled) data_->due = clock_.NowMs() + ms;
  }
  int Interval() const override { return data_->interval; }

 private:
  std::shared_ptr<TimerData> data_;
  const ManualClock& clock_;
};

long long ManualClock::Ms(double seconds) {
  // Rounds to the nearest millisecond: 0.0156 s gives 16. Zero and negative pauses give 0.
  return seconds > 0 ? std::llround(seconds * 1000) : 0;
}

std::unique_ptr<Timer> ManualClock::CreateTimer(int intervalMs, std::function<void()> onTick) {
  auto data = std::make_shared<TimerData>();
  data->interval = intervalMs;
  data->onTick = std::move(onTick);
  timers_.push_back(data);
  return std::make_unique<ManualTimer>(data, *this);
}

void ManualClock::SleepSeconds(double seconds) {
  Blocked(now_ + Ms(seconds));
}

void ManualClock::Blocked(long long toMs) {
  const long long from = now_;
  now_ = std::max(now_, toMs);
  if (edges_.blocked) edges_.blocked(from, now_);
}

void ManualClock::RunTo(long long ms) {
  for (;;) {
    std::shared_ptr<TimerData> next;
    for (const auto& t : timers_) {
      // On equal due times the timer created first wins, as the comparison is strict.
      if (t->alive && t->enabled && t->running != t->starts && t->due <= ms && (!next || t->due < next->due))
        next = t;
    }
    if (!next) break;
    now_ = std::max(now_, next->due);
    // Counted from the present, so missed ticks are dropped: due at 100 with interval 100, but
    // reached at 250, it is next due at 350.
    next->due = now_ + next->interval;  // re-armed before the tick, as a form timer is
    // A restarted timer can fire inside its own earlier handler; the outer start's number is put
    // back afterwards.
    const int outer = next->running;
    next->running = next->starts;
    Event(next->onTick);
    next->running = outer;
  }
  now_ = std::max(now_, ms);
}

void ManualClock::Event(const std::function<void()>& run) const {
  Before();
  run();
  After();
}

ManualClock::Moment ManualClock::Save() const {
  Moment m;
  m.now = now_;
  for (const auto& t : timers_) m.timers.push_back({t->interval, t->enabled, t->due});
  return m;
}

void ManualClock::Restore(const Moment& m) {
  now_ = m.now;
  // Matches timers by creation order.
  for (std::size_t i = 0; i < timers_.size(); ++i) {
    TimerData& t = *timers_[i];
    if (i < m.timers.size()) {
      t.interval = m.timers[i].interval;
      t.enabled = m.timers[i].enabled;
      t.due = m.timers[i].due;
    } else {
      t.enabled = false;
    }
  }
}

}  // namespace qimbo::platform
