// Hands written the short way in the tests: digits followed by their suit letter (b bamboo, c characters,
// d dots), honours as letters (E S W N winds, C red, F green, P white). "123b 55d EEE" is seven tiles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qimbo::testing {

inline std::vector<std::uint8_t> T(const std::string& text) {
  std::vector<std::uint8_t> out;
  std::string digits;
  for (char ch : text) {
    switch (ch) {
      case 'b':
      case 'c':
      case 'd': {
        const int suit = ch == 'b' ? 0x20 : ch == 'c' ? 0x40 : 0x80;
        for (char d : digits) out.push_back(static_cast<std::uint8_t>(suit | (d - '0')));
        digits.clear();
        break;
      }
      default: {
        static const std::string kHonours = "ESWNCFP";  // east .. north, red, green, white
        if (const auto at = kHonours.find(ch); at != std::string::npos) {
          out.push_back(static_cast<std::uint8_t>(0x11 + at));
        } else if (ch >= '1' && ch <= '9') {
          digits.push_back(ch);
        }
        break;
      }
    }
  }
  return out;
}

inline std::uint8_t One(const std::string& text) {
  return T(text).at(0);
}

}  // namespace qimbo::testing
