#pragma once

// Server frames built by hand for tests and benchmarks: the command, the seat byte and the four 16-bit values
// (high byte first, as they travel), and text or little-endian numbers written into the payload.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/command_frame.h"

namespace qimbo::testing {

inline net::CommandFrame MakeFrame(int command, int seat, std::array<int, 4> values = {}) {
  net::CommandFrame f{};
  f[3] = static_cast<std::uint8_t>(command);
  f[6] = static_cast<std::uint8_t>(seat);
  for (std::size_t i = 0; i < 4; ++i) {
    f[8 + 2 * i] = static_cast<std::uint8_t>((values[i] >> 8) & 0xFF);
    f[9 + 2 * i] = static_cast<std::uint8_t>(values[i] & 0xFF);
  }
  return f;
}

inline void PutText(net::CommandFrame& f, std::size_t at, const std::string& text) {
  for (std::size_t i = 0; i < text.size() && at + i < f.size(); ++i)
    f[at + i] = static_cast<std::uint8_t>(text[i]);
}

inline void PutLe(net::CommandFrame& f, std::size_t at, unsigned long long v, int bytes) {
  for (int i = 0; i < bytes && at + static_cast<std::size_t>(i) < f.size(); ++i)
    f[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace qimbo::testing
