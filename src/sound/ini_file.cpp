#include "sound/ini_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "text/gbk.h"

namespace qimbo::sound {

namespace {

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
    return std::string(text::TrimBlanks(TrimSpace(value)));
  }
  return {};
}

std::string classIniFile::GetIniKey(std::string_view strSection, std::string_view strKey) const {
  std::ifstream in(INIFileName, std::ios::binary);
  if (!in) return {};
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  return IniValue(text::GbkToUtf8(bytes), strSection, strKey);
}

}  // namespace qimbo::sound
