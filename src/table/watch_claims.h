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

}  // namespace qimbo::table
