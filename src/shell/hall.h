#pragma once

#include <cstdint>

namespace qimbo {
struct Client;
}

namespace qimbo::shell {

// Messages between the table client and the game hall.
inline constexpr std::uint32_t kHallConnect = 22;
inline constexpr std::uint32_t kHallLeave = 771;
inline constexpr std::uint32_t kHallLeaveNow = 1024;
inline constexpr std::uint32_t kHallStatus = 1125;
inline constexpr std::uint32_t kHallLoginPending = 1126;
inline constexpr std::uint32_t kHallWallBuilt = 1127;

// Posts a message to the hall window if it can be found; nothing otherwise.
void NotifyHall(Client& c, std::uint32_t message);
// True when the hall window exists. A blank title never finds a window.
bool HallWindowExists(Client& c);
// Restores (minimises) the hall window; a hall window that has gone ends the program. A blank title does
// nothing.
void RestoreHallWindow(Client& c);
void MinimizeHallWindow(Client& c);

// A message the hall sent to the table window.
void OnHallMessage(Client& c, std::uint32_t message);

}  // namespace qimbo::shell
