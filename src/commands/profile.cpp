/*
 * Turns the raw bytes of a profile frame into a PlayerProfile and an avatar code into a picture
 * number. ParseProfile reads each field at a fixed offset through the small readers here, which
 * keep no state. The frame must reach at least byte 233, where the last field ends.
 */
#include "commands/profile.h"

#include <span>
#include <vector>

#include "text/gbk.h"

namespace qimbo::commands {

namespace {

// A field of two-byte characters taken pair by pair as they are, up to the first pair that starts with 0.
std::string PairText(const net::CommandFrame& frame, std::size_t at, std::size_t pairs) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < pairs; ++i) {
    const std::uint8_t first = frame[at + 2 * i];
    if (first == 0) break;
    bytes.push_back(first);
    // A single-byte character may stand alone in its pair.
    if (frame[at + 2 * i + 1] != 0) bytes.push_back(frame[at + 2 * i + 1]);
  }
  return text::GbkToUtf8(bytes);
}

std::span<const std::uint8_t> Field(const net::CommandFrame& frame, std::size_t at, std::size_t size) {
  return std::span<const std::uint8_t>(frame).subspan(at, size);
}

int Digit(char ch) {
  return ch >= '0' && ch <= '9' ? ch - '0' : 0;
}

}  // namespace

// Little-endian and unsigned, built from the top byte down: bytes 1, 2 and six zeros give 2 * 256
// + 1 = 513. A double holds whole numbers exactly only up to 2^53.
double Le64(const net::CommandFrame& frame, std::size_t at) {
  double v = 0;
  for (std::size_t i = 8; i-- > 0;) v = v * 256 + frame[at + i];
  return v;
}

std::int32_t Le32(const net::CommandFrame& frame, std::size_t at) {
  const std::uint32_t v =
      static_cast<std::uint32_t>(frame[at]) | static_cast<std::uint32_t>(frame[at + 1]) << 8 |
      static_cast<std::uint32_t>(frame[at + 2]) << 16 | static_cast<std::uint32_t>(frame[at + 3]) << 24;
  // The top bit becomes the sign, so four bytes of 255 give -1.
  return static_cast<std::int32_t>(v);
}

void ParseProfile(model::PlayerProfile& p, const net::CommandFrame& f) {
  p.nickname = net::DecodeGbkText(Field(f, 16, 32));
  p.avatarCode = net::DecodeByteText(Field(f, 48, 16));
  // An empty code becomes the one AvatarNumber maps to picture 0.
  if (p.avatarCode.empty()) p.avatarCode = "m1";
  p.sex = f[64];
  p.location = PairText(f, 72, 4);
  p.points = Le64(f, 80);
  p.credit = Le64(f, 88);
  p.coins = Le64(f, 96);
  p.reserve1 = Le64(f, 104);
  p.levelName = PairText(f, 112, 8);
  p.reserve2 = Le64(f, 128);
  p.reserve3 = Le64(f, 136);
  p.reserve4 = Le64(f, 144);
  p.logins = Le32(f, 152);
  p.drops = Le32(f, 156);
  p.wins = Le32(f, 160);
  p.losses = Le32(f, 164);
  p.accountName = net::DecodeByteText(Field(f, 168, 16));
  p.title = PairText(f, 184, 12);
  // AssignVoices later replaces this set and tone when sex is 0 or 1.
  p.voiceSet = net::DecodeByteText(Field(f, 210, 8));
  p.voiceTone = net::DecodeByteText(Field(f, 218, 8));
  p.userId = Le64(f, 226);
}

// Pictures 0-9 belong to "m" codes and 10-19 to "w": "m10" gives 9, "w3" gives 2 + 10 = 12. The
// range check must come before the shift.
int AvatarNumber(const std::string& code) {
  int n = 0;
  if (code.size() == 2) {
    n = Digit(code[1]) - 1;
  } else if (code.size() == 3) {
    n = Digit(code[1]) * 10 + Digit(code[2]) - 1;
  }
  // Numbers past the ten pictures of a set, and "m0", show the set's first avatar.
  if (n > 9 || n < 0) n = 0;
  if (!code.empty() && code[0] == 'w') n += 10;
  return n;
}

}  // namespace qimbo::commands
