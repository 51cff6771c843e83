/*
 * Turns settlement records kept per hand into the bytes of a sectioned text file and back. The
 * reader goes line by line, gathers keys under the current hand, and checks that hand once the
 * next header or the end of the bytes shows it is complete; the first problem drops every hand
 * read so far. The writer cleans each value before encoding it, so that a line break inside a name
 * can't pass for a new key or header.
 */
#include "results/record_file.h"

#include <charconv>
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

// Checks one hand's keys against the keys its counts call for. Returns what is wrong, or nothing.
std::string CheckSection(int hand, const RecordSection& keys) {
  const std::string where = " in hand " + std::to_string(hand);
  std::set<std::string, std::less<>> expected;
  for (int i = 0; i < 4; ++i) {
    expected.insert(NameKey(i));
    expected.insert(AvatarKey(i));
    expected.insert(ColorKey(i));
    const auto avatar = keys.find(AvatarKey(i));
    if (avatar != keys.end() && !ParseAvatar(avatar->second)) return "an avatar is not a number" + where;
    const auto colour = keys.find(ColorKey(i));
    long value = 0;
    if (colour != keys.end() && !ParseDecimal(colour->second, kWhiteColour, value))
      return "a colour is not a colour" + where;
  }
  for (int k = 0; k < 8; ++k) {
    expected.insert(CountKey(k));
    const auto count = keys.find(CountKey(k));
    if (count == keys.end()) continue;  // reported as a missing key below
    long lines = 0;
    // Checked before the loop, so that a damaged count can't make it insert more than
    // kRecordMostLines keys for a list.
    if (!ParseDecimal(count->second, kRecordMostLines, lines)) return "a line count is out of range" + where;
    for (int j = 0; j < lines; ++j) expected.insert(LineKey(k, j));
  }
  for (const auto& [key, value] : keys) {
    if (!expected.contains(key)) return "the key \"" + key + "\" does not belong" + where;
  }
  // No stray key got this far, so equal sizes mean equal sets; this also catches the avatars and
  // colours passed over above when absent.
  if (keys.size() != expected.size()) return "keys are missing" + where;
  return {};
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
  const auto fail = [&out](std::string why) {
    out.hands.clear();
    out.problem = std::move(why);
    return out;
  };
  if (bytes.empty()) return out;
  // With a line break at the very end, the find below always succeeds; without one, end + 1 would
  // wrap to 0 and the loop would never move on.
  if (bytes.back() != '\n') return fail("it ends in the middle of a line");

  // Points into out.hands, whose map nodes stay put as further hands are added; null until the
  // first header.
  RecordSection* section = nullptr;
  int hand = 0;
  std::size_t lineNumber = 0;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end + 1);
    ++lineNumber;
    const std::string at = " (line " + std::to_string(lineNumber) + ")";
    // Taken off before the control character check, so that lines ending in CR LF are accepted.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    for (const char ch : line) {
      // The cast matters: where char is signed, the bytes of double-byte characters from 0x80 up
      // would be negative and count as control characters.
      if (static_cast<unsigned char>(ch) < 0x20 && ch != '\t')
        return fail("it holds control characters" + at);
    }
    if (text::TrimBlanks(line).empty()) continue;
    if (line.front() == '[') {
      // A lone "[" fails here too, so the length of the name below can't drop under zero.
      if (line.back() != ']') return fail("a section header is broken" + at);
      const std::string_view name = line.substr(1, line.size() - 2);
      long number = 0;
      if (!name.starts_with(kSectionPrefix) ||
          !ParseDecimal(name.substr(kSectionPrefix.size()), kHighestHand, number) || number < 1) {
        return fail("a section is not a hand" + at);
      }
      if (section != nullptr) {
        if (std::string why = CheckSection(hand, *section); !why.empty()) return fail(why);
      }
      hand = static_cast<int>(number);
      const auto [it, fresh] = out.hands.try_emplace(hand);
      if (!fresh) return fail("hand " + std::to_string(hand) + " is there twice");
      section = &it->second;
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || section == nullptr)
      return fail("a line is neither a key nor a hand" + at);
    const std::string_view value = line.substr(equals + 1);
    if (value.size() > kRecordValueBytes) return fail("a value runs past its field" + at);
    std::string key(text::TrimBlanks(line.substr(0, equals)));
    if (!section->try_emplace(std::move(key), Utf8(text::TrimBlanks(value))).second)
      return fail("a key is there twice" + at);
  }
  if (section != nullptr) {
    if (std::string why = CheckSection(hand, *section); !why.empty()) return fail(why);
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
