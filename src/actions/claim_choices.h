#pragma once

namespace qimbo {
struct Client;
}

namespace qimbo::actions {

// The server offers a chow or a kong without saying which tiles; these find the choices the own hand has.
// One choice is claimed at once; several are shown as small tile pictures beside the claim buttons
// (Chi(0..5), Gang(0..4)) with half the decision time.

// Chows that take `tile` (the last discard): pairs of own slots in ChowChoices.
void FindChowChoices(Client& c, int tile);
// Kongs of the offered kinds: added kongs, the kong of the discard, concealed quadruples and, in the opening
// turns, the four winds and the three dragons. When the time has run out the first choice is claimed.
// Answers whether a kong was claimed.
bool FindKongChoices(Client& c);

// Half the normal decision time, counted afresh, for a player who must pick among the choices.
void HalveCountdown(Client& c);

}  // namespace qimbo::actions
