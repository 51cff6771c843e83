/*
 * Works out the moves open to a seat, from its hand, the wild tile and the indicator.
 * OptionsForDiscard and ChowChoices answer another seat's discard; OptionsAfterDraw and
 * LegalDiscards serve the seat's own turn. The functions keep no state and leave the hand as it
 * is: where tiles must be added or taken away to test a result, they work on a copy and pass it to
 * the win and ready tests of the hand code. TurnFlags and BlastBytes then pack the answers into
 * bytes for the turn command.
 */
#include "server/rules/claims.h"

#include <algorithm>

namespace qimbo::rules {

namespace {

// A kong counts as one meld in spite of its fourth tile, which is what the size checks in the hand
// code expect.
int MeldCount(const SeatHand& hand) {
  return static_cast<int>(hand.melds.size());
}

// The concealed tiles an opening set may use: one copy of each tile drawn after an earlier set is held back.
std::vector<Tile> SetMaterial(const SeatHand& hand) {
  std::vector<Tile> tiles = hand.concealed;
  // Takes away one copy for each draw: with an east held from the start and another drawn later,
  // one east stays usable.
  for (Tile t : hand.openingDraws) RemoveTile(tiles, t);
  return tiles;
}

}  // namespace

std::uint8_t DiscardOptions::TurnFlags() const {
  std::uint8_t f = 0;
  if (!chows.empty()) f |= kClaimChow;
  if (pung) f |= kClaimPung;
  if (kong) f |= kClaimKongWithDiscard;
  if (win) f |= kClaimWin;
  // Pass is added only beside a real choice, so 0 means the seat has nothing to decide. Pung and
  // win together give 0x08 + 0x80 + 0x01 = 0x89.
  if (f) f |= kClaimPass;
  return f;
}

DiscardOptions OptionsForDiscard(const SeatHand& hand, Tile discard, Tile wild, bool robbing,
                                 bool chowAllowed) {
  DiscardOptions o;
  if (!IsValidTile(discard)) return o;
  std::vector<Tile> with = hand.concealed;
  with.push_back(discard);
  // The discard brings the hand to the size a win needs: with one meld laid, 10 held tiles and the
  // discard make 11 = 3 * 3 + 2.
  o.win = IsWinningHand(with, MeldCount(hand), wild);
  if (robbing) return o;
  const int held = CountOf(hand.concealed, discard);
  // Three held copies offer both pung and kong. The lock rules out the pung alone.
  o.pung = held >= 2 && !hand.locked;
  o.kong = held >= 3;
  if (chowAllowed) o.chows = ChowChoices(hand, discard, wild, kNoTile);
  return o;
}

std::vector<std::array<Tile, 2>> ChowChoices(const SeatHand& hand, Tile discard, Tile wild, Tile indicator) {
  std::vector<std::array<Tile, 2>> out;
  if (hand.locked || !IsSuited(discard) || !IsValidTile(discard) || discard == wild) return out;
  const int suit = SuitBits(discard);
  for (Tile t : hand.concealed) {
    if (SuitBits(t) != suit) continue;
    if (t == wild || (indicator != kNoTile && t == indicator)) return out;
  }
  const int r = Rank(discard);
  // A tile code holds the suit in the upper four bits and the rank in the lower four.
  const auto tile = [&](int rank) { return static_cast<Tile>((suit << 4) | rank); };
  const auto held = [&](int rank) {
    return rank >= 1 && rank <= 9 && CountOf(hand.concealed, tile(rank)) > 0;
  };
  const auto add = [&](int low, int high) {
    if (held(low) && held(high)) out.push_back({tile(low), tile(high)});
  };
  // Rank 5 tries 3-4, 4-6 and 6-7; rank 1 only 2-3; rank 9 only 7-8.
  if (r >= 3) add(r - 2, r - 1);
  if (r >= 2 && r <= 8) add(r - 1, r + 1);
  if (r <= 7) add(r + 1, r + 2);
  return out;
}

bool IsChowChoice(const std::vector<std::array<Tile, 2>>& choices, Tile a, Tile b) {
  // ChowChoices stores the lower tile first, so the two are put in that order before the search.
  const std::array<Tile, 2> pair{std::min(a, b), std::max(a, b)};
  return std::find(choices.begin(), choices.end(), pair) != choices.end();
}

std::uint8_t SelfOptions::TurnFlags() const {
  std::uint8_t f = 0;
  // The opening sets share the concealed kong's bit. Stage and blast set no bit here, so a seat
  // with only those options gets 0.
  if (!concealedKongs.empty() || windSet || dragonSet) f |= kClaimConcealedKong;
  if (!addedKongs.empty()) f |= kClaimAddedKong;
  if (win) f |= kClaimWin;
  if (f) f |= kClaimPass;
  return f;
}

std::array<std::uint8_t, 15> SelfOptions::BlastBytes() const {
  std::array<std::uint8_t, 15> b{};
  // Byte 0 is the count and 14 places follow; places not used stay 0.
  const std::size_t n = std::min<std::size_t>(blastTiles.size(), 14);
  b[0] = static_cast<std::uint8_t>(n);
  for (std::size_t i = 0; i < n; ++i) b[i + 1] = blastTiles[i];
  return b;
}

Tile StageTile(const SeatHand& hand, Tile wild, Tile indicator) {
  // The table sorts the indicator's copies in front of the wild tiles and lays out the first of them.
  if (IsValidTile(indicator) && CountOf(hand.concealed, indicator) > 0) return indicator;
  if (IsValidTile(wild) && CountOf(hand.concealed, wild) > 0) return wild;
  return kNoTile;
}

SelfOptions OptionsAfterDraw(const SeatHand& hand, Tile wild, Tile indicator, bool openingTurn,
                             bool canDraw) {
  SelfOptions o;
  const int melds = MeldCount(hand);
  // 14, 11, 8, 5 or 2 tiles leave remainder 2. With 13 tiles the remainder is 1, it is not this
  // seat's turn to discard, and no option is offered.
  o.mustDiscard = static_cast<int>(hand.concealed.size()) % 3 == 2;
  if (!o.mustDiscard) return o;
  o.win = IsWinningHand(hand.concealed, melds, wild);
  const TileCounts counts = CountTiles(hand.concealed);
  if (canDraw) {
    for (int k = 0; k < kKinds; ++k) {
      const Tile t = KindTile(k);
      // A locked hand may make a kong only with the tile it has just drawn; the same holds for
      // added kongs below.
      if (counts[static_cast<std::size_t>(k)] == 4 && (!hand.locked || t == hand.lastDrawn))
        o.concealedKongs.push_back(t);
    }
    for (const Meld& m : hand.melds) {
      if (m.kind == MeldKind::Pung && CountOf(hand.concealed, m.tile) > 0 &&
          (!hand.locked || m.tile == hand.lastDrawn))
        o.addedKongs.push_back(m.tile);
    }
  }
  if (openingTurn && !hand.locked) {
    const std::vector<Tile> material = SetMaterial(hand);
    auto holdsAll = [&](std::initializer_list<Tile> set) {
      return std::all_of(set.begin(), set.end(), [&](Tile t) { return CountOf(material, t) > 0; });
    };
    // Four tiles out of 14 leave 10 = 3 * 3 + 1, one short of a complete turn, so the wind set
    // needs a replacement tile from the wall.
    o.windSet = canDraw && holdsAll({kEast, kSouth, kWest, kNorth});
    // Three tiles leave a complete count (3n + 2), so the dragon set needs no replacement tile.
    o.dragonSet = holdsAll({kRed, kGreen, kWhite});
  }
  const Tile stage = StageTile(hand, wild, indicator);
  if (stage != kNoTile) {
    std::vector<Tile> rest = hand.concealed;
    RemoveTile(rest, stage);
    o.stage = IsReady(rest, melds, wild);
  }
  if (!hand.blast && !hand.locked) {
    for (int k = 0; k < kKinds; ++k) {
      const Tile t = KindTile(k);
      // Each kind held is tried once, however many copies there are, so blastTiles has no
      // duplicates.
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
  if (hand.locked && hand.lastDrawn != kNoTile && CountOf(hand.concealed, hand.lastDrawn) > 0)
    return {hand.lastDrawn};
  std::vector<Tile> out = hand.concealed;
  // Sorting comes first because std::unique removes only neighbouring duplicates.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace qimbo::rules
