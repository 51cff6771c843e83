#include "sound/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "text/gbk.h"

namespace qimbo::sound {

namespace {

// The phrase files are a few kilobytes; a file far larger is not one of them and is not read whole.
constexpr std::size_t kLargestIniFile = 16UL * 1024 * 1024;

// The old buffer held 1024 characters with the closing NUL.
constexpr std::size_t kLongestValue = 1023;

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char ch) {
             return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch;
           };
           return lower(x) == lower(y);
         });
}

std::string_view TrimSpace(std::string_view s) {
  const auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// The first characters of a value that fit the old reading buffer, counted in code page 936 bytes.
std::string FitBuffer(std::string_view value) {
  if (value.size() <= kLongestValue) return std::string(value);  // UTF-8 is never shorter than its GBK form
  std::size_t at = 0, columns = 0;
  while (at < value.size()) {
    const std::size_t length = text::CharLength(value, at);
    const std::size_t width = text::GbkColumns(value.substr(at, length));
    if (columns + width > kLongestValue) break;
    columns += width;
    at += length;
  }
  return std::string(value.substr(0, at));
}

// One line of a file being edited: its bytes as they are on disk (with the line break) and what it is.
struct Line {
  enum class Kind { kOther, kSection, kKey };
  std::string bytes;
  Kind kind = Kind::kOther;
  std::string name;  // the section's or the key's name, UTF-8, trimmed
  bool blank = false;
};

Line Classify(std::string_view raw) {
  Line line;
  line.bytes = std::string(raw);
  std::string_view body = raw;
  while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.remove_suffix(1);
  const std::string decoded =
      text::GbkToUtf8({reinterpret_cast<const std::uint8_t*>(body.data()), body.size()});
  const std::string_view trimmed = TrimSpace(decoded);
  line.blank = trimmed.empty();
  if (trimmed.empty() || trimmed.front() == ';') return line;
  if (trimmed.front() == '[') {
    const std::size_t close = trimmed.find(']');
    if (close == std::string_view::npos) return line;  // a damaged header: kept, but opens no section
    line.kind = Line::Kind::kSection;
    line.name = std::string(TrimSpace(trimmed.substr(1, close - 1)));
    return line;
  }
  const std::size_t eq = trimmed.find('=');
  if (eq == std::string_view::npos) return line;
  line.kind = Line::Kind::kKey;
  line.name = std::string(TrimSpace(trimmed.substr(0, eq)));
  return line;
}

std::vector<Line> SplitLines(std::string_view bytes) {
  std::vector<Line> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    const std::size_t length = end == std::string_view::npos ? bytes.size() : end + 1;
    lines.push_back(Classify(bytes.substr(0, length)));
    bytes.remove_prefix(length);
  }
  return lines;
}

std::string Join(const std::vector<Line>& lines) {
  std::string out;
  for (const Line& line : lines) out += line.bytes;
  return out;
}

// A file keeps its own line breaks; a new one gets the system's.
std::string LineBreak(std::string_view bytes) {
  return bytes.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
}

std::string Encode(std::string_view utf8) {
  const std::vector<std::uint8_t> gbk = text::Utf8ToGbk(utf8);
  return std::string(gbk.begin(), gbk.end());
}

// A value is one line: whatever follows a line break would become a line of its own.
std::string_view OneLine(std::string_view value) {
  return value.substr(0, value.find_first_of("\r\n"));
}

// Calls `each` with the index of every line and whether it lies in a section named `section` (its header
// included).
template <typename Each>
void ForSectionLines(const std::vector<Line>& lines, std::string_view section, Each each) {
  bool inSection = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind == Line::Kind::kSection) inSection = SameLetters(lines[i].name, section);
    each(i, inSection);
  }
}

std::optional<std::string> ReadWhole(const std::string& path, bool* missing) {
  return platform::ReadRegularFile(path, kLargestIniFile, missing);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Puts `bytes` in the place of the file at `path` in one step, through a synced new file beside it. The
// new file takes the old one's permissions.
bool ReplaceWhole(const std::string& path, std::string_view bytes) {
  std::string fresh = path + ".XXXXXX";
  const int fd = ::mkstemp(fresh.data());
  if (fd < 0) return false;
  struct stat st {};
  const mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(fresh.c_str(), path.c_str()) != 0) {
    ::unlink(fresh.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

// Reads the file, lets `edit` make the new contents and writes them if they differ. A file that exists but
// cannot be read is never replaced: its contents would be lost.
template <typename Edit>
bool EditFile(const std::string& path, bool makeIfMissing, Edit edit) {
  bool missing = false;
  const std::optional<std::string> old = ReadWhole(path, &missing);
  if (!old && !missing) return false;
  if (!old && !makeIfMissing) return true;
  const std::string now = edit(old ? *old : std::string());
  if (old && now == *old) return true;
  return ReplaceWhole(path, now);
}

}  // namespace

std::string IniValue(std::string_view text, std::string_view section, std::string_view key) {
  bool inSection = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = TrimSpace(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      inSection =
          close != std::string_view::npos && SameLetters(TrimSpace(line.substr(1, close - 1)), section);
      continue;
    }
    if (!inSection) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || !SameLetters(TrimSpace(line.substr(0, eq)), key)) continue;
    std::string_view value = line.substr(eq + 1);
    value = value.substr(0, value.find('\0'));
    return FitBuffer(text::TrimBlanks(TrimSpace(value)));
  }
  return {};
}

