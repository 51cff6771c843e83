#pragma once

#include <cstdint>
#include <string>

namespace qimbo {
struct Client;
}

namespace qimbo::chat {

// A chat line from the seat with this seat bit, as decoded from its frame.
void ShowChatLine(Client& c, std::uint8_t seatBit, const std::string& text);

}  // namespace qimbo::chat
