#pragma once

#include <string>
#include <string_view>

namespace qimbo::sound {

// An INI file of the game folder (the quick phrases, chat.ini), read the way the old system read such files:
// sections and keys found without regard to case, the first of equal keys wins, values trimmed of blanks at
// both ends and cut at a NUL. The file is in code page 936; what is read comes back as UTF-8. A missing file
// reads as empty.
class classIniFile {
 public:
  std::string INIFileName;

  // The value of `strKey` in section `strSection`, or an empty text when either is missing.
  std::string GetIniKey(std::string_view strSection, std::string_view strKey) const;
};

// The same lookup in a file's text already read (UTF-8).
std::string IniValue(std::string_view text, std::string_view section, std::string_view key);

}  // namespace qimbo::sound
