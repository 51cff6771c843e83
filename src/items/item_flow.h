#pragma once

namespace qimbo {
struct Client;
}

namespace qimbo::items {

// Each heartbeat while the item component is in use: carry out its pending requests.
void ItemPoll(Client& c);

// The fourth scoring detail of a hand while the component is in use: its own end-of-hand display starts with
// its result lists empty, and the settlement sheet waits for it.
void BeginItemEndOfHand(Client& c);

// Each heartbeat while a settlement is due: the sheet comes once the component's end-of-hand display has
// given its results, at once when the component has none to give or is no longer in use. A component that
// is not ready yet is asked again on the next heartbeat.
void SettlementPoll(Client& c);

// The component's game ends: 0 the table goes on without it, 1 the program ends. It is not used afterwards.
void ShutDownPlugin(Client& c, int how);

}  // namespace qimbo::items
