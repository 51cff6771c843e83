// A wall rigged for an engine test: the deal gives each seat the tiles it asks for.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "server/rules/hand_engine.h"
#include "server/rules/tests/tile_text.h"

namespace qimbo::rules::test {

// Tile i of a wish list; kNoTile (any tile) past its end.
inline Tile TileAt(const std::vector<Tile>& w, int i) {
  return i < static_cast<int>(w.size()) ? w[static_cast<std::size_t>(i)] : kNoTile;
}

// A wall laid out so that the deal gives each seat the tiles asked for, then the front draws come in the
// order given, and the indicator is the tile asked for. The rest is filled with the remaining tiles in kind
// order.
inline HandSetup Rigged(int dealer, const std::array<std::string, 4>& hands, const std::string& draws,
                        Tile indicator, const std::string& tail = "") {
  HandSetup s;
  s.dealer = dealer;
  s.dice.hand = {3, 4, 2, 5};
  s.dice.wild = {1, 1};
  const WallBreak b = ComputeWallBreak(dealer, s.dice);
  std::array<std::vector<Tile>, 4> want;
  for (int k = 0; k < 4; ++k) want[static_cast<std::size_t>(k)] = T(hands[static_cast<std::size_t>(k)]);
  std::vector<Tile> order;  // front draw order
  for (int round = 0; round < 3; ++round)
    for (int k = 0; k < 4; ++k) {
      const auto& w = want[static_cast<std::size_t>((dealer + k) & 3)];
      for (int i = 0; i < 4; ++i) order.push_back(TileAt(w, round * 4 + i));
    }
  for (int k = 0; k < 5; ++k)
    order.push_back(TileAt(want[static_cast<std::size_t>((dealer + k) & 3)], k == 4 ? 13 : 12));
  for (Tile t : T(draws)) order.push_back(t);
  std::array<int, kKinds> left{};
  left.fill(4);
  std::array<Tile, kWallSize> tiles{};
  std::array<bool, kWallSize> set{};
  auto place = [&](int slot, Tile t) {
    if (t == kNoTile) return;  // any tile: filled in below
    tiles[static_cast<std::size_t>(slot)] = t;
    set[static_cast<std::size_t>(slot)] = true;
    --left[static_cast<std::size_t>(KindIndex(t))];
  };
  place(b.indicatorSlot, indicator);
  for (std::size_t i = 0; i < order.size(); ++i)
    place((b.frontCursor + static_cast<int>(i)) % kWallSize, order[i]);
  // Replacement tiles from the back end, in the order they are drawn.
  int back = b.replacementCursor;
  for (Tile t : T(tail)) {
    if (back == b.indicatorSlot) back = NextReplacementSlot(back);
    place(back, t);
    back = NextReplacementSlot(back);
  }
  int k = 0;
  for (int slot = 0; slot < kWallSize; ++slot) {
    if (set[static_cast<std::size_t>(slot)]) continue;
    while (left[static_cast<std::size_t>(k)] <= 0) ++k;
    place(slot, KindTile(k));
  }
  for (int i = 0; i < kKinds; ++i)
    EXPECT_EQ(left[static_cast<std::size_t>(i)], 0)
        << TileName(KindTile(i)) << " was asked for more than four times";
  s.tiles = tiles;
  return s;
}

}  // namespace qimbo::rules::test
