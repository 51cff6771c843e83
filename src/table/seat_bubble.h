#pragma once

#include <string>
#include <string_view>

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

// Hides the claim-word bubbles Speak(0..2) and their word.
void HideSeatBubbles(Client& c);

// The quick phrases' speech bubbles: one borderless window per table position, named by its tag "speak" + p
// and captioned "speakbox", shaped like its bubble picture, with the phrase in its label `labPhrase`.
std::string BubbleWindow(int p);
inline constexpr std::string_view kBubbleCaption = "speakbox";
// The bubble's own look: the picture with its tail towards seat p, and the picture's size in pixels.
inline constexpr int kPhraseBubbleWidth = 190;
inline constexpr int kPhraseBubbleHeight = 86;
// How often a bubble's fade timer ticks. The old window asked for 1 ms, but its timers ran on the system's
// 15.6 ms clock, so a phrase took about five seconds to come and go; that pace is kept, so a bubble can be
// read.
inline constexpr int kFadeTickMs = 16;

// Makes the bubble window of position p (off-screen, shown, top-most) unless it exists already.
void PrepareBubble(Client& c, int p);
// Puts the bubble of `seat` beside its seat with `phrase` and starts its fade: in by `fadeIn` a tick up to
// the opacity `perc`, kept while the counter runs on through `showTime`, then out by `fadeOut` a tick.
void showMe(Client& c, int seat, std::string_view phrase, int perc, int fadeIn, int fadeOut, int showTime);
// One tick of a bubble's fade timer.
void BubbleFadeTick(Client& c, int p);
// A phrase spoken at position p: its bubble shows, fades in, stays two thousand counts and fades out.
void ShowPhraseBubble(Client& c, int p, std::string_view phrase);
// Leaving the table closes every speech-bubble window; the next phrase makes them again.
void CloseSpeechBubbles(Client& c);

}  // namespace qimbo::table
