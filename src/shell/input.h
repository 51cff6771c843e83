#pragma once

#include <string_view>

namespace qimbo {
struct Client;
}

namespace qimbo::shell {

// Key codes as the game's key handlers know them (the old system's virtual-key numbers): the boss key F1 is
// 112.
inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyTab = 9;
inline constexpr int kKeyReturn = 13;
inline constexpr int kKeyEscape = 27;
inline constexpr int kKeySpace = 32;
inline constexpr int kKeyLeft = 37;
inline constexpr int kKeyUp = 38;
inline constexpr int kKeyRight = 39;
inline constexpr int kKeyDown = 40;
inline constexpr int kKeyDelete = 46;
inline constexpr int kKeyF1 = 112;  // F2 ... F12 follow as 113 ... 123

// The player's input on the table window, after the window has found the control under the pointer (the
// topmost visible one; "Pic1" for the bare table, "MainForm" for the window around it). `index` is the
// element of a control array, -1 for a single control.
void OnControlClick(Client& c, std::string_view name, int index);
void OnControlHover(Client& c, std::string_view name, int index);
// A key pressed while `controlName` (element `index`) has the keyboard.
void OnKey(Client& c, int key, std::string_view controlName, int index);

}  // namespace qimbo::shell
