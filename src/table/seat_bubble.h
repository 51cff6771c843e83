#pragma once

namespace qimbo {
struct Client;
}
namespace qimbo::scene {
struct Control;
}

namespace qimbo::table {

// Where the top seat's bubble hangs: at the corner of its avatar (declarations, and claims at a watching
// table), or pulled in under the avatar like its answer bubble (claims at a player's table).
enum class TopBubble { AtAvatarCorner, UnderAvatar };

// The bubble in which another seat's claim or declaration word appears. Hides the three bubbles Speak(0..2)
// and the word picture `Words`; for positions 1-3 places bubble Speak(p - 1) beside the seat and the word
// inside it, both shown in front. Answers the word picture, which the caller fills.
scene::Control& ShowSeatBubble(Client& c, int p, TopBubble top);

// Puts a picture into the word; one the table does not have (the rule set's chow word) leaves it empty
// rather than showing the word of an earlier claim.
void ShowWord(Client& c, scene::Control& word, int picture);

// The bubble and word of position p stay up for two seconds, then the main loop hides them.
void MarkBubbleShown(Client& c, int p);

}  // namespace qimbo::table
