#pragma once

#include <string>

namespace qimbo::platform {

// The running process: the single-instance check and the program's end.
class Process {
 public:
  virtual ~Process() = default;
  // True when this is the only running table client; false when another instance holds the table.
  virtual bool AcquireSingleInstance() = 0;
  // Ends the program at once with an exit status: 0 for the client's ordinary ends, non-zero when a fault
  // forced the end. A non-empty `why` is said on standard error first, so an operator learns what happened.
  // The core stops working after calling it; an implementation may return.
  virtual void EndProgram(int status, const std::string& why) = 0;
  // One line for the operator on standard error about something that went wrong while play goes on.
  virtual void Warn(const std::string& line) = 0;
};

// What the core needs to know of the screen it runs on, in pixels.
class Screen {
 public:
  virtual ~Screen() = default;
  virtual int WidthPx() const = 0;
  virtual int HeightPx() const = 0;
};

}  // namespace qimbo::platform
