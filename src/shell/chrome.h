#pragma once

#include <string_view>

#include "shell/input.h"

namespace qimbo {
struct Client;
}

namespace qimbo::scene {
class Scene;
}

namespace qimbo::shell {

// The table window's own frame on a screen larger than the table: the artwork around the table picture, the
// icon, the title, the minimise and close buttons and the strip the window is dragged by. On smaller screens
// the table fills the screen and none of it shows.

inline constexpr std::string_view kMinimiseButton = "ImgMin";
inline constexpr std::string_view kCloseButton = "ImgClose";
inline constexpr std::string_view kDragStrip = "LbMove";

// The frame's controls on the main window, hidden until the frame is painted.
void CreateChromeControls(scene::Scene& s);

// Paints the frame for the window's current size: the artwork's eight border pieces, the icon, the title
// buttons in their normal pictures, the drag strip between the icon and the buttons, and the white title.
void PaintFrame(Client& c);

// The pointer over a title button (`name` is kMinimiseButton or kCloseButton): it lights up, unless a title
// button is lit already; the pointer must cross the window, the drag strip or the table before the other
// one lights.
void OnTitleButtonHover(Client& c, std::string_view name);
// The pointer over the window itself, the drag strip or the table: both title buttons go back to normal.
void OnChromeSurfaceHover(Client& c);
// Any mouse button down on a title button shows it pressed; its release (wherever the pointer is then) lit.
void OnTitleButtonDown(Client& c, std::string_view name);
void OnTitleButtonUp(Client& c, std::string_view name);
// The minimise button does what the hide button does: the table goes with every window over it, the item
// component hears F1 and the boss flag goes up.
void OnMinimiseButtonClick(Client& c);
// The close button opens or closes the exit dialog, like the table's exit button.
void OnCloseButtonClick(Client& c);

// A press on the drag strip: with the left button the chat log and the phrase window go and the desktop
// drags the window; other buttons do nothing.
void OnDragStripPress(Client& c, MouseButton button);

// The desktop moved the window (the drag strip's move loop): its place in twips.
void OnMainWindowMoved(Client& c, double leftTwips, double topTwips);

// The rules button: the operator's game-information page opens in the desktop's browser; nothing else.
void OpenGameInformation(Client& c);

}  // namespace qimbo::shell
