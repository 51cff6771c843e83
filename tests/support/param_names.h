#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace qimbo::testing {

// Readable names for the cases of parameterised tests (their names may hold only letters, digits and '_'):
// the words of a text run together, each capitalised ("unknown step 'snd'" gives UnknownStepSnd). Bytes
// outside ASCII are left out, so Chinese text gives an empty name: name such cases otherwise.
inline std::string NameOf(std::string_view text) {
  std::string name;
  bool wordStart = true;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80 && std::isalnum(c)) {
      name += wordStart ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
      wordStart = false;
    } else {
      wordStart = true;
    }
  }
  return name;
}

// A whole number as a name: -1 gives Minus1.
inline std::string NameOf(long long n) {
  return n < 0 ? "Minus" + std::to_string(-n) : std::to_string(n);
}

}  // namespace qimbo::testing
