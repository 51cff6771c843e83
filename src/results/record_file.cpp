#include "results/record_file.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <set>

#include "text/gbk.h"

namespace qimbo::results {

namespace {

constexpr std::string_view kSectionPrefix = "juNum:";
constexpr int kHighestHand = 999999;
constexpr long kWhiteColour = 0xFFFFFF;

// A decimal number written as the writer writes it: digits only, no leading zero, within `highest`.
bool ParseDecimal(std::string_view text, long highest, long& out) {
  // Nine digits stay below 2^31, so the number fits even a 32-bit long. "0" passes, "007" and an
  // empty text don't.
  if (text.empty() || text.size() > 9 || (text.size() > 1 && text[0] == '0')) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out >= 0 && out <= highest;
}

// The avatar number may be negative in a seat whose avatar code was odd; any whole number of a few digits.
bool ParseAvatar(std::string_view text) {
  // An empty avatar passes, but a lone "-" doesn't: nothing is left after the sign, and
  // ParseDecimal refuses an empty text.
  if (text.empty()) return true;
  if (text[0] == '-') text.remove_prefix(1);
  long n = 0;
  return ParseDecimal(text, kHighestHand, n);
}

std::string Utf8(std::string_view gbk) {
  return text::GbkToUtf8(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(gbk.data()), gbk.size()));
}

// Keeps of one hand's keys only those the writer writes, with values as it writes them: a damaged key is
// read as a missing one. Returns what was dropped, or nothing.
std::string CleanSection(int hand, RecordSection& keys) {
  std::set<std::string, std::less<>> expected;
  std::string dropped;
  const auto drop = [&](RecordSection::iterator it, const char* why) {
    if (dropped.empty()) dropped = std::string(why) + " in hand " + std::to_string(hand);
    return keys.erase(it);
  };
  for (int i = 0; i < 4; ++i) {
    expected.insert(NameKey(i));
    expected.insert(AvatarKey(i));
    expected.insert(ColorKey(i));
    if (const auto avatar = keys.find(AvatarKey(i)); avatar != keys.end() && !ParseAvatar(avatar->second))
      drop(avatar, "an avatar is not a number");
    long value = 0;
    if (const auto colour = keys.find(ColorKey(i));
        colour != keys.end() && !ParseDecimal(colour->second, kWhiteColour, value))
      drop(colour, "a colour is not a colour");
  }
  for (int k = 0; k < 8; ++k) {
    expected.insert(CountKey(k));
    const auto count = keys.find(CountKey(k));
    long lines = 0;
    if (count == keys.end()) {
      // A missing count is no damage: the lines stay for whatever list they were written for.
      for (int j = 0; j < kRecordMostLines; ++j) expected.insert(LineKey(k, j));
      continue;
    }
    if (!ParseDecimal(count->second, kRecordMostLines, lines)) {
      drop(count, "a line count is out of range");
      continue;
    }
    for (int j = 0; j < lines; ++j) expected.insert(LineKey(k, j));
  }
  for (auto it = keys.begin(); it != keys.end();) {
    it = expected.contains(it->first) ? std::next(it) : drop(it, "a key does not belong");
  }
  return dropped;
}

}  // namespace

std::string NameKey(int position) {
  return "name( " + std::to_string(position) + " )";
}

std::string AvatarKey(int position) {
  return "PicIndex( " + std::to_string(position) + " )";
}

std::string CountKey(int list) {
  return "count( " + std::to_string(list) + " )";
}

std::string LineKey(int list, int line) {
  return CountKey(list) + "( " + std::to_string(line) + " )";
}

std::string ColorKey(int position) {
  return CountKey(position) + " ForeColor";
}

RecordRead ReadRecordFile(std::string_view bytes) {
  RecordRead out;
  // Only the first thing found wrong is told; whatever else is wrong goes the same way.
  const auto note = [&out](std::string why) {
    if (out.problem.empty()) out.problem = std::move(why);
  };
  // A last line without its line break was cut while it was written: its value may be cut short.
  if (!bytes.empty() && bytes.back() != '\n') {
    note("it ends in the middle of a line");
    const std::size_t last = bytes.rfind('\n');
    bytes = last == std::string_view::npos ? std::string_view() : bytes.substr(0, last + 1);
  }

  RecordSection* section = nullptr;  // null: the lines belong to no hand and are passed over
  std::size_t lineNumber = 0;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end + 1);
    ++lineNumber;
    const std::string at = " (line " + std::to_string(lineNumber) + ")";
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const bool control = std::any_of(line.begin(), line.end(), [](char ch) {
      return static_cast<unsigned char>(ch) < 0x20 && ch != '\t';
    });
    if (control) {
      note("it holds control characters" + at);
      continue;
    }
    if (text::TrimBlanks(line).empty()) continue;
    if (line.front() == '[') {
      // Up to the next hand's header, the lines after a header that names no hand belong to none.
      section = nullptr;
      const std::string_view name = line.back() == ']' ? line.substr(1, line.size() - 2) : std::string_view();
      long number = 0;
      if (!name.starts_with(kSectionPrefix) ||
          !ParseDecimal(name.substr(kSectionPrefix.size()), kHighestHand, number) || number < 1) {
        note("a section is not a hand" + at);
        continue;
      }
      // A hand written twice: its first keys hold, as an INI reader finds them first.
      const auto [it, fresh] = out.hands.try_emplace(static_cast<int>(number));
      if (!fresh) note("hand " + std::to_string(number) + " is there twice");
      section = &it->second;
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || section == nullptr) {
      note("a line is neither a key nor a hand" + at);
      continue;
    }
    const std::string_view value = line.substr(equals + 1);
    if (value.size() > kRecordValueBytes) {
      note("a value runs past its field" + at);
      continue;
    }
    std::string key(text::TrimBlanks(line.substr(0, equals)));
    if (!section->try_emplace(std::move(key), Utf8(text::TrimBlanks(value))).second)
      note("a key is there twice" + at);
  }
  for (auto& [hand, keys] : out.hands) {
    if (std::string why = CleanSection(hand, keys); !why.empty()) note(std::move(why));
  }
  return out;
}

std::string RecordValue(std::string_view text) {
  std::string clean(text);
  for (char& ch : clean) {
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = ' ';
  }
  // Cut at a whole character: every character takes at least one byte, so the field's length in characters
  // is a first cut, and the last characters go until the rest fits.
  if (text::CharCount(clean) > kRecordValueBytes) clean = text::FirstChars(clean, kRecordValueBytes);
  // 600 two-byte characters pass the first cut but take 1200 bytes; the loop drops 89 of them and
  // stops at 511, which take 1022 bytes.
  while (text::Utf8ToGbk(clean).size() > kRecordValueBytes) {
    clean = text::FirstChars(clean, text::CharCount(clean) - 1);
  }
  // Trimmed last, since a blanked control character or the cut can leave a blank at an end.
  return std::string(text::TrimBlanks(clean));
}

std::string WriteRecordFile(const RecordHands& hands) {
  std::string out;
  for (const auto& [hand, keys] : hands) {
    out += "[";
    out += kSectionPrefix;
    out += std::to_string(hand) + "]\n";
    for (const auto& [key, value] : keys) {
      const std::vector<std::uint8_t> gbk = text::Utf8ToGbk(RecordValue(value));
      out += key + "=";
      out.append(gbk.begin(), gbk.end());
      out += "\n";
    }
    out += "\n";
  }
  return out;
}

}  // namespace qimbo::results
