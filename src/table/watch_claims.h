#pragma once

#include <cstdint>

#include "model/apply_claim.h"

namespace qimbo {
struct Client;
}

namespace qimbo::table {

// A claim at a watched table, for every seat the watcher sees, the one it looks from included: once the
// table has been rebuilt another seat's claim is announced for two seconds with its bubble, word and voice;
// then the meld is laid out in front of the seat's hand (concealed kongs face down, the fourth tile over the
// middle one) and the claimer's slots move on. A win marks the winner. Kinds the table does not draw, seats
// that are not one seat bit and claims that would leave the slots are ignored.
void WatchClaim(Client& c, int kind, std::uint8_t seat, const model::ClaimTiles& tiles);

// The meld of a claim laid out at position p of a watched table, without announcement and without touching
// the pens: chows and pungs take the first two concealed slots and LastDiscardSprite, kongs the first three
// and LastDiscardSprite (with the discard) or the last concealed slot (concealed), the three dragons three,
// an added kong the last concealed slot. A watcher's snapshot lays its melds with it too.
void LayWatchedMeld(Client& c, int kind, int p, const model::ClaimTiles& tiles);

// Concealed tiles that meld takes from the run: two for a chow or pung (the third is the discard), three for
// a kong with the discard or the three dragons, four for a concealed kong, one for an added kong.
int WatchedMeldTakes(int kind, const model::ClaimTiles& tiles);

// Whether that meld fits the slots of position p (a fifth meld or a run too short for it does not).
bool WatchMeldFits(const Client& c, int kind, int p, const model::ClaimTiles& tiles);

}  // namespace qimbo::table
