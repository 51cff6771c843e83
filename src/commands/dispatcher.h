#pragma once

#include "net/command_frame.h"

namespace qimbo {
struct Client;
}

namespace qimbo::commands {

// Runs the frame just decoded: the echo step first, then the handler of its code, or hands the frame to the
// item component.
void DispatchCommand(Client& c, net::CommandRecord& info);

}  // namespace qimbo::commands
