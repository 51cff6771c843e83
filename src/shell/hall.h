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

// The client lives beside the hall and ends when it has gone. When the hall can never be found because the
// set-up is wrong, the end says so and counts as a fault.
void EndForMissingHall(Client& c);

// The hall closed its link: its window has gone, so the client ends too, also while it sits idle between
// tables with its heartbeat off.
void OnHallLinkClosed(Client& c);

}  // namespace qimbo::shell
