#pragma once

#include <cstddef>
#include <string_view>

#include "platform/keys.h"

namespace qimbo {
struct Client;
}

namespace qimbo::shell {

// The key codes, as the shell's callers have always named them.
using platform::kKeyAlt;
using platform::kKeyBackspace;
using platform::kKeyDelete;
using platform::kKeyDown;
using platform::kKeyEscape;
using platform::kKeyF1;
using platform::kKeyLeft;
using platform::kKeyReturn;
using platform::kKeyRight;
using platform::kKeySpace;
using platform::kKeyTab;
using platform::kKeyUp;

// The mouse buttons the table reacts to.
enum class MouseButton { kLeft, kRight };

// The player's input on the table window, after the window has found the control under the pointer (the
// topmost visible enabled one; "Pic1" for the bare table, "MainForm" for the window around it). `index` is
// the element of a control array, -1 for a single control.
//
// A press of a mouse button on a control (the right button's pass reacts to the press, the rest to a click).
void OnControlPress(Client& c, std::string_view name, int index, MouseButton button);
// The release of a mouse button pressed on a control, wherever the pointer is by then (the control that had
// the press still hears of it, as the old window captured the mouse for it).
void OnControlRelease(Client& c, std::string_view name, int index, MouseButton button);
// A left click: press and release on the same control.
void OnControlClick(Client& c, std::string_view name, int index);
// The pointer moved over a control; (x, y) is the pointer's place on the table picture in pixels (the tile
// rules compare it with sprite rectangles), or on the main window for its own controls.
void OnControlHover(Client& c, std::string_view name, int index, double x = 0, double y = 0);
// A key pressed while `controlName` (element `index`) has the keyboard. On the table (Pic1, Pic2, Sysmsg)
// Escape opens or closes the exit dialog and F1 is the boss key; elsewhere F1-F6 go to the window's own key
// handler.
void OnKey(Client& c, int key, std::string_view controlName, int index);

// The pointer on a pop-up window's own controls (the exit dialogs, the chat log, the phrase window, the
// boards' close pictures, the hero board's rows, whose double click brings back that hand's sheet, the sound
// settings' switches and buttons); on a list, `line` is the line under the pointer (-1 below the last one),
// on an element of a control array its index, elsewhere -1. The window comes with it
// because the pop-ups reuse names of the table's controls (Tou, ID, Image1).
void OnWindowClick(Client& c, std::string_view window, std::string_view name, int line);
void OnWindowDoubleClick(Client& c, std::string_view window, std::string_view name, int line);
// The player scrolled a list of a pop-up window (wheel, keys or its scroll bar) so that line `topRow` shows
// first; -1 when it is back at its newest lines.
void OnListScrolled(Client& c, std::string_view window, std::string_view name, int topRow);

// A text box changed in the player's hands (typing, pasting, moving the caret); `caret` counts characters.
void OnTextEdited(Client& c, std::string_view name, std::string_view text, std::size_t caret);
// A text box took or lost the keyboard.
void OnFocusChange(Client& c, std::string_view name, bool hasFocus);

// The pointer shape the window shows: the pointing hand over a tile that may be discarded and over the title
// buttons.
bool PointerIsHand(const Client& c);

}  // namespace qimbo::shell
