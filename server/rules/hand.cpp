/*
 * Small helpers on meld kinds and tile lists, used by the option checks and the hand engine.
 */
#include "server/rules/hand.h"

#include <algorithm>

namespace qimbo::rules {

bool IsKong(MeldKind kind) {
  return kind != MeldKind::Chow && kind != MeldKind::Pung;
}
// A dragon set has three tiles although IsKong counts it as a kong, so tile counts cannot be
// derived from IsKong.
int MeldTileCount(MeldKind kind) {
  switch (kind) {
    case MeldKind::Chow:
    case MeldKind::Pung:
    case MeldKind::DragonSet:
      return 3;
    default:
      return 4;
  }
}

bool RemoveTile(std::vector<Tile>& tiles, Tile t) {
  auto it = std::find(tiles.begin(), tiles.end(), t);
  if (it == tiles.end()) return false;
  tiles.erase(it);
  return true;
}

int CountOf(const std::vector<Tile>& tiles, Tile t) {
  return static_cast<int>(std::count(tiles.begin(), tiles.end(), t));
}

}  // namespace qimbo::rules
