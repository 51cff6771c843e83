#include "server/rules/robot.h"

#include <algorithm>

namespace qimbo::rules {

namespace {

// The best value of a shape: complete melds, pairs and two-tile partial runs, each tile used once. The search
// always settles the lowest tile kind still held first, so it stays small for a hand of 14.
int BestShape(TileCounts& c, int from, bool pairTaken) {
  int k = from;
  while (k < kKinds && c[static_cast<std::size_t>(k)] == 0) ++k;
  if (k == kKinds) return 0;
  const auto sk = static_cast<std::size_t>(k);
  const Tile t = KindTile(k);
  int best = 0;
  // Leave this tile alone; a lone middle tile is worth a little more than an edge tile or an honour.
  --c[sk];
  {
    const int lone = IsSuited(t) ? (Rank(t) >= 3 && Rank(t) <= 7 ? 2 : 1) : 0;
    best = lone + BestShape(c, k, pairTaken);
  }
  ++c[sk];
  if (c[sk] >= 3) {
    c[sk] = static_cast<std::uint8_t>(c[sk] - 3);
    best = std::max(best, 30 + BestShape(c, k, pairTaken));
    c[sk] = static_cast<std::uint8_t>(c[sk] + 3);
  }
  if (c[sk] >= 2) {
    c[sk] = static_cast<std::uint8_t>(c[sk] - 2);
    best = std::max(best, (pairTaken ? 10 : 16) + BestShape(c, k, true));
    c[sk] = static_cast<std::uint8_t>(c[sk] + 2);
  }
  if (IsSuited(t)) {
    const int r = Rank(t);
    const auto s1 = sk + 1, s2 = sk + 2;
    if (r <= 7 && c[s1] > 0 && c[s2] > 0) {
      --c[sk], --c[s1], --c[s2];
      best = std::max(best, 30 + BestShape(c, k, pairTaken));
      ++c[sk], ++c[s1], ++c[s2];
    }
    if (r <= 8 && c[s1] > 0) {
      --c[sk], --c[s1];
      best = std::max(best, (r == 1 || r == 8 ? 7 : 10) + BestShape(c, k, pairTaken));
      ++c[sk], ++c[s1];
    }
    if (r <= 7 && c[s2] > 0) {
      --c[sk], --c[s2];
      best = std::max(best, 7 + BestShape(c, k, pairTaken));
      ++c[sk], ++c[s2];
    }
  }
  return best;
}

template <typename T>
const T& Pick(Rng& rng, const std::vector<T>& v) {
  return v[static_cast<std::size_t>(rng.Below(static_cast<int>(v.size())))];
}

std::vector<TurnAction> AllTurnActions(const HandEngine& engine, int seat) {
  const Pending& p = engine.Next();
  const SelfOptions& o = p.self;
  const SeatHand& h = engine.Hand(seat);
  std::vector<TurnAction> all;
  for (Tile t : LegalDiscards(h)) all.push_back({TurnAction::Discard, t});
  for (Tile t : o.concealedKongs) all.push_back({TurnAction::ConcealedKong, t});
  for (Tile t : o.addedKongs) all.push_back({TurnAction::AddedKong, t});
  if (o.windSet) all.push_back({TurnAction::WindSet, kEast});
  if (o.dragonSet) all.push_back({TurnAction::DragonSet, kRed});
  if (o.stage) all.push_back({TurnAction::Stage, StageTile(h, engine.WildTile(), engine.IndicatorTile())});
  for (Tile t : o.blastTiles) all.push_back({TurnAction::Blast, t});
  return all;
}

int WaitCount(const std::vector<Tile>& concealed, int melds, Tile wild) {
  return static_cast<int>(WaitingTiles(concealed, melds, wild).size());
}

}  // namespace

int ShapeScore(const std::vector<Tile>& concealed, Tile wild, bool wildAware) {
  std::vector<Tile> natural;
  int wilds = 0;
  for (Tile t : concealed) {
    if (wildAware && IsValidTile(wild) && t == wild) {
      ++wilds;
    } else {
      natural.push_back(t);
    }
  }
  TileCounts c = CountTiles(natural);
  // A wild tile completes any partial shape: worth more than any ordinary tile.
  return BestShape(c, 0, false) + 25 * wilds;
}

TurnAction Robot::DecideTurn(const HandEngine& engine, int seat) {
  const Pending& p = engine.Next();
  const SeatHand& h = engine.Hand(seat);
  if (p.kind != Pending::Turn || p.seat != (seat & 3) || h.concealed.empty())
    return {};  // not this seat's turn
  if (p.self.win) return {TurnAction::Win, h.lastDrawn};
  if (level_ == RobotLevel::Random) {
    const auto all = AllTurnActions(engine, seat);
    if (all.empty()) return {};
    return Pick(rng_, all);
  }
  const bool wildAware = level_ == RobotLevel::Wild;
  const Tile wild = engine.WildTile();
  const int melds = static_cast<int>(h.melds.size());
  // Kongs and sets are always worth their payment.
  if (!p.self.concealedKongs.empty()) return {TurnAction::ConcealedKong, p.self.concealedKongs.front()};
  if (!p.self.addedKongs.empty()) return {TurnAction::AddedKong, p.self.addedKongs.front()};
  if (p.self.windSet) return {TurnAction::WindSet, kEast};
  if (p.self.dragonSet) return {TurnAction::DragonSet, kRed};
  if (wildAware) {
    // Ready hands declare: a stage tile is paid, a blast locks the best wait.
    if (p.self.stage) return {TurnAction::Stage, StageTile(h, wild, engine.IndicatorTile())};
    if (!p.self.blastTiles.empty()) {
      Tile best = kNoTile;
      int bestWaits = -1;
      for (Tile t : p.self.blastTiles) {
        if (t == wild) continue;
        std::vector<Tile> rest = h.concealed;
        RemoveTile(rest, t);
        const int w = WaitCount(rest, melds, wild);
        if (w > bestWaits) bestWaits = w, best = t;
      }
      if (best != kNoTile && bestWaits >= 2) return {TurnAction::Blast, best};
    }
  }
  const std::vector<Tile> legal = LegalDiscards(h);
  Tile choice = legal.front();
  int bestScore = -1;
  for (Tile t : legal) {
    if (wildAware && t == wild && legal.size() > 1) continue;  // never throw the wild tile away
    std::vector<Tile> rest = h.concealed;
    RemoveTile(rest, t);
    int score = ShapeScore(rest, wild, wildAware);
    if (wildAware && t == engine.IndicatorTile())
      score -= 3;  // the indicator's copies are scarce: keep them a bit
    if (score > bestScore) bestScore = score, choice = t;
  }
  return {TurnAction::Discard, choice};
}

ClaimAction Robot::DecideClaim(const HandEngine& engine, int seat) {
  const Pending& p = engine.Next();
  if (p.kind != Pending::Claims) return {};
  const auto& o = p.claimants[static_cast<std::size_t>(seat & 3)];
  if (!o) return {};
  if (o->win) return {ClaimAction::Win};
  if (level_ == RobotLevel::Random) {
    std::vector<ClaimAction> all{{ClaimAction::Pass}};
    if (o->pung) all.push_back({ClaimAction::Pung});
    if (o->kong) all.push_back({ClaimAction::Kong});
    return Pick(rng_, all);
  }
  if (o->kong) return {ClaimAction::Kong};
  if (o->pung) {
    const bool wildAware = level_ == RobotLevel::Wild;
    const SeatHand& h = engine.Hand(seat);
    if (wildAware && p.tile == engine.WildTile()) return {ClaimAction::Pung};
    std::vector<Tile> after = h.concealed;
    RemoveTile(after, p.tile);
    RemoveTile(after, p.tile);
    // The pung is a complete meld (30) bought with a pair: take it when the rest of the hand does not suffer.
    const int before = ShapeScore(h.concealed, engine.WildTile(), wildAware);
    if (30 + ShapeScore(after, engine.WildTile(), wildAware) >= before + 12) return {ClaimAction::Pung};
  }
  return {};
}

}  // namespace qimbo::rules
