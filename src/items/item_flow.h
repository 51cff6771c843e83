#pragma once

namespace qimbo {
struct Client;
}

namespace qimbo::items {

// Each heartbeat while the item component is in use: carry out its pending requests.
void ItemPoll(Client& c);

// The component's game ends: 0 the table goes on without it, 1 the program ends. It is not used afterwards.
void ShutDownPlugin(Client& c, int how);

}  // namespace qimbo::items
