#include "actions/robot_eval.h"

#include <cstddef>
#include <cstdlib>

#include "state/client.h"
#include "state/table_state.h"

namespace qimbo::actions {

namespace {

constexpr int kMeldScore = 1000;
constexpr int kMaxMeldRounds = 5;
constexpr int kNoBest = 20000;
constexpr int kWorstScore = -20000;
constexpr int kPungGain = 150;

using model::SuitOfTile;

int RankOfTile(int tile) {
  return tile & 0xF;
}

bool CountableRank(int rank) {
  return rank >= 1 && rank <= 9;
}

// The table entry of rank `r`, suit `s`; the callers keep r within 1-9 and s within 0-3.
int& At(RobotTables::Table& table, int r, int s) {
  return table[static_cast<std::size_t>(r)][static_cast<std::size_t>(s)];
}

// Takes the meld of the suit whose most tightly bound tile is loosest, or returns false when no loose tile of
// the suit belongs to a triplet or a run.
bool TakeOneMeld(RobotTables& e, int s) {
  auto count = [&](int r) { return At(e.counts, r, s); };
  auto weight = [&](int r) { return At(e.weights, r, s); };
  const bool numbered = s > 0;

  for (int r = 1; r <= 9; ++r) At(e.weights, r, s) = 0;
  int best = kNoBest;
  int bestRank = -1;
  int bestShape = 0;
  for (int i = 1; i <= 9; ++i) {
    if (count(i) <= 0) continue;
    int w = 3 * count(i);
    int shape = 0;
    if (numbered) {
      if (i > 2) w += count(i - 2);
      if (i > 1) w += 2 * count(i - 1);
      if (i < 9) w += 2 * count(i + 1);
      if (i < 8) w += count(i + 2);
      if (i > 2 && count(i - 1) > 0 && count(i - 2) > 0) shape |= 1;
      if (i > 1 && i < 9 && count(i - 1) > 0 && count(i + 1) > 0) shape |= 2;
      if (i < 8 && count(i + 1) > 0 && count(i + 2) > 0) shape |= 4;
    }
    if (count(i) > 2) shape |= 8;
    if (shape == 0) w = 0;
    At(e.weights, i, s) = w;
    if (w > 0 && w < best) {
      best = w;
      bestRank = i;
      bestShape = shape;
    }
  }
  if (bestRank == -1) return false;

  // Of the melds the chosen tile can join, the one that ties up the least-needed partners.
  const int i = bestRank;
  best = kNoBest;
  int first = 0;  // lowest rank of the meld; 0 none yet
  bool triplet = false;
  if ((bestShape & 8) && 2 * weight(i) < best) {
    best = 2 * weight(i);
    triplet = true;
    first = i;
  }
  if ((bestShape & 4) && weight(i + 1) + weight(i + 2) < best) {
    best = weight(i + 1) + weight(i + 2);
    triplet = false;
    first = i;
  }
  if ((bestShape & 2) && weight(i - 1) + weight(i + 1) < best) {
    best = weight(i - 1) + weight(i + 1);
    triplet = false;
    first = i - 1;
  }
  if ((bestShape & 1) && weight(i - 2) + weight(i - 1) < best) {
    best = weight(i - 2) + weight(i - 1);
    triplet = false;
    first = i - 2;
  }
  if (first == 0) return false;  // every candidate weighed 20000 or more: no meld after all
  for (int k = 0; k < 3; ++k) {
    const int r = triplet ? first : first + k;
    --At(e.counts, r, s);
    ++At(e.melds, r, s);
  }
  return true;
}

// What the suit's loose honours cost: every lone or dead one is hard to use, a pair beside the melds a little
// less so.
int ScoreLeftoverHonours(const model::TableState& t, RobotTables& e) {
  int f = 0;
  for (int i = 1; i <= 7; ++i) {
    const int left = At(e.counts, i, 0);
    if (left <= 0) continue;
    f += 50 * At(e.melds, i, 0);
    if (left == 1) f -= 70;
    f -= 2 * t.SeenTileCounts[static_cast<std::size_t>(i - 1)][0];
    f -= 30;
  }
  return f;
}

// What the suit's loose numbered tiles are worth: a base cost that grows towards the suit's ends and with the
// copies already gone, offset by the loose tiles and melds close enough to build on.
int ScoreLeftoverNumbers(const model::TableState& t, RobotTables& e, int s) {
  int f = 0;
  for (int i = 1; i <= 9; ++i) {
    if (At(e.counts, i, s) <= 0) continue;
    f -= 2 * t.SeenTileCounts[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(s)] + 56 +
         std::abs(i - 5);
    for (int k = 1; k <= 9; ++k) {
      const int n = At(e.counts, k, s);
      if (n <= 0) continue;
      const int d = std::abs(k - i);
      if (d <= 1)
        f += (3 * n * (10 - d)) / 2;
      else if (d == 2)
        f += (n * (10 - d)) / 2;
      else if (d == 3 || d == 4)
        f += (n * (10 - d)) / 3;
      const int melded = At(e.melds, k, s);
      if (melded > 0 && d < 3) f += (melded * (10 - d)) / 2;
    }
  }
  return f;
}

// Score of the whole hand with one copy of `tile` (from the own slot) gone; a tile of no known suit takes
// nothing away from any suit.
int ScoreWithout(model::TableState& t, RobotTables& e, int tile) {
  const int own = SuitOfTile(tile);
  static constexpr int kSuitTiles[4] = {0x10, 0x20, 0x40, 0x80};
  int score = 0;
  for (int s = 0; s < 4; ++s) {
    if (s == own) continue;
    RebuildTables(t, e);
    score += EvaluateSuit(t, e, 0, kSuitTiles[s]);
  }
  if (own >= 0) {
    RebuildTables(t, e);
    score += EvaluateSuit(t, e, 1, tile);
  }
  return score;
}

}  // namespace

void RebuildTables(model::TableState& t, RobotTables& e) {
  e = RobotTables{};
  model::PositionRecord& own = t.custom[0];
  for (int k = 0; k < own.handCount; ++k) {
    const int slot = own.handStart + k;
    if (!model::ValidSlot(slot)) break;
    std::int16_t& tile = own.slots[static_cast<std::size_t>(slot)].tile;
    tile = static_cast<std::int16_t>(tile & 0xFF);
    if (tile == t.WildTile || tile == t.IndicatorTile) continue;
    const int rank = RankOfTile(tile);
    const int s = SuitOfTile(tile);
    if (!CountableRank(rank) || s < 0) continue;
    ++At(e.counts, rank, s);
  }
}

int EvaluateSuit(const model::TableState& t, RobotTables& e, int mode, int tile) {
  const int s = SuitOfTile(tile);
  if (s < 0) return 0;
  const int rank = RankOfTile(tile);
  // Only a copy that is really there can be taken out and put back.
  const bool removed = mode == 1 && CountableRank(rank) && At(e.counts, rank, s) > 0;
  if (removed) --At(e.counts, rank, s);

  int f = 0;
  for (int round = 0; round < kMaxMeldRounds; ++round) {
    if (!TakeOneMeld(e, s)) break;
    f += kMeldScore;
  }
  f += s == 0 ? ScoreLeftoverHonours(t, e) : ScoreLeftoverNumbers(t, e, s);

  if (removed) ++At(e.counts, rank, s);
  return f;
}

int ChooseDiscard(Client& c) {
  model::TableState& t = c.table;
  model::PositionRecord& own = t.custom[0];
  RobotTables e;
  RebuildTables(t, e);  // the slots' codes are compared below in their reduced form

  int chosen = -1;
  for (int k = 0; k < own.handCount; ++k) {
    const int slot = own.handStart + k;
    if (!model::ValidSlot(slot)) break;
    chosen = slot;  // until something scores, the last concealed slot goes
  }
  if (chosen < 0) return 0;

  int best = kWorstScore;
  for (int k = 0; k < own.handCount; ++k) {
    const int slot = own.handStart + k;
    if (!model::ValidSlot(slot)) break;
    const int tile = own.slots[static_cast<std::size_t>(slot)].tile;
    if (tile == t.WildTile || tile == t.IndicatorTile) continue;
    const int score = ScoreWithout(t, e, tile);
    if (score > best) {
      best = score;
      chosen = slot;
    }
  }
  return own.slots[static_cast<std::size_t>(chosen)].tile;
}

bool WantPung(Client& c, int tile) {
  model::TableState& t = c.table;
  const int code = tile & 0xFF;
  const int s = SuitOfTile(code);
  const int rank = RankOfTile(code);
  if (s < 0 || !CountableRank(rank)) return false;

  RobotTables e;
  RebuildTables(t, e);
  if (At(e.counts, rank, s) < 2) return false;
  At(e.counts, rank, s) -= 2;
  const int claimed = EvaluateSuit(t, e, 3, code) + kMeldScore;

  RebuildTables(t, e);
  const int current = EvaluateSuit(t, e, 0, code);
  return claimed - current > kPungGain;
}

}  // namespace qimbo::actions
