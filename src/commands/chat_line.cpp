#include "commands/handlers.h"
#include "model/tiles.h"
#include "state/client.h"

namespace qimbo::commands {

// The text of a chat line was shown by the decoder already; here the seat becomes the speaker's table
// position.
void HandleChatLine(Client& c, net::CommandRecord& info) {
  info.Seat = static_cast<std::uint8_t>(model::PositionOfSeat(c.table, info.Seat));
}

}  // namespace qimbo::commands
