#pragma once

namespace qimbo::desktop {

// The game's number for a Qt key (the old system's virtual-key codes: F1 is 112, Escape 27, letters their
// capital's code); 0 for a key the game never looks at.
int GameKeyCode(int qtKey);

}  // namespace qimbo::desktop
