// Time on Qt: pauses that keep the table running or stop it, and form timers.
#include "desktop/qt_clock.h"

#include <gtest/gtest.h>

#include "desktop_fixture.h"

namespace qimbo::desktop {
namespace {

// Runs the clock in real time: each test creates a timer, switches it on, lets time pass with a
// wait or a sleep, and then counts the ticks.
class QtClockTest : public ::testing::Test {
 protected:
  CoreEvents events_;
  QtClock clock_{events_};
};

TEST_F(QtClockTest, WaitKeepsTimersRunningAndLastsItsTime) {
  int ticks = 0, reported = 0;
  events_.SetAfterEvent([&] { ++reported; });
  auto timer = clock_.CreateTimer(10, [&] { ++ticks; });
  EXPECT_FALSE(timer->Enabled()) << "a timer is created switched off";
  timer->SetEnabled(true);

  const long long start = clock_.NowMs();
  clock_.WaitSeconds(0.2);
  EXPECT_GE(clock_.NowMs() - start, 200);
  // 200 ms has room for about twenty 10 ms ticks; asking for five leaves slack for a busy machine.
  EXPECT_GE(ticks, 5);
  EXPECT_EQ(reported, ticks) << "every tick is reported so the window can draw";
}

TEST_F(QtClockTest, SleepStopsEverything) {
  int ticks = 0;
  auto timer = clock_.CreateTimer(5, [&] { ++ticks; });
  timer->SetEnabled(true);
  const long long start = clock_.NowMs();
  clock_.SleepSeconds(0.05);
  EXPECT_GE(clock_.NowMs() - start, 50);
  // Ten 5 ms ticks would fit into the sleep, so zero shows that no timer ran during it.
  EXPECT_EQ(ticks, 0);
}

TEST_F(QtClockTest, SwitchingATimerOffInsideItsTickHoldsItUntilSwitchedOnAgain) {
  int ticks = 0;
  std::unique_ptr<platform::Timer> timer;
  timer = clock_.CreateTimer(10, [&] {
    ++ticks;
    timer->SetEnabled(false);
  });
  timer->SetEnabled(true);
  clock_.WaitSeconds(0.1);
  EXPECT_EQ(ticks, 1);
  EXPECT_FALSE(timer->Enabled());

  timer->SetInterval(20);
  EXPECT_EQ(timer->Interval(), 20);
  timer->SetEnabled(true);
  // The callback switches the timer off again, so this wait adds one tick, not five.
  clock_.WaitSeconds(0.1);
  EXPECT_EQ(ticks, 2);
}

// The rule the fake clock of the core's tests keeps: a timer never fires inside its own handler, even when
// the handler pauses for longer than its interval; it fires once, late, afterwards. A timer the handler
// starts afresh is a new timer, and may fire in the pause.
TEST_F(QtClockTest, ATimerNeverFiresInsideItsOwnHandler) {
  int ticks = 0, depth = 0, deepest = 0;
  std::unique_ptr<platform::Timer> timer;
  timer = clock_.CreateTimer(20, [&] {
    ++ticks;
    deepest = std::max(deepest, ++depth);
    if (ticks == 1) clock_.WaitSeconds(0.15);
    --depth;
  });
  timer->SetEnabled(true);
  clock_.WaitSeconds(0.3);
  timer->SetEnabled(false);
  EXPECT_EQ(deepest, 1);
  EXPECT_GE(ticks, 2) << "it goes on firing after its handler";
}

TEST_F(QtClockTest, ATimerStartedAfreshInsideItsHandlerMayFireInThePause) {
  int ticks = 0, depth = 0, deepest = 0;
  std::unique_ptr<platform::Timer> timer;
  timer = clock_.CreateTimer(20, [&] {
    ++ticks;
    deepest = std::max(deepest, ++depth);
    if (ticks == 1) {
      timer->SetEnabled(true);
      clock_.WaitSeconds(0.15);
    }
    --depth;
  });
  timer->SetEnabled(true);
  clock_.WaitSeconds(0.3);
  timer->SetEnabled(false);
  EXPECT_EQ(deepest, 2);
}

}  // namespace
}  // namespace qimbo::desktop
