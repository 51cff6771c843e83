#include "server/rules/claims.h"

namespace qimbo::rules {

std::uint8_t DiscardOptions::TurnFlags() const {
  return 0;
}
DiscardOptions OptionsForDiscard(const SeatHand&, Tile, Tile, bool, bool) {
  return {};
}
std::uint8_t SelfOptions::TurnFlags() const {
  return 0;
}
std::array<std::uint8_t, 15> SelfOptions::BlastBytes() const {
  return {};
}
SelfOptions OptionsAfterDraw(const SeatHand&, Tile, Tile, bool, bool) {
  return {};
}
std::vector<Tile> LegalDiscards(const SeatHand& hand) {
  return hand.concealed;
}
Tile StageTile(const SeatHand&, Tile, Tile) {
  return kNoTile;
}

}  // namespace qimbo::rules
