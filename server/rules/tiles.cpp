#include "server/rules/tiles.h"

#include "model/tiles.h"

namespace qimbo::rules {

bool IsValidTile(Tile t) {
  return KindIndex(t) >= 0;
}

int SuitIndex(Tile t) {
  return model::SuitOfTile(t);  // the table's own rule
}

int KindIndex(Tile t) {
  const int r = Rank(t);
  switch (SuitBits(t)) {
    case 1:
      return (r >= 1 && r <= 7) ? r - 1 : -1;
    case 2:
      return (r >= 1 && r <= 9) ? 6 + r : -1;
    case 4:
      return (r >= 1 && r <= 9) ? 15 + r : -1;
    case 8:
      return (r >= 1 && r <= 9) ? 24 + r : -1;
    default:
      return -1;
  }
}

Tile KindTile(int index) {
  if (index < 0 || index >= kKinds) return kNoTile;
  if (index < 7) return static_cast<Tile>(0x10 + index + 1);
  if (index < 16) return static_cast<Tile>(kBamboo + index - 6);
  if (index < 25) return static_cast<Tile>(kCharacters + index - 15);
  return static_cast<Tile>(kDots + index - 24);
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
    if (k >= 0) ++c[static_cast<std::size_t>(k)];
  }
  return c;
}

}  // namespace qimbo::rules