std::string IniWithKey(std::string_view bytes, std::string_view section, std::string_view key,
                       std::string_view value) {
  const std::string eol = LineBreak(bytes);
  std::vector<Line> lines = SplitLines(bytes);
  const std::string entry = Encode(std::string(key) + "=" + std::string(OneLine(value)));

  // The key the readers find (the first of its name in a section of that name) takes the new value.
  std::optional<std::size_t> found, lastOfSection;
  bool firstSectionDone = false, inFirst = false;
  ForSectionLines(lines, section, [&](std::size_t i, bool inSection) {
    const Line& line = lines[i];
    if (line.kind == Line::Kind::kSection) {
      if (inFirst) firstSectionDone = true;
      inFirst = inSection && !firstSectionDone;
      if (inFirst) lastOfSection = i;
    } else if (inFirst && !line.blank) {
      lastOfSection = i;
    }
    if (!found && inSection && line.kind == Line::Kind::kKey && SameLetters(line.name, key)) found = i;
  });

  if (found) {
    Line& line = lines[*found];
    const bool hadBreak = !line.bytes.empty() && line.bytes.back() == '\n';
    line.bytes = entry + (hadBreak ? eol : std::string());
    return Join(lines);
  }
  if (lastOfSection) {
    // A new key goes at the end of the section's own lines, before the blank lines that part it from the
    // next.
    Line& before = lines[*lastOfSection];
    if (before.bytes.empty() || before.bytes.back() != '\n') before.bytes += eol;
    Line added;
    added.bytes = entry + eol;
    added.kind = Line::Kind::kKey;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*lastOfSection) + 1, std::move(added));
    return Join(lines);
  }
  std::string out(bytes);
  if (!out.empty() && out.back() != '\n') out += eol;
  // Built in place: GCC 12 at -O3 takes `"[" + std::string` for overlapping copies.
  std::string header(1, '[');
  header.append(section);
  header.push_back(']');
  out += Encode(header) + eol + entry + eol;
  return out;
}

std::string IniWithoutKey(std::string_view bytes, std::string_view section, std::string_view key) {
  std::vector<Line> lines = SplitLines(bytes);
  std::vector<Line> kept;
  ForSectionLines(lines, section, [&](std::size_t i, bool inSection) {
    if (!(inSection && lines[i].kind == Line::Kind::kKey && SameLetters(lines[i].name, key))) {
      kept.push_back(std::move(lines[i]));
    }
  });
  return Join(kept);
}

std::string IniWithoutSection(std::string_view bytes, std::string_view section) {
  std::vector<Line> lines = SplitLines(bytes);
  std::vector<Line> kept;
  ForSectionLines(lines, section, [&](std::size_t i, bool inSection) {
    if (!inSection) kept.push_back(std::move(lines[i]));
  });
  return Join(kept);
}

std::string classIniFile::GetIniKey(std::string_view strSection, std::string_view strKey) const {
  const std::optional<std::string> bytes = platform::ReadRegularFile(INIFileName, kLargestIniFile);
  if (!bytes) return {};
  return IniValue(text::GbkToUtf8({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()}),
                  strSection, strKey);
}

bool classIniFile::WriteIniKey(std::string_view strSection, std::string_view strKey,
                               std::string_view strValue) const {
  return EditFile(INIFileName, true,
                  [&](const std::string& old) { return IniWithKey(old, strSection, strKey, strValue); });
}

bool classIniFile::DelIniKey(std::string_view SectionName, std::string_view KeyWord) const {
  return EditFile(INIFileName, false,
                  [&](const std::string& old) { return IniWithoutKey(old, SectionName, KeyWord); });
}

bool classIniFile::DelIniSec(std::string_view SectionName) const {
  return EditFile(INIFileName, false,
                  [&](const std::string& old) { return IniWithoutSection(old, SectionName); });
}

}  // namespace qimbo::sound
