#include "items/item_flow.h"

#include "results/settlement_sheet.h"
#include "shell/client.h"

namespace qimbo::items {

void ItemPoll(Client&) {}

void BeginItemEndOfHand(Client& c) {
  ItemState& items = c.items;
  items.endDisplayRunning = true;
  items.ItemResultText.fill("");
  items.ItemResultAmount.fill(0);
  items.plugin->InitShowEnd();
}

void SettlementPoll(Client& c) {
  if (!c.results.SettlementPending) return;
  ItemState& items = c.items;
  if (items.Loaded() && items.scoreReady) {
    platform::ItemScoreInfo info;
    if (items.plugin->GetScoreInfo(info) != 1) return;
    items.scoreReady = false;
    for (std::size_t p = 0; p < 4; ++p) {
      items.ItemResultText[p] = p < info.lines.size() ? info.lines[p] : std::string();
      items.ItemResultAmount[p] = p < info.coins.size() ? info.coins[p] : 0;
    }
  }
  results::ShowSettlement(c);
}

void ShutDownPlugin(Client& c, int how) {
  if (!c.items.Loaded()) return;
  c.items.plugin->InitExit(how);
  c.items.plugin = nullptr;
}

}  // namespace qimbo::items
