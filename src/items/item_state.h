#pragma once

#include "platform/item_plugin.h"

namespace qimbo::items {

struct ItemState {
  platform::ItemPlugin* plugin = nullptr;  // loaded and initialised, or null
  bool scoreReady = false;                 // the item results of the hand have arrived

  bool Loaded() const { return plugin != nullptr; }
};

}  // namespace qimbo::items
