#pragma once

#include <array>

namespace qimbo {
struct Client;
}
namespace qimbo::model {
struct TableState;
}

namespace qimbo::actions {

// The robot player's judgement of the own concealed hand (robot mode). Both rebuild their evaluation tables
// from the hand on every call, and both reduce the hand's tile codes to their low byte as they do.

// The working tables of one evaluation, by [rank][suit index] (suit 0 honours, 1 bamboo, 2 characters, 3
// dots; rank 0 is never used). `counts` holds the concealed tiles still loose, `melds` the tiles the
// evaluation has grouped into melds, `weights` how tightly each loose tile is bound to its neighbours.
struct RobotTables {
  using Table = std::array<std::array<int, 4>, 10>;
  Table counts{};
  Table melds{};
  Table weights{};
};

// Fresh tables from the own concealed hand. Every concealed tile is cut down to its low byte in its slot;
// wild and indicator tiles, and codes no tile has a rank 1-9 and suit for, are left out of the counts.
void RebuildTables(model::TableState& t, RobotTables& tables);

// A score for the suit of `tile` as `tables` hold it: 1000 for every meld the suit's loose tiles form, then a
// penalty or bonus for each tile left over. Mode 1 scores the suit with one copy of `tile` taken out (and
// puts it back); modes 0, 2 and 3 score it as it is. The tables' melds and counts show the grouping
// afterwards, so rebuild before the next evaluation. A tile of no known suit scores 0.
int EvaluateSuit(const model::TableState& t, RobotTables& tables, int mode, int tile);

// The tile the robot throws: the concealed tile whose loss hurts the hand least; never a wild or indicator
// tile while any other tile is held.
int ChooseDiscard(Client& c);
// True when taking `tile` from another seat's discard as a pung improves the hand enough.
bool WantPung(Client& c, int tile);

}  // namespace qimbo::actions
