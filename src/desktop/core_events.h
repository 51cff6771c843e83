#pragma once

#include <functional>
#include <utility>

namespace qimbo::desktop {

// Every platform service that calls into the core (timer ticks, socket data, hall messages) reports here when
// the call has returned, so the window can draw what the core changed. Drawing is driven by these reports
// alone, never by a polling timer, so an idle table costs nothing.
class CoreEvents {
 public:
  void SetAfterEvent(std::function<void()> after) { after_ = std::move(after); }
  // The program's own look at what it has pending once an event is handled (when the heartbeat must wake
  // next); it runs before the window draws.
  void SetProgramAfterEvent(std::function<void()> after) { program_ = std::move(after); }
  void Ran() const {
    if (program_) program_();
    if (after_) after_();
  }

 private:
  std::function<void()> after_;
  std::function<void()> program_;
};

}  // namespace qimbo::desktop
