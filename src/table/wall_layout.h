#pragma once

namespace qimbo {
struct Client;
}

namespace qimbo::table {

// Stands the 136 sprites up as the wall: side p (the table position it stands in front of) holds sprites
// 34p .. 34p + 33 as 17 stacks of two, the upper tile of stack k being sprite 34p + 2k. Sizes, places and the
// stacking order that lets upper tiles cover lower ones and near stacks cover far ones; pictures are left to
// the new hand.
void LayoutWall(Client& c);

}  // namespace qimbo::table
