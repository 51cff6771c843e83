#include <gtest/gtest.h>

#include <vector>

#include "support/fake_platform.h"

namespace qimbo::testing {
namespace {

// The fake clock stands in for Qt's timers, so it must keep their rule: a timer never fires inside its own
// handler, even when the handler pauses (with events running) for longer than the timer's interval. Qt
// fires it once, late, after the handler; a timer the handler starts afresh is a new timer and may fire in
// the pause.
TEST(FakeClock, ATimerNeverFiresInsideItsOwnHandler) {
  FakeClock clock;
  std::vector<long long> ticks;
  int depth = 0, deepest = 0;
  std::unique_ptr<platform::Timer> timer;
  timer = clock.CreateTimer(100, [&] {
    ++depth;
    deepest = std::max(deepest, depth);
    ticks.push_back(clock.NowMs());
    if (ticks.size() == 1) clock.WaitSeconds(0.35);
    --depth;
  });
  timer->SetEnabled(true);
  clock.Advance(600);
  EXPECT_EQ(deepest, 1);
  EXPECT_EQ(ticks, (std::vector<long long>{100, 450, 550}));
}

TEST(FakeClock, ATimerStartedAfreshInsideItsHandlerMayFireInThePause) {
  FakeClock clock;
  int ticks = 0, deepest = 0, depth = 0;
  std::unique_ptr<platform::Timer> timer;
  timer = clock.CreateTimer(100, [&] {
    ++ticks;
    deepest = std::max(deepest, ++depth);
    if (ticks == 1) {
      timer->SetEnabled(true);
      clock.WaitSeconds(0.15);
    }
    --depth;
  });
  timer->SetEnabled(true);
  clock.Advance(150);
  EXPECT_EQ(deepest, 2);
}

}  // namespace
}  // namespace qimbo::testing
