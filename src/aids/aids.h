#pragma once

#include <string_view>

#include "state/aids_state.h"

namespace qimbo {
struct Client;
}

namespace qimbo::aids {

// Names of the aids' controls on the table (each in the diagnostics dump under this name).
inline constexpr std::string_view kWallCount = "AidWallCount";      // label: tiles left to draw
inline constexpr std::string_view kWaits = "AidWaits";              // list: waits (or a discard's waits)
inline constexpr std::string_view kLastDiscard = "AidLastDiscard";  // label over the newest discard
inline constexpr std::string_view kWildMark = "AidWild";            // labels 0-18, by own slot: 混
inline constexpr std::string_view kHintMark =
    "AidHint";  // labels 0-18, by own slot: its discard leaves a ready hand
inline constexpr std::string_view kWinBanner = "AidWinBanner";  // list: the hand's winner and winning tile

// The aids window "辅助": the switches of every aid (a click on a line turns it on or off, kept in
// `<data>/aids.ini`) and the tile tracker, each kind's copies the player has not seen. The aids button in the
// table's button row opens and closes it, and so does a click on the wall count.
inline constexpr std::string_view kAidsButton = "AidButton";
inline constexpr std::string_view kAidsWindow = "Aids";
inline constexpr std::string_view kSwitchList = "AidSwitches";
inline constexpr std::string_view kTrackerList = "AidTracker";
inline constexpr std::string_view kCloseLabel = "AidClose";
inline constexpr const char* kAidsFileName = "aids.ini";
// The table sizes the window's last line steps through, 0 being as large as fits the screen.
inline constexpr int kTableScales[] = {0, 100, 125, 150, 200};

void ToggleAidsWindow(Client& c);
void OnAidsWindowClick(Client& c, std::string_view name, int line);

// Reads the stored switches (what is missing or not understood stays on) and the table size (what is
// missing or not understood is as large as fits); stores them.
void LoadAidSwitches(Client& c);
bool SaveAidSwitches(Client& c);

// Brings every aid in line with the table as it stands. Cheap when nothing changed since the last call; the
// main loop calls it after every tick and the input entry points after every event.
void RefreshAids(Client& c);

// Turns aids on or off; the table follows at once.
void SwitchAids(Client& c, const AidSwitches& on);

// The pointer rests on sprite `sprite` (-1: on no tile).
void NoteTileHover(Client& c, int sprite);

// Tiles the front of the wall can still give: from the front cursor up to the turned-up indicator or the
// first slot the back end has taken, whichever comes first.
int TilesLeftToDraw(const Client& c);

}  // namespace qimbo::aids
