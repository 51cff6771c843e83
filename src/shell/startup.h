#pragma once

#include <string_view>

#include "scene/control.h"

namespace qimbo {
struct Client;
}

namespace qimbo::shell {

inline constexpr double kSmallScale = 0.78125;
using scene::kTwipsPerPixel;

// Window and table picture placement for a screen, in twips.
struct ScreenFit {
  int windowLeft = 0, windowTop = 0, windowWidth = 0, windowHeight = 0;
  int tableLeft = 0, tableTop = 0, tableWidth = 0, tableHeight = 0;
  bool frameDrawn = false;
  double scale = 1.0;
};

// The table is designed for 1024 x 768: larger screens get a framed window of that table, smaller ones a full
// screen window with the table scaled to 800 x 600.
ScreenFit FitScreen(int widthPx, int heightPx);

// Start-up of the table window, from the hall's launch string to a connection under way. Ends the program on
// a second instance or an empty launch string.
void Startup(Client& c, std::string_view launchString);

}  // namespace qimbo::shell
