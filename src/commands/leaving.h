#pragma once

#include "net/command_frame.h"

namespace qimbo {
struct Client;
}

namespace qimbo::commands {

// The table status frame (command 16) of a game that ends for players leaving: kind 1, players quit or ran
// away during the game; any kind but 0-2, players whose coins no longer cover the table. The low nibble of
// the seat byte lists the seats that remain.
void OnPlayersQuit(Client& c, const net::CommandRecord& info);
void OnCoinsTooLow(Client& c, const net::CommandRecord& info);

// The common end of a game that others have ended: the other seats emptied, the link closed, the history
// board and then the other-exit dialog shown.
void CloseTableAfterLeave(Client& c);

}  // namespace qimbo::commands
