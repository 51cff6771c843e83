#pragma once

#include <map>
#include <string>
#include <string_view>

namespace qimbo::results {

// The game record file "info.qx" in the data folder: an INI file in code page 936 with one section per hand
// played at the table, "[juNum:<hand>]", holding the hand's settlement sheet as keys (note the blanks inside
// the keys, they are part of the format):
//   name( i )          the name shown for table position i (0-3)
//   PicIndex( i )      the avatar number of position i
//   count( k )         the number of lines of list k: 0-3 the players' detail columns, 4-7 their final lines
//   count( k )( j )    line j of list k
//   count( i ) ForeColor  the text colour of detail column i, in decimal
inline constexpr const char* kRecordFileName = "info.qx";

// The longest value a key holds: the reader of the old INI files read a key into 1024 characters.
inline constexpr std::size_t kRecordValueBytes = 1023;
// No sheet comes near this many lines in a column; a count above it is not a count this client wrote.
inline constexpr int kRecordMostLines = 500;

std::string NameKey(int position);
std::string AvatarKey(int position);
std::string CountKey(int list);
std::string LineKey(int list, int line);
std::string ColorKey(int position);

// One hand's keys (UTF-8 values, trimmed of blanks at both ends as they are read) by key.
using RecordSection = std::map<std::string, std::string, std::less<>>;
// Every hand of the file by hand number.
using RecordHands = std::map<int, RecordSection>;

struct RecordRead {
  RecordHands hands;
  // Empty when the file was whole; otherwise the first thing found wrong with it. What is damaged is passed
  // over (a cut last line, a line that is neither a key nor a hand, the keys after a header that names no
  // hand, a key whose value is not as written) and everything else is read: one damaged hand or key never
  // costs the others.
  std::string problem;
};

// Reads the file's bytes. A file as `WriteRecordFile` writes it is whole: every line a section header of a
// hand number or a key with its value, the file ending with a line break, every hand with only its own keys,
// counts within `kRecordMostLines`, colours within 24 bits, values within `kRecordValueBytes`. Missing hands
// and keys are no damage: the loader shows what there is.
RecordRead ReadRecordFile(std::string_view bytes);

// The file's bytes for the given hands, in hand order. A value's line breaks and other control characters
// become blanks and a value longer than `kRecordValueBytes` is cut at a whole character, so that whatever the
// names and lines hold, the file reads back whole.
std::string WriteRecordFile(const RecordHands& hands);

// A value as a key's value: one line of UTF-8 without control characters, at most `kRecordValueBytes` in
// code page 936 and trimmed of blanks as the reader trims it.
std::string RecordValue(std::string_view text);

}  // namespace qimbo::results
