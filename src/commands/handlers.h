#pragma once

#include "commands/command_table.h"
#include "net/command_frame.h"

namespace qimbo {
struct Client;
}

namespace qimbo::commands {

// One handler per command of the table; `info` may be changed while it works (seat into position).
#define QIMBO_COMMAND_HANDLER(code, name) void Handle##name(Client& c, net::CommandRecord& info);
QIMBO_COMMANDS(QIMBO_COMMAND_HANDLER)
#undef QIMBO_COMMAND_HANDLER

}  // namespace qimbo::commands
