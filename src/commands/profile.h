#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "net/command_frame.h"
#include "state/player_profile.h"

namespace qimbo::commands {

// Fills a profile from a player-information frame (command 20); every field is overwritten.
void ParseProfile(model::PlayerProfile& profile, const net::CommandFrame& frame);

// Numbers of a frame's payload: 64-bit little-endian, held as a double, and 32-bit little-endian.
double Le64(const net::CommandFrame& frame, std::size_t at);
std::int32_t Le32(const net::CommandFrame& frame, std::size_t at);

// The avatar shown for a profile's avatar code: "m3" is avatar 2, "w3" avatar 12 (the "w" set is the second
// ten), "m12" would be 11 and falls back to the first of its set. Always 0-19.
int AvatarNumber(const std::string& avatarCode);

}  // namespace qimbo::commands
