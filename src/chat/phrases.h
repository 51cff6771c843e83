#pragma once

#include <string>

#include "net/command_frame.h"

namespace qimbo {
struct Client;
}

namespace qimbo::chat {

// The two phrase lists come from chat.ini in the game folder, read when the phrase window is first needed:
// section "Phrase1" or "Phrase2", key "num" the count, keys "1" ... "num" the phrases.
void LoadPhrases(Client& c);

// The phrase tabs imgword1 (list 1) and imgword2 (list 2): a click opens the phrase window with that list, a
// second click on the tab of the list shown closes it. The chat log goes first.
void OnPhraseTabClick(Client& c, int list);
// The pointer over a tab highlights it once; over the location strip both tabs go back.
void OnPhraseTabHover(Client& c, int list);
void RestorePhraseTabs(Client& c);

// A double click on a phrase of `list` (1 or 2) sends its selected line and closes the window.
void SendPhrase(Client& c, int list);
void HidePhraseWindow(Client& c);

// A phrase arrived from position p (kinds 1 and 2 of a chat line): its bubble beside the speaker, and for
// a list-2 phrase the speaker's own voice saying it.
void ShowReceivedPhrase(Client& c, int p, const net::CommandRecord& info, const std::string& text);

}  // namespace qimbo::chat
