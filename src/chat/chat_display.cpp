#include "chat/chat_display.h"

#include "shell/client.h"

namespace qimbo::chat {

// The chat log and the speech bubbles come with the chat change.
void ShowChatLine(Client&, std::uint8_t, const std::string&) {}

}  // namespace qimbo::chat
