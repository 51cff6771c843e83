/*
 * Gives the core its time on Qt: elapsed milliseconds, wall-clock readings, repeating timers and
 * two kinds of pause. Timer ticks run from the Qt event loop and then report to the shared
 * CoreEvents, which also holds the program's `after` edge. The `before` edge hangs on an
 * application-wide event filter instead, and the `blocked` edge is kept here for the sleeping
 * pause.
 */
#include "desktop/qt_clock.h"

#include <QDateTime>
#include <QTime>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace qimbo::desktop {

namespace {

// The negated test sends NaN to 0 along with zero and negatives. The cap of one day keeps the
// result at 86,400,000 at most, which fits an int; 1.5 gives 1500.
int RoundedMs(double seconds) {
  if (!(seconds > 0)) return 0;
  return static_cast<int>(std::lround(std::min(seconds, 86400.0) * 1000));
}

class QtTimer : public platform::Timer {
 public:
  // `events` is captured by reference, so it must outlive the timer. Ran() follows the tick so
  // that it reports work already done.
  QtTimer(int intervalMs, std::function<void()> onTick, const CoreEvents& events) {
    timer_.setInterval(intervalMs);
    QObject::connect(&timer_, &QTimer::timeout, [tick = std::move(onTick), &events] {
      tick();
      events.Ran();
    });
  }
  // start() restarts a running timer too: enabling it again begins a fresh interval.
  void SetEnabled(bool on) override { on ? timer_.start() : timer_.stop(); }
  bool Enabled() const override { return timer_.isActive(); }
  void SetInterval(int ms) override { timer_.setInterval(ms); }
  int Interval() const override { return timer_.interval(); }

 private:
  QTimer timer_;
};

// Calls `before` ahead of every event of the thread's objects, and lets the event through.
class EdgeFilter : public QObject {
 public:
  explicit EdgeFilter(std::function<void()> before) : before_(std::move(before)) {}

 protected:
  bool eventFilter(QObject*, QEvent*) override {
    before_();
    return false;
  }

 private:
  std::function<void()> before_;
};

}  // namespace

QtClock::QtClock(CoreEvents& events) : events_(events) {
  started_.start();
}

// The CoreEvents object is only referenced here, so the `after` callback is taken back out of it.
QtClock::~QtClock() {
  events_.SetProgramAfterEvent({});
}

void QtClock::SetEventEdges(platform::EventEdges edges) {
  // Destroying the old filter also uninstalls it, so two never run side by side.
  edgeFilter_.reset();
  if (edges.before && QCoreApplication::instance() != nullptr) {
    edgeFilter_ = std::make_unique<EdgeFilter>(std::move(edges.before));
    QCoreApplication::instance()->installEventFilter(edgeFilter_.get());
  }
  events_.SetProgramAfterEvent(std::move(edges.after));
  blocked_ = std::move(edges.blocked);
}

std::string QtClock::LocalStamp() const {
  return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
}

int QtClock::SecondsOfDay() const {
  return QTime::currentTime().msecsSinceStartOfDay() / 1000;
}

long long QtClock::NowMs() const {
  return started_.elapsed();
}

std::unique_ptr<platform::Timer> QtClock::CreateTimer(int intervalMs, std::function<void()> onTick) {
  return std::make_unique<QtTimer>(intervalMs, std::move(onTick), events_);
}

void QtClock::WaitSeconds(double seconds) {
  // A timer may wake a little early; the pause is over only when the clock says so.
  const long long end = NowMs() + RoundedMs(seconds);
  // The body runs at least once, so even a zero pause enters the event loop.
  do {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(end - NowMs()), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
  } while (NowMs() < end);
}

void QtClock::SleepSeconds(double seconds) {
  const long long from = NowMs();
  QThread::msleep(static_cast<unsigned long>(RoundedMs(seconds)));
  // Passes the measured start and end, not the requested length.
  if (blocked_) blocked_(from, NowMs());
}

}  // namespace qimbo::desktop
