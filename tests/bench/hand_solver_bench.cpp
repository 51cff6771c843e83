// The hand solver runs for the player's aids at every change of the own hand: the waits of a ready hand, and
// while the player must discard, the waits each discard would leave. Both must stay far below a frame.
#include <benchmark/benchmark.h>

#include "model/hand_solver.h"
#include "support/tile_text.h"

namespace qimbo {
namespace {

using testing::One;
using testing::T;

struct SolverHand {
  const char* name;
  const char* tiles;
  const char* wild;
};

// A plain hand, one with a wild tile, one with two (every kind is tried for those), and seven pairs.
const SolverHand kHands[] = {
    {"plain", "234b 456b 789c 11d 55d 8d", "E"},
    {"one_wild", "234b 456b 78c 11d 55d 9c 8d", "9c"},
    {"two_wilds", "234b 46b 78c 11d 55d 9c 9c 3d", "9c"},
    {"seven_pairs", "22b 44b 77c 11d 55d 88d 9c 3d", "9c"},
};

void BM_Waits(benchmark::State& state) {
  const SolverHand& h = kHands[state.range(0)];
  auto tiles = T(h.tiles);
  tiles.pop_back();  // thirteen tiles
  const auto wild = One(h.wild);
  for (auto _ : state) benchmark::DoNotOptimize(model::WaitingTiles(tiles, 0, wild));
  state.SetLabel(h.name);
}
BENCHMARK(BM_Waits)->DenseRange(0, 3);

void BM_HintsForEveryDiscard(benchmark::State& state) {
  const SolverHand& h = kHands[state.range(0)];
  const auto tiles = T(h.tiles);
  const auto wild = One(h.wild);
  for (auto _ : state) benchmark::DoNotOptimize(model::DiscardHints(tiles, 0, wild));
  state.SetLabel(h.name);
}
BENCHMARK(BM_HintsForEveryDiscard)->DenseRange(0, 3);

}  // namespace
}  // namespace qimbo
