#pragma once

namespace qimbo::platform {

// The running process: the single-instance check and the program's end.
class Process {
 public:
  virtual ~Process() = default;
  // True when this is the only running table client; false when another instance holds the table.
  virtual bool AcquireSingleInstance() = 0;
  // Ends the program at once. The core stops working after calling it; an implementation may return.
  virtual void EndProgram() = 0;
};

// What the core needs to know of the screen it runs on, in pixels.
class Screen {
 public:
  virtual ~Screen() = default;
  virtual int WidthPx() const = 0;
  virtual int HeightPx() const = 0;
};

}  // namespace qimbo::platform
