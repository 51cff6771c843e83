#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "net/command_frame.h"

namespace qimbo {
struct Client;
}
namespace qimbo::scene {
struct Control;
}

namespace qimbo::chat {

// The chat log's width in columns (a Chinese character takes two), and the ticker's share of a line.
inline constexpr std::size_t kLogColumns = 44;
inline constexpr std::size_t kTickerChars = 45;

// A chat line received (command 19 that is not an item message), with the frame's seat and values as decoded:
// a phrase's bubble, the whisper form, "你" for the own name, the word filter, the chat log and the ticker,
// and the chat button's blink for another player's line.
void ShowChatLine(Client& c, const net::CommandRecord& info, const std::string& text);

// A line for the chat log and the ticker that is no player's chat (the item component's notices).
void ShowNoticeLine(Client& c, std::string_view text);

// The text with every word of the table's filter list taken out, without a mark where it stood.
std::string FilterChat(std::string_view text);

// Appends `text` to a list in lines of at most `width` columns (two for a Chinese character), each line
// starting with one blank. The text ends at its first NUL.
void AddWrapped(Client& c, scene::Control& list, std::string_view text, std::size_t width);

// Appends a line to the chat log and scrolls the log to its end.
void LogLine(Client& c, std::string_view text);

// The chat log window: shown over the table, or hidden.
void ShowChatLog(Client& c);
void HideChatLog(Client& c);
void ToggleChatLog(Client& c);

// Places a pop-up of the chat (the log or the phrase window) over the lower middle of the table.
void PlaceOverTable(Client& c, scene::Control& window);

}  // namespace qimbo::chat
