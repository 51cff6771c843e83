#include "items/item_flow.h"

#include "shell/client.h"

namespace qimbo::items {

void ItemPoll(Client&) {}

void ShutDownPlugin(Client& c, int how) {
  if (!c.items.Loaded()) return;
  c.items.plugin->InitExit(how);
  c.items.plugin = nullptr;
}

}  // namespace qimbo::items
