#pragma once

namespace qimbo {
struct Client;
}

namespace qimbo::actions {

// The robot player's judgement of the own concealed hand (robot mode). Both rebuild their evaluation tables
// from the hand on every call, and both reduce the hand's tile codes to their low byte as they do.

// The tile the robot throws: the concealed tile whose loss hurts the hand least; never a wild or indicator
// tile while any other tile is held.
int ChooseDiscard(Client& c);
// True when taking `tile` from another seat's discard as a pung improves the hand enough.
bool WantPung(Client& c, int tile);

}  // namespace qimbo::actions
