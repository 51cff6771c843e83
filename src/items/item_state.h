#pragma once

#include <array>
#include <string>

#include "platform/item_plugin.h"

namespace qimbo::items {

struct ItemState {
  platform::ItemPlugin* plugin = nullptr;  // loaded and initialised, or null
  bool scoreReady = false;                 // the item results of the hand have arrived
  bool endDisplayRunning = false;          // the component shows its own end of the hand; the sheet waits

  // The component's results of the hand by table position, for the settlement sheet: lines separated by
  // "|", each ending in its colour, and the coins the items won or cost.
  std::array<std::string, 4> ItemResultText;
  std::array<double, 4> ItemResultAmount{};

  bool Loaded() const { return plugin != nullptr; }
};

}  // namespace qimbo::items
