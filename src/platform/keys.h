#pragma once

namespace qimbo::platform {

// Key codes as the game's key handlers know them (the old system's virtual-key numbers): the boss key F1 is
// 112. The desktop turns its keys into these; every floor that reacts to a key reads them here.
inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyTab = 9;
inline constexpr int kKeyReturn = 13;
inline constexpr int kKeyAlt = 18;
inline constexpr int kKeyEscape = 27;
inline constexpr int kKeySpace = 32;
inline constexpr int kKeyLeft = 37;
inline constexpr int kKeyUp = 38;
inline constexpr int kKeyRight = 39;
inline constexpr int kKeyDown = 40;
inline constexpr int kKeyDelete = 46;
inline constexpr int kKeyF1 = 112;  // F2 ... F12 follow as 113 ... 123

}  // namespace qimbo::platform
