#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qimbo::text {

// Code page 936 (GBK) at the edges of the program; UTF-8 inside.

// Decodes GBK bytes. A byte below 0x80 is one character; a lead byte (0x81-0xFE) forms one character with the
// byte after it when that byte is a valid trail byte. Anything that does not decode becomes U+FFFD, and an
// invalid lead byte never swallows the ASCII byte after it.
std::string GbkToUtf8(std::span<const std::uint8_t> bytes);

// Encodes UTF-8 as GBK. A character code page 936 lacks becomes "?"; invalid UTF-8 becomes "?".
std::vector<std::uint8_t> Utf8ToGbk(std::string_view utf8);

// Number of characters (code points) of a UTF-8 text, the way the game counts letters of a name or a line.
std::size_t CharCount(std::string_view utf8);

// Number of columns the text takes in code page 936: one per single-byte character, two per double-byte one.
std::size_t GbkColumns(std::string_view utf8);

// The length in bytes of the character that starts at byte `i` of a UTF-8 text (1 for a byte that starts no
// valid character), so a text can be walked character by character.
std::size_t CharLength(std::string_view utf8, std::size_t i);

// The first `count` characters of a UTF-8 text.
std::string FirstChars(std::string_view utf8, std::size_t count);

// Removes blanks (spaces) at both ends, as the launch string and the INI values are trimmed.
std::string_view TrimBlanks(std::string_view text);

}  // namespace qimbo::text
