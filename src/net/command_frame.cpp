/*
 * Packs and unpacks the fixed-size frames exchanged with the game server, converting text between
 * UTF-8 and GBK on the way. The encoders write only their own bytes and add no terminator, so the
 * sender must start from a zeroed frame. On receipt the command decides how the values are read,
 * and the text decoders stop at the first zero byte. No state is kept here; the echo pair belongs
 * to the caller.
 */
#include "net/command_frame.h"

#include <algorithm>
#include <vector>

#include "text/gbk.h"

namespace qimbo::net {

void EncodeHeader(const CommandRecord& record, CommandFrame& frame) {
  const auto command = static_cast<std::uint16_t>(record.command);
  frame[2] = static_cast<std::uint8_t>(command >> 8);
  frame[3] = static_cast<std::uint8_t>(command & 0xFF);
  frame[5] = record.extra;
  frame[6] = record.Seat;
  frame[7] = record.detail;
  for (std::size_t i = 0; i < 4; ++i) {
    // Two's complement, high byte first: -1 travels as FF FF, -32768 as 80 00.
    const auto v = static_cast<std::uint16_t>(record.value[i]);
    frame[8 + 2 * i] = static_cast<std::uint8_t>(v >> 8);
    frame[9 + 2 * i] = static_cast<std::uint8_t>(v & 0xFF);
  }
}

void EncodeChatText(std::string_view utf8, CommandFrame& frame) {
  const std::vector<std::uint8_t> bytes = text::Utf8ToGbk(text::FirstChars(utf8, kChatMaxChars));
  std::size_t at = kPayloadOffset;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t width = bytes[i] >= 0x80 && i + 1 < bytes.size() ? 2 : 1;
    // With 215 as the next free offset, a two-byte character would end at 217, past 216, so it is
    // left out whole and the text stops there.
    if (at + width > kChatEnd) break;
    for (std::size_t k = 0; k < width; ++k) frame[at++] = bytes[i + k];
    i += width;
  }
}

void FollowEchoPair(std::array<std::uint8_t, 2>& echoPair, const CommandFrame& frame) {
  if (frame[3] == 29) return;
  echoPair[0] = frame[kEchoOffset];
  echoPair[1] = frame[kEchoOffset + 1];
}

CommandRecord DecodeHeader(const CommandFrame& frame) {
  CommandRecord r;
  r.command = frame[3];
  r.extra = frame[5];
  r.Seat = frame[6] & 0x0F;
  r.detail = frame[7];
  for (std::size_t i = 0; i < 4; ++i) {
    const std::uint8_t hi = frame[8 + 2 * i];
    const std::uint8_t lo = frame[9 + 2 * i];
    // The bytes FF FF give -1 for command 17 but 255 for any other, where the high byte is
    // ignored.
    r.value[i] = r.command == 17 ? static_cast<std::int16_t>(static_cast<std::uint16_t>(hi << 8 | lo))
                                 : static_cast<std::int16_t>(lo);
  }
  return r;
}

std::string DecodeChatText(const CommandFrame& frame) {
  // Collect whole characters first: a lead byte takes the next byte with it, even across the end of the
  // field.
  std::uint8_t raw[kChatEnd - kPayloadOffset + 1];
  std::size_t n = 0;
  for (std::size_t at = kPayloadOffset; at < kChatEnd;) {
    const std::uint8_t b = frame[at];
    if (b == 0) break;
    raw[n++] = b;
    if (b >= 0x80) {
      // At offset 215 this reads byte 216, still inside the frame, and the partner takes the last
      // of the 201 bytes in raw.
      const std::uint8_t trail = frame[at + 1];
      if (trail == 0) break;
      raw[n++] = trail;
      at += 2;
    } else {
      at += 1;
    }
  }
  return text::GbkToUtf8(std::span<const std::uint8_t>(raw, n));
}

std::vector<std::uint8_t> NameField(std::string_view utf8) {
  std::vector<std::uint8_t> bytes = text::Utf8ToGbk(utf8);
  std::size_t end = 0;
  while (end < bytes.size()) {
    const std::size_t width = bytes[end] >= 0x80 ? 2 : 1;
    // After 15 ASCII bytes a two-byte character would need 17, so the result stays at 15 bytes,
    // without padding.
    if (end + width > kNameFieldSize || end + width > bytes.size()) break;
    end += width;
  }
  bytes.resize(end);
  return bytes;
}

std::string NameAsSent(std::string_view utf8) {
  return text::GbkToUtf8(NameField(utf8));
}

std::string DecodeByteText(std::span<const std::uint8_t> field) {
  const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
  return text::GbkToUtf8(std::span<const std::uint8_t>(field.begin(), end));
}

std::string DecodeGbkText(std::span<const std::uint8_t> field) {
  std::size_t n = 0;
  while (n < field.size() && field[n] != 0) {
    // A lead byte consumes its partner, even a zero one would not be part of the text.
    if (field[n] >= 0x80 && n + 1 < field.size()) {
      // For C4 00 the lead byte is left out here, whereas DecodeByteText hands it to the
      // conversion.
      if (field[n + 1] == 0) break;
      n += 2;
    } else {
      n += 1;
    }
  }
  return text::GbkToUtf8(field.first(n));
}

std::uint32_t ItemMarker(const CommandFrame& frame) {
  const std::size_t m = kItemMarkerOffset;
  return static_cast<std::uint32_t>(frame[m]) << 24 | static_cast<std::uint32_t>(frame[m + 1]) << 16 |
         static_cast<std::uint32_t>(frame[m + 2]) << 8 | frame[m + 3];
}

// The command is not checked here: these offsets hold a marker only in a command 19, so the caller
// must test that first.
bool IsItemMessage(const CommandFrame& frame) {
  const std::uint32_t marker = ItemMarker(frame);
  return marker == 272 || marker == 260;
}

}  // namespace qimbo::net
