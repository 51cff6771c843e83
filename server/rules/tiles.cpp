#include "server/rules/tiles.h"

#include "model/hand_solver.h"
#include "model/tiles.h"

namespace qimbo::rules {

bool IsValidTile(Tile t) {
  return KindIndex(t) >= 0;
}

int SuitIndex(Tile t) {
  return model::SuitOfTile(t);  // the table's own rule
}

int KindIndex(Tile t) {
  return model::KindIndex(t);  // the table's own order of kinds
}

Tile KindTile(int index) {
  return model::KindTile(index);
}

Tile WildFromIndicator(Tile indicator) {
  if (!IsValidTile(indicator)) return kNoTile;
  const int r = Rank(indicator);
  if (IsHonour(indicator)) {
    if (r <= 4) return static_cast<Tile>(0x10 + (r % 4) + 1);  // winds: east .. north, north -> east
    return static_cast<Tile>(0x10 + 5 + ((r - 5 + 1) % 3));    // dragons: red, green, white, white -> red
  }
  return static_cast<Tile>((indicator & 0xF0) | (r % 9 + 1));
}

std::string TileName(Tile t) {
  if (!IsValidTile(t)) return "?";
  return model::GetTileName(Rank(t), SuitBits(t));  // the table's own names
}

TileCounts CountTiles(const std::vector<Tile>& tiles) {
  TileCounts c{};
  for (Tile t : tiles) {
    const int k = KindIndex(t);
    // Codes that are no tile are skipped, so the counts can add up to less than the input's size.
    if (k >= 0) ++c[static_cast<std::size_t>(k)];
  }
  return c;
}

}  // namespace qimbo::rules
