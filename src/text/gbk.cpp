/*
 * Converts text between CP936 bytes and UTF-8 by cutting the input into single characters and
 * handing each non-ASCII one to iconv separately, so a bad character costs a replacement mark and
 * the rest still converts. Both directions append to a growing result through descriptors kept per
 * thread. The counting and slicing helpers read the UTF-8 bytes directly, except the column count,
 * which encodes the text and measures the result.
 */
#include "text/gbk.h"

#include <iconv.h>

#include <cerrno>

namespace qimbo::text {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// One conversion descriptor per direction and thread, opened on first use.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  // A copy would close the same descriptor twice.
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts one whole unit; false if iconv rejects it.
  bool Convert(const char* in, std::size_t inLen, std::string& out) {
    if (!ok()) return false;
    // Returns the descriptor to its initial state, so a unit rejected earlier cannot affect this
    // one.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char buffer[16];
    char* src = const_cast<char*>(in);
    std::size_t left = inLen;
    char* dst = buffer;
    std::size_t room = sizeof buffer;
    // The output is appended only after full success, so a failed unit leaves `out` untouched and
    // the caller adds its own mark.
    if (iconv(cd_, &src, &left, &dst, &room) == static_cast<std::size_t>(-1) || left != 0) return false;
    out.append(buffer, static_cast<std::size_t>(dst - buffer));
    return true;
  }

 private:
  iconv_t cd_;
};

Converter& FromGbk() {
  // A descriptor carries conversion state, so two threads must not use one at the same time.
  thread_local Converter c("UTF-8", "CP936");
  return c;
}

Converter& ToGbk() {
  thread_local Converter c("CP936", "UTF-8");
  return c;
}

bool IsLead(std::uint8_t b) {
  return b >= 0x81 && b <= 0xFE;
}
bool IsTrail(std::uint8_t b) {
  return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

// Length of the UTF-8 sequence starting at `s[i]`, or 0 when it is not a valid sequence.
std::size_t Utf8Length(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  // The top bits of the first byte give the length: 0xE4 >> 4 is 0xE, so 3 bytes.
  std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  }
  return n;
}

}  // namespace

std::string GbkToUtf8(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::uint8_t b = bytes[i];
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
    } else if (IsLead(b) && i + 1 < bytes.size() && IsTrail(bytes[i + 1])) {
      const char pair[2] = {static_cast<char>(b), static_cast<char>(bytes[i + 1])};
      if (!FromGbk().Convert(pair, 2, out)) out.append(kReplacement);
      i += 2;
    } else {
      // 0x80 is the euro sign in this code page; every other lone high byte is undecodable.
      const char single = static_cast<char>(b);
      if (b != 0x80 || !FromGbk().Convert(&single, 1, out)) out.append(kReplacement);
      ++i;
    }
  }
  return out;
}

std::vector<std::uint8_t> Utf8ToGbk(std::string_view utf8) {
  std::vector<std::uint8_t> out;
  out.reserve(utf8.size());
  std::string unit;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const std::size_t n = Utf8Length(utf8, i);
    if (n == 0) {
      out.push_back('?');
      // Advancing one byte finds the next valid start; a three-byte character cut after two bytes
      // gives two question marks.
      ++i;
      continue;
    }
    if (n == 1) {
      out.push_back(static_cast<std::uint8_t>(utf8[i]));
    } else {
      unit.clear();
      if (ToGbk().Convert(utf8.data() + i, n, unit)) {
        out.insert(out.end(), unit.begin(), unit.end());
      } else {
        out.push_back('?');
      }
    }
    i += n;
  }
  return out;
}

std::size_t CharCount(std::string_view utf8) {
  std::size_t count = 0;
  for (const char c : utf8) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

std::size_t GbkColumns(std::string_view utf8) {
  return Utf8ToGbk(utf8).size();
}

std::size_t CharLength(std::string_view utf8, std::size_t i) {
  if (i >= utf8.size()) return 0;
  // An invalid byte counts as 1, so a caller's walk keeps advancing.
  const std::size_t n = Utf8Length(utf8, i);
  return n == 0 ? 1 : n;
}

std::string FirstChars(std::string_view utf8, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
      // Cutting where the next character starts keeps the last one whole: two characters of "a好b"
      // end at byte 4.
      if (seen == count) return std::string(utf8.substr(0, i));
      ++seen;
    }
  }
  return std::string(utf8);
}

std::string_view TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  // Without this, substr would throw on empty or all-blank text.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  // The result points into the caller's text and must not outlive it.
  return text.substr(first, last - first + 1);
}

}  // namespace qimbo::text
