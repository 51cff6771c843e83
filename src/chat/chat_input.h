#pragma once

#include <string>
#include <string_view>

#include "net/command_frame.h"

namespace qimbo {
struct Client;
}

namespace qimbo::chat {

// The chat input `Chat` holds at most this many characters.
inline constexpr std::size_t kInputChars = 100;

inline constexpr std::string_view kTooFast = "（发送消息太快！）";
inline constexpr std::string_view kSaid = "说道： ";

// Sends what the chat input holds: by the send button (no rate limit, also while watching, and the robot's
// two hidden switches) or by the Enter key (`byButton` false).
void SendChat(Client& c, bool byButton);

// Sends a line of the player's (typed or a phrase) with the values already in `record`: as a whisper when
// the input holds the whisper prefix, else as a public line with the player's name in front. Empties the
// input and ends the whisper.
void SendLine(Client& c, net::CommandRecord record, std::string_view body);

// A click on the avatar of the player at position p starts a whisper to that player.
void ChooseWhisperTarget(Client& c, int p);

// A key pressed in the chat input (the game's key codes): Enter sends, Backspace takes a whisper prefix away
// whole. Every key first empties a chat log that has grown past 100 lines.
void OnChatKey(Client& c, int key);
// The player changed the input's text (typing, pasting) or moved its caret; `caret` in characters.
void OnChatEdited(Client& c, std::string_view text, std::size_t caret);
void OnChatFocus(Client& c, bool hasFocus);

// The chat pause is over: the Enter key may send again.
void TimerChatTick(Client& c);

// The text the chat input shows, with the caret put at its end.
void SetChatText(Client& c, std::string_view text);

// Alt then C: on the table it opens the chat log, in the log's list it closes it.
void OnChatShortcutKey(Client& c, int key, std::string_view control);

// Leaving the table: the log, the input, the whisper, the bubbles and the phrase tabs start afresh.
void ResetChat(Client& c);

}  // namespace qimbo::chat
