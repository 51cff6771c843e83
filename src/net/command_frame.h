#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qimbo::net {

// Every exchange with the game server is one frame of exactly 272 bytes, the same layout both ways:
//   0-1 reserved | 2-3 command, big-endian (receivers read byte 3 only) | 4 reserved | 5 extra
//   6 Seat (a seat bit; receivers keep the low nibble) | 7 detail
//   8-15 value[0..3], high byte first (received: signed 16-bit for command 17, the low byte for all others)
//   16-271 payload: names, chat text, per-command bytes
//   236-239 item-message marker of command 19 (big-endian 272 or 260) | 260-261 echo pair
//   268-271 reconnect ticket, least significant byte first
inline constexpr std::size_t kFrameSize = 272;
using CommandFrame = std::array<std::uint8_t, kFrameSize>;

inline constexpr std::size_t kPayloadOffset = 16;
inline constexpr std::size_t kChatEnd = 216;  // chat text occupies 16..215
inline constexpr std::size_t kChatMaxChars = 100;
inline constexpr std::size_t kItemMarkerOffset = 236;
inline constexpr std::size_t kEchoOffset = 260;
inline constexpr std::size_t kTicketOffset = 268;

// The decoded header of a frame, and the record a sender fills before queuing.
struct CommandRecord {
  std::int16_t command = 0;
  std::uint8_t extra = 0;
  std::uint8_t Seat = 0;
  std::uint8_t detail = 0;
  std::array<std::int16_t, 4> value{};
};

// Writes the header of `record` into a zeroed frame (no payload).
void EncodeHeader(const CommandRecord& record, CommandFrame& frame);

// Writes chat text (UTF-8) as code page 936 from offset 16: its first 100 characters, at most 200 bytes,
// never splitting a double-byte character.
void EncodeChatText(std::string_view utf8, CommandFrame& frame);

// Reads the header of a received frame: the command is byte 3 alone, the seat the low nibble of byte 6, and
// the values are signed 16-bit for command 17 and the low byte for every other command.
CommandRecord DecodeHeader(const CommandFrame& frame);

// The server's echo pair follows the frames in the order they arrive: every frame but the reconnect answer
// (command 29) carries the pair that ready-made frames and the reconnect request send back.
void FollowEchoPair(std::array<std::uint8_t, 2>& echoPair, const CommandFrame& frame);

// The chat text of a received command 19 (offsets 16-215; a lead byte at 215 pairs with byte 216), as UTF-8.
std::string DecodeChatText(const CommandFrame& frame);

// A player's name as the 16-byte name field of the login request carries it: code page 936, cut after the
// last whole character that fits, never between the two bytes of a Chinese character.
inline constexpr std::size_t kNameFieldSize = 16;
std::vector<std::uint8_t> NameField(std::string_view utf8);
// The same name read back as the server echoes it in the seat names: what the own seat is recognised by.
std::string NameAsSent(std::string_view utf8);

// A name field read one byte per character up to the first zero byte or the end of the field.
std::string DecodeByteText(std::span<const std::uint8_t> field);

// A text field where a byte of 0x80 or above starts a two-byte character, up to the first zero byte.
std::string DecodeGbkText(std::span<const std::uint8_t> field);

// The item-message marker of a command 19: 272 or 260 means the frame belongs to the item component.
std::uint32_t ItemMarker(const CommandFrame& frame);
bool IsItemMessage(const CommandFrame& frame);

}  // namespace qimbo::net
