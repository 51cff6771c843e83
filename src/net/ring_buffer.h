#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "net/command_frame.h"

namespace qimbo::net {

// A byte ring of exactly 128 frames. Frames are appended and taken whole, and the size is a multiple of the
// frame size, so a frame written at a frame boundary never wraps round the end. Arrivals are appended byte by
// byte and may stop anywhere.
class RingBuffer {
 public:
  static constexpr std::uint32_t kSize = 34816;
  static_assert(kSize % kFrameSize == 0);

  std::uint32_t read = 0;
  std::uint32_t write = 0;

  std::uint32_t Unread() const { return (write + kSize - read) % kSize; }
  void Reset() { read = write = 0; }

  // Appends one byte; false when the ring became full (the write index caught up with the read index).
  bool Push(std::uint8_t b) {
    bytes_[write] = b;
    write = (write + 1) % kSize;
    return write != read;
  }

  void PushFrame(const CommandFrame& frame) {
    for (const std::uint8_t b : frame) Push(b);
  }

  // Copies the next frame out and advances the read index by exactly one frame.
  void TakeFrame(CommandFrame& out) {
    for (std::size_t i = 0; i < kFrameSize; ++i) out[i] = bytes_[(read + i) % kSize];
    read = (read + kFrameSize) % kSize;
  }

 private:
  std::array<std::uint8_t, kSize> bytes_{};
};

}  // namespace qimbo::net
