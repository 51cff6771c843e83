#include "state/heartbeat.h"

#include <algorithm>

namespace qimbo::shell {

Heartbeat::Heartbeat(platform::Clock& clock, HeartbeatState& state, int intervalMs, Stages stages)
    : clock_(clock), state_(state), interval_(intervalMs), stages_(std::move(stages)) {
  timer_ = clock_.CreateTimer(interval_, [this] { Fire(); });
  clock_.SetEventEdges({[this] { CatchUp(); }, [this] { Plan(); },
                        [this](long long from, long long to) { Blocked(from, to); }});
}

Heartbeat::~Heartbeat() {
  clock_.SetEventEdges({});
}

void Heartbeat::SetEnabled(bool on) {
  CatchUp();  // the ticks slept through until now did happen
  state_.on = on;
  if (!on) {
    timer_->SetEnabled(false);
    return;
  }
  state_.lastTick = clock_.NowMs();
  state_.dueTick = 1;
  timer_->SetInterval(interval_);
  timer_->SetEnabled(true);
  Plan();
}

bool Heartbeat::Enabled() const {
  return state_.on;
}

void Heartbeat::SetDozing(bool on) {
  dozing_ = on;
  if (!state_.on) return;
  CatchUp();
  if (on) {
    Plan();
    return;
  }
  // Every tick from the next one on.
  state_.dueTick = 1;
  timer_->SetInterval(static_cast<int>(std::max(0LL, state_.lastTick + interval_ - clock_.NowMs())));
  timer_->SetEnabled(true);
}

void Heartbeat::HoldAfter(long long last) {
  // No catch-up first: the ticks held back are the ones to run now, none of them slept through.
  last_ = last;
  if (!state_.on) return;
  if (Held()) {
    timer_->SetEnabled(false);
    return;
  }
  if (dozing_) {
    Plan();
    return;
  }
  timer_->SetInterval(static_cast<int>(std::max(0LL, state_.lastTick + interval_ - clock_.NowMs())));
  timer_->SetEnabled(true);
}

void Heartbeat::Count(long long ticks) {
  ticks = std::min(ticks, last_ - ticks_);
  if (ticks <= 0) return;
  ticks_ += ticks;
  stages_.countIdleTicks(ticks);
  state_.lastTick += ticks * interval_;
  state_.dueTick -= ticks;
}

void Heartbeat::CatchUpTo(long long nowMs) {
  if (!state_.on || !dozing_) return;
  // Never the tick the timer is due for: that one does something, and runs when the timer fires, however
  // late.
  const long long passed = (nowMs - state_.lastTick) / interval_;
  Count(std::min(passed, state_.dueTick - 1));
}

void Heartbeat::CatchUp() {
  CatchUpTo(clock_.NowMs());
}

void Heartbeat::Blocked(long long fromMs, long long toMs) {
  if (!state_.on || !dozing_) return;
  CatchUpTo(fromMs);
  if (state_.lastTick + interval_ > toMs) return;  // no tick fell due meanwhile
  // The ticks that fell due while the thread was held up are lost but one, which comes now.
  state_.lastTick = toMs - interval_;
  state_.dueTick = 1;
  timer_->SetInterval(0);
  timer_->SetEnabled(true);
}

void Heartbeat::Plan() {
  if (!state_.on) return;
  if (Held()) {
    timer_->SetEnabled(false);  // until the hold is lifted
    return;
  }
  if (!dozing_) return;
  const long long due = std::min(stages_.idleTicksAhead(), kForever) + 1;
  if (due == state_.dueTick && timer_->Enabled()) return;
  state_.dueTick = due;
  if (due >= kForever) {
    timer_->SetEnabled(false);  // nothing pending: an event will wake the heartbeat when something is
    return;
  }
  const long long wait = state_.lastTick + due * interval_ - clock_.NowMs();
  timer_->SetInterval(static_cast<int>(std::clamp(wait, 0LL, 1LL << 30)));
  timer_->SetEnabled(true);
}

void Heartbeat::Fire() {
  ++wakeUps_;
  if (state_.on) Count(state_.dueTick - 1);  // the ticks slept through, however early or late the timer fired
  if (Held()) {
    timer_->SetEnabled(false);
    return;
  }
  if (state_.on) {
    state_.lastTick = clock_.NowMs();
    state_.dueTick = 1;
  }
  ++ticks_;
  stages_.tick();
}

}  // namespace qimbo::shell
