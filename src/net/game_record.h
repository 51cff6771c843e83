#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/command_frame.h"

namespace qimbo::net {

// A game record ("<data>/games/<yyyymmdd-hhmmss>-<location>.qrec"): what this client received and sent at one
// table, so the table can be rebuilt frame by frame. The file is
//   "QIMBOREC" | format version (1 byte) | one zlib stream of
//     header:  field count (u32) then each field as key length (u16), key, value length (u32), value
//     frames:  kind (1 byte: 1 dispatched, 2 sent, 3 marked) | milliseconds since the record began (u32) |
//              heartbeat tick (u32, format 2 only) | 272 bytes (all zero for a mark: the moment a bug report
//              was asked for)
//     end:     kind 0, once the game is over
// all numbers least significant byte first. The heartbeat tick is the number of 50 ms heartbeat ticks the
// table had run since the record began, counting the tick that was running: a frame is handed over inside
// a tick, and the ticks (not the milliseconds, which a busy machine stretches) say what the table's
// countdowns and blinks had done by then. Format 1 has no ticks; it is still read. The stream is flushed at
// the end of every hand, so the file of a game still running (or of a program that crashed) reads back up
// to its last whole hand, without the end.
inline constexpr std::string_view kRecordMark = "QIMBOREC";
inline constexpr std::uint8_t kRecordFormat = 2;
inline constexpr std::uint8_t kRecordFormatWithoutTicks = 1;

enum class RecordedKind : std::uint8_t { End = 0, Dispatched = 1, Sent = 2, Marked = 3 };

struct RecordedFrame {
  RecordedKind kind = RecordedKind::Dispatched;
  std::uint32_t ms = 0;
  std::uint32_t tick = 0;  // 0 in a record of format 1
  CommandFrame bytes{};
};

// The header: launch fields and switches by name, in the order written.
using RecordFields = std::vector<std::pair<std::string, std::string>>;

// Limits the reader holds a file to; nothing this client writes comes near them.
inline constexpr std::size_t kRecordMostFields = 64;
inline constexpr std::size_t kRecordLongestKey = 64;
inline constexpr std::size_t kRecordLongestValue = 4096;
inline constexpr std::size_t kRecordLargestGame = 64u * 1024 * 1024;  // bytes once inflated

struct GameRecord {
  RecordFields fields;
  std::vector<RecordedFrame> frames;  // dispatched and sent, in the order they happened
  bool finished = false;              // the end mark was written: the game is over
  bool hasTicks = false;              // the frames carry their heartbeat ticks (format 2)
  // Empty when the file is a record this client can replay; otherwise one line saying what is wrong, and the
  // rest is empty.
  std::string problem;

  // The value of a header field; empty when there is none.
  std::string Field(std::string_view key) const;
  std::size_t DispatchedCount() const;
};

// Reads a record file's bytes. Never reads outside them, and never inflates beyond kRecordLargestGame.
GameRecord ReadGameRecord(std::string_view bytes);

// Writes a record piece by piece: each call returns the bytes to append to the file.
class RecordEncoder {
 public:
  RecordEncoder();
  ~RecordEncoder();
  RecordEncoder(const RecordEncoder&) = delete;
  RecordEncoder& operator=(const RecordEncoder&) = delete;

  // False when zlib could not be set up (no memory); nothing else works then.
  bool Ready() const;
  // The mark, the format and the header.
  std::string Start(const RecordFields& fields);
  std::string Add(RecordedKind kind, std::uint32_t ms, std::uint32_t tick, const CommandFrame& frame);
  // Everything added so far, so that the file read now holds it whole.
  std::string Flush();
  // The end mark and the end of the stream; nothing may be added after it.
  std::string Finish();

 private:
  std::string Deflate(std::string_view bytes, int flush);
  struct Stream;
  std::unique_ptr<Stream> stream_;
};

}  // namespace qimbo::net
