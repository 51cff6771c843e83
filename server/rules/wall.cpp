/*
 * Lays out and deals one hand's wall as a ring of 136 slots, two slots to a stack and 34 to a
 * side. The dice and the dealer's seat fix the front cursor, the back cursor and the indicator
 * slot; two cursors then draw from opposite ends and share the taken_ flags, so neither end gives
 * a tile twice.
 */
#include "server/rules/wall.h"

namespace qimbo::rules {

namespace {
int Mod136(int v) {
  return ((v % kWallSize) + kWallSize) % kWallSize;
}
}  // namespace

HandDice RollHandDice(Rng& rng) {
  HandDice d;
  for (int& v : d.hand) v = rng.Die();
  for (int& v : d.wild) v = rng.Die();
  return d;
}

WallBreak ComputeWallBreak(int dealerSeat, const HandDice& dice) {
  // A client at seat 0 sees the dealer at table position (0 - dealer) mod 4.
  const int position = (4 - (dealerSeat & 3)) % 4;
  const auto& h = dice.hand;
  // Dealer at seat 0 and all dice 1: 13 - 2 = 11, side 3; the front starts at (51 + 4) * 2 = 110,
  // the back at 108, and the indicator stands at 108 - 4 + 2 = 106.
  const int side = ((position + 13 - h[0] - h[1]) % 4 + 4) % 4;
  WallBreak b;
  b.frontCursor = Mod136((side * 17 + h[0] + h[1] + h[2] + h[3]) * 2);
  b.replacementCursor = Mod136(b.frontCursor + 134);
  b.indicatorSlot = Mod136(b.replacementCursor - 2 * (dice.wild[0] + dice.wild[1]) + 2);
  return b;
}

int WallSlotForSeat(int slotSeenFromSeat0, int seat) {
  return Mod136(slotSeenFromSeat0 + 34 * (seat & 3));
}

int NextReplacementSlot(int slot) {
  // Adding 133 is stepping back 3 on the ring: 109 goes to 106, the first slot of the stack
  // before.
  return slot % 2 == 0 ? Mod136(slot + 1) : Mod136(slot + 133);
}

std::array<Tile, kWallSize> ShuffledTiles(Rng& rng) {
  std::array<Tile, kWallSize> t{};
  for (int i = 0; i < kWallSize; ++i) t[static_cast<std::size_t>(i)] = KindTile(i / 4);
  for (int i = kWallSize - 1; i > 0; --i) {
    const int j = rng.Below(i + 1);
    std::swap(t[static_cast<std::size_t>(i)], t[static_cast<std::size_t>(j)]);
  }
  return t;
}

Wall::Wall(const std::array<Tile, kWallSize>& tiles, int dealerSeat, const HandDice& dice)
    : tiles_(tiles), break_(ComputeWallBreak(dealerSeat, dice)) {
  front_ = break_.frontCursor;
  back_ = break_.replacementCursor;
  if (back_ == break_.indicatorSlot) back_ = NextReplacementSlot(back_);
}

int Wall::Remaining() const {
  int n = 0;
  for (int i = 0; i < kWallSize; ++i)
    if (!taken_[static_cast<std::size_t>(i)] && i != break_.indicatorSlot) ++n;
  return n;
}

int Wall::FrontRemaining() const {
  int n = 0;
  // The count also bounds the walk to one lap. It can be less than Remaining: slots between the
  // indicator and the break are left to the back end.
  for (int slot = front_; n < kWallSize; slot = Mod136(slot + 1), ++n) {
    if (slot == break_.indicatorSlot || taken_[static_cast<std::size_t>(slot)]) break;
  }
  return n;
}

bool Wall::CanDrawFront() const {
  return front_ != break_.indicatorSlot && !taken_[static_cast<std::size_t>(front_)];
}

bool Wall::CanDrawReplacement() const {
  return back_ != break_.indicatorSlot && !taken_[static_cast<std::size_t>(back_)];
}

Tile Wall::DrawFront(int* slot) {
  if (!CanDrawFront()) return kNoTile;
  if (slot) *slot = front_;
  taken_[static_cast<std::size_t>(front_)] = true;
  const Tile t = tiles_[static_cast<std::size_t>(front_)];
  front_ = Mod136(front_ + 1);
  return t;
}

Tile Wall::DrawReplacement(int* slot) {
  if (!CanDrawReplacement()) return kNoTile;
  if (slot) *slot = back_;
  taken_[static_cast<std::size_t>(back_)] = true;
  const Tile t = tiles_[static_cast<std::size_t>(back_)];
  back_ = NextReplacementSlot(back_);
  // The indicator itself is never drawn: the back end steps over it.
  if (back_ == break_.indicatorSlot) back_ = NextReplacementSlot(back_);
  return t;
}

}  // namespace qimbo::rules
