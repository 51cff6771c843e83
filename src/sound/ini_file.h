#pragma once

#include <string>
#include <string_view>

namespace qimbo::sound {

// An INI file (the quick phrases' chat.ini, the sound settings), read and written the way the old system
// treated such files: sections and keys found without regard to case, the first of equal keys wins, values
// trimmed of blanks at both ends and cut at a NUL. The file is in code page 936; names and values are passed
// in and out as UTF-8. A missing file reads as empty.
//
// A write never loses the file: the new contents go to a new file beside it, which is synced to the disk and
// only then renamed over the old one, so a crash or a full disk leaves either the old file or the new one
// whole. Lines the class does not understand (no "=", an unclosed section) are kept as they are.
class classIniFile {
 public:
  classIniFile() = default;
  explicit classIniFile(std::string New_IniPath) : INIFileName(std::move(New_IniPath)) {}

  // The file's full path.
  std::string INIFileName;

  // The value of `strKey` in section `strSection`, or an empty text when either is missing. At most 1023
  // bytes of the value (in code page 936) are read, as into the old 1024-character buffer.
  std::string GetIniKey(std::string_view strSection, std::string_view strKey) const;
  // Sets one key, adding the section and the key when missing and making the file when there is none. A
  // line break in the value ends it there. False when the file could not be written (it is then unchanged).
  bool WriteIniKey(std::string_view strSection, std::string_view strKey, std::string_view strValue) const;
  // Deletes a key of a section (every line of it); the file is untouched when there is no such key.
  bool DelIniKey(std::string_view SectionName, std::string_view KeyWord) const;
  // Deletes a section with all its keys.
  bool DelIniSec(std::string_view SectionName) const;
};

// The same operations on a file's contents held in memory: `text` for the lookup is the file read as UTF-8;
// the editing ones take and give the file's own bytes (code page 936) and keep every line they do not change
// byte for byte.
std::string IniValue(std::string_view text, std::string_view section, std::string_view key);
std::string IniWithKey(std::string_view bytes, std::string_view section, std::string_view key,
                       std::string_view value);
std::string IniWithoutKey(std::string_view bytes, std::string_view section, std::string_view key);
std::string IniWithoutSection(std::string_view bytes, std::string_view section);

}  // namespace qimbo::sound
