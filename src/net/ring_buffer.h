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
  // Bytes that can still be appended. The write index must never catch up with the read index (the ring
  // would read as empty and lose all it holds), so one byte always stays free: 127 whole frames fit.
  std::uint32_t Room() const { return kSize - 1 - Unread(); }
  void Reset() { read = write = 0; }

  // Drops the bytes of an incomplete last frame, so that the next byte appended starts a frame. Frames are
  // only ever taken whole from a frame boundary, so what is unread beyond whole frames is the broken tail.
  void DropPartialFrame() {
    const std::uint32_t partial = Unread() % kFrameSize;
    write = (write + kSize - partial) % kSize;
  }

  // Appends one byte; false when the ring became full (the write index caught up with the read index).
  bool Push(std::uint8_t b) {
    bytes_[write] = b;
    write = (write + 1) % kSize;
    return write != read;
  }

  // Appends bytes in order, as Push does one by one; stops and returns false at the byte that fills the ring.
  bool Append(const std::uint8_t* data, std::size_t n) {
    if (n == 0) return true;
    const std::size_t room = kSize - 1 - Unread();
    const bool fills = n > room;
    const std::size_t take = fills ? room + 1 : n;
    const std::size_t first = take < kSize - write ? take : kSize - write;
    std::memcpy(bytes_.data() + write, data, first);
    std::memcpy(bytes_.data(), data + first, take - first);
    write = static_cast<std::uint32_t>((write + take) % kSize);
    return !fills;
  }

  // Appends a whole frame when it fits; false, with the ring unchanged, when it does not.
  bool PushFrame(const CommandFrame& frame) {
    if (Room() < kFrameSize) return false;
    Append(frame.data(), frame.size());
    return true;
  }

  // The byte `offset` bytes past the read index (offset below Unread()).
  std::uint8_t Peek(std::uint32_t offset) const { return bytes_[(read + offset) % kSize]; }

  // Copies the next frame out and advances the read index by exactly one frame.
  void TakeFrame(CommandFrame& out) {
    const std::size_t first = kFrameSize < kSize - read ? kFrameSize : kSize - read;
    std::memcpy(out.data(), bytes_.data() + read, first);
    std::memcpy(out.data() + first, bytes_.data(), kFrameSize - first);
    read = static_cast<std::uint32_t>((read + kFrameSize) % kSize);
  }

 private:
  std::array<std::uint8_t, kSize> bytes_{};
};

}  // namespace qimbo::net
