/*
 * Derives the moves open to a seat from its hand, either on another seat's discard or on its own
 * turn, and packs them into bytes for the table's frames. The hand is taken as const and removals
 * are tried on copies, so asking for options does not change play. Win and ready tests also get
 * the number of melds laid, because it decides how many melds the concealed tiles must still form.
 */
#include "server/rules/claims.h"

#include <algorithm>

namespace qimbo::rules {

namespace {

int MeldCount(const SeatHand& hand) {
  return static_cast<int>(hand.melds.size());
}

// The concealed tiles an opening set may use: one copy of each tile drawn after an earlier set is held back.
std::vector<Tile> SetMaterial(const SeatHand& hand) {
  std::vector<Tile> tiles = hand.concealed;
  // Two reds held with one red in openingDraws leave one usable red; a single red that was itself
  // drawn late leaves none. An entry no longer in the hand is simply skipped.
  for (Tile t : hand.openingDraws) RemoveTile(tiles, t);
  return tiles;
}

}  // namespace

std::uint8_t DiscardOptions::TurnFlags() const {
  std::uint8_t f = 0;
  if (pung) f |= kClaimPung;
  if (kong) f |= kClaimKongWithDiscard;
  if (win) f |= kClaimWin;
  // Pass is added only beside a real option, so 0 means nothing to ask the seat. Pung and win give
  // 8 + 128 + 1 = 137.
  if (f) f |= kClaimPass;
  return f;
}

DiscardOptions OptionsForDiscard(const SeatHand& hand, Tile discard, Tile wild, bool robbing) {
  DiscardOptions o;
  if (!IsValidTile(discard)) return o;
  std::vector<Tile> with = hand.concealed;
  with.push_back(discard);
  o.win = IsWinningHand(with, MeldCount(hand), wild);
  if (robbing) return o;
  // The count leaves out the discard itself: two held make a pung with it, three a kong.
  const int held = CountOf(hand.concealed, discard);
  o.pung = held >= 2 && !hand.locked;
  o.kong = held >= 3 && discard != wild;
  return o;
}

std::uint8_t SelfOptions::TurnFlags() const {
  std::uint8_t f = 0;
  // The opening sets share this bit with concealed kongs, so the flag alone does not tell which is
  // available.
  if (!concealedKongs.empty() || windSet || dragonSet) f |= kClaimConcealedKong;
  if (!addedKongs.empty()) f |= kClaimAddedKong;
  if (win) f |= kClaimWin;
  if (f) f |= kClaimPass;
  return f;
}

std::array<std::uint8_t, 15> SelfOptions::BlastBytes() const {
  std::array<std::uint8_t, 15> b{};
  // One count byte and at most 14 tiles fill the 15 bytes; unused places stay zero.
  const std::size_t n = std::min<std::size_t>(blastTiles.size(), 14);
  b[0] = static_cast<std::uint8_t>(n);
  for (std::size_t i = 0; i < n; ++i) b[i + 1] = blastTiles[i];
  return b;
}

std::vector<Tile> StageTiles(const SeatHand& hand, Tile wild, Tile indicator) {
  std::vector<Tile> out;
  // The indicator comes first because StageTile takes the front entry. The find keeps the tile
  // from being listed twice when both are equal.
  for (Tile t : {indicator, wild}) {
    if (IsValidTile(t) && CountOf(hand.concealed, t) > 0 && std::find(out.begin(), out.end(), t) == out.end())
      out.push_back(t);
  }
  return out;
}

Tile StageTile(const SeatHand& hand, Tile wild, Tile indicator) {
  const std::vector<Tile> tiles = StageTiles(hand, wild, indicator);
  return tiles.empty() ? kNoTile : tiles.front();
}

bool StageLeavesReady(const SeatHand& hand, Tile tile, Tile wild, Tile indicator) {
  const std::vector<Tile> tiles = StageTiles(hand, wild, indicator);
  if (std::find(tiles.begin(), tiles.end(), tile) == tiles.end()) return false;
  std::vector<Tile> rest = hand.concealed;
  RemoveTile(rest, tile);
  return IsReady(rest, MeldCount(hand), wild);
}

SelfOptions OptionsAfterDraw(const SeatHand& hand, Tile wild, Tile indicator, bool openingTurn,
                             bool canDraw) {
  SelfOptions o;
  const int melds = MeldCount(hand);
  // 14, 11, 8, 5 and 2 tiles pass. A kong takes 14 to 10, which fails until a replacement makes it
  // 11.
  o.mustDiscard = static_cast<int>(hand.concealed.size()) % 3 == 2;
  if (!o.mustDiscard) return o;
  o.win = IsWinningHand(hand.concealed, melds, wild);
  const TileCounts counts = CountTiles(hand.concealed);
  if (canDraw) {
    for (int k = 0; k < kKinds; ++k) {
      const Tile t = KindTile(k);
      // Four wild tiles are no kong: a player's table never lists them among its kong choices.
      if (counts[static_cast<std::size_t>(k)] == 4 && t != wild && (!hand.locked || t == hand.lastDrawn))
        o.concealedKongs.push_back(t);
    }
    for (const Meld& m : hand.melds) {
      if (m.kind == MeldKind::Pung && m.tile != wild && CountOf(hand.concealed, m.tile) > 0 &&
          (!hand.locked || m.tile == hand.lastDrawn))
        o.addedKongs.push_back(m.tile);
    }
  }
  if (openingTurn && !hand.locked) {
    const std::vector<Tile> material = SetMaterial(hand);
    auto holdsAll = [&](std::initializer_list<Tile> set) {
      return std::all_of(set.begin(), set.end(), [&](Tile t) { return CountOf(material, t) > 0; });
    };
    o.windSet = canDraw && holdsAll({kEast, kSouth, kWest, kNorth});
    // Three tiles leave a complete count (3n + 2), so the dragon set needs no replacement tile.
    o.dragonSet = holdsAll({kRed, kGreen, kWhite});
  }
  const std::vector<Tile> stage = StageTiles(hand, wild, indicator);
  // all_of is true for an empty list, hence the separate test that a stage tile is held.
  o.stage = !stage.empty() && std::all_of(stage.begin(), stage.end(),
                                          [&](Tile t) { return StageLeavesReady(hand, t, wild, indicator); });
  if (!hand.blast && !hand.locked) {
    for (int k = 0; k < kKinds; ++k) {
      const Tile t = KindTile(k);
      // Each kind held is tried once, however many copies there are.
      if (counts[static_cast<std::size_t>(k)] == 0) continue;
      std::vector<Tile> rest = hand.concealed;
      RemoveTile(rest, t);
      if (IsReady(rest, melds, wild)) o.blastTiles.push_back(t);
      if (o.blastTiles.size() == 14) break;
    }
  }
  return o;
}

std::vector<Tile> LegalDiscards(const SeatHand& hand) {
  // Without a drawn tile still in hand, even a locked hand falls through to the full list.
  if (hand.locked && hand.lastDrawn != kNoTile && CountOf(hand.concealed, hand.lastDrawn) > 0)
    return {hand.lastDrawn};
  std::vector<Tile> out = hand.concealed;
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace qimbo::rules
