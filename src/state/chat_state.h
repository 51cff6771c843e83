#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qimbo::chat {

// The chat of one table: the whisper being typed, the input's caret and focus, the phrase window's lists and
// the phrase tabs' hover flags. The rate limit's flag is the shell's chat-allowed flag.
struct ChatState {
  // A whisper being typed: the prefix shown in front of the input ("你对<name>说 ："), the seat bit of the
  // addressed player (0 none) and what the input held before the prefix went in.
  std::string WhisperPrefix;
  std::uint8_t WhisperTarget = 0;
  std::string textBeforePrefix;

  bool chatHasFocus = false;  // the chat input has the keyboard (the item component's F2-F6 wait then)
  std::size_t caret = 0;      // where the caret stands in the input, in characters

  // Alt was pressed and the next key may be its C (the chat log's shortcut).
  bool altPending = false;

  // The phrase window: which list it shows (1 or 2, 0 while never opened) and whether chat.ini was read.
  int phraseListShown = 0;
  bool phrasesLoaded = false;
  // The phrase tabs show their highlighted pictures until the pointer passes over the location strip.
  bool phraseHover1 = false, phraseHover2 = false;
};

}  // namespace qimbo::chat
