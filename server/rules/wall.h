// The wall of one hand: 136 tiles in the wall slots as the client numbers them, the break from the dealer's
// two throws, the indicator slot from the third throw, and the draws from the front and (kong replacements)
// from the back end.
//
// Wall slots here are those of a client sitting at seat 0; a client at seat s numbers the same place
// (slot + 34 * s) mod 136 and ends with the same cursors after the same dice, so the server only needs this
// one frame (WallSlotForSeat converts).
#pragma once

#include <array>
#include <cstdint>

#include "server/rules/random.h"
#include "server/rules/tiles.h"

namespace qimbo::rules {

// The three throws of a hand: HandStart carries throws 0 and 1 (dice[0..3]), WildTileReveal throw 2
// (wild[0..1]).
struct HandDice {
  std::array<int, 4> hand{1, 1, 1, 1};
  std::array<int, 2> wild{1, 1};
};
HandDice RollHandDice(Rng& rng);

// Where the wall is broken and where the indicator stands, as the client computes them.
struct WallBreak {
  int frontCursor = 0;        // next slot drawn from the front
  int replacementCursor = 0;  // next slot drawn from the back end
  int indicatorSlot = 0;      // the tile turned face up; never drawn
};
// dealerSeat 0-3; the cursor arithmetic of the new-hand and wild-tile commands.
WallBreak ComputeWallBreak(int dealerSeat, const HandDice& dice);
int WallSlotForSeat(int slotSeenFromSeat0, int seat);
// The back end's step after a replacement draw: 2k -> 2k+1 -> 2k-2 -> 2k-1 ... (mod 136), not counting the
// indicator skip.
int NextReplacementSlot(int slot);

// A shuffled set of 136 tiles (Fisher-Yates with Rng::Below), in slot order.
std::array<Tile, kWallSize> ShuffledTiles(Rng& rng);

class Wall {
 public:
  Wall(const std::array<Tile, kWallSize>& tiles, int dealerSeat, const HandDice& dice);

  Tile IndicatorTile() const { return tiles_[static_cast<std::size_t>(break_.indicatorSlot)]; }
  Tile WildTile() const { return WildFromIndicator(IndicatorTile()); }
  const WallBreak& Break() const { return break_; }
  const std::array<Tile, kWallSize>& Tiles() const { return tiles_; }

  // Tiles still drawable (neither drawn nor the indicator).
  int Remaining() const;
  // Tiles the front can still give before it meets the indicator or a slot the back end took.
  int FrontRemaining() const;
  // The next front slot holds a drawable tile (the front has not reached the indicator or a taken slot).
  bool CanDrawFront() const;
  bool CanDrawReplacement() const;
  // Take the next tile; kNoTile when the wall is exhausted on that side. The slot taken is returned in *slot
  // when given.
  Tile DrawFront(int* slot = nullptr);
  Tile DrawReplacement(int* slot = nullptr);
  int FrontCursor() const { return front_; }
  int ReplacementCursor() const { return back_; }

 private:
  std::array<Tile, kWallSize> tiles_{};
  std::array<bool, kWallSize> taken_{};
  WallBreak break_;
  int front_ = 0;
  int back_ = 0;
};

}  // namespace qimbo::rules
