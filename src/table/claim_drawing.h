#pragma once

#include "table/geometry.h"

namespace qimbo {
struct Client;
}

namespace qimbo::table {

// Meld tiles in design pixels: the own melds lie large at a player's table and a little lower when watching;
// the other seats' melds are the size of their discards turned or shrunk.
inline constexpr SizeTable kMeldSizes{{{45, 60}, {45, 35}, {34, 40}, {45, 35}}};
inline constexpr SizeTable kWatchMeldSizes{{{45, 56}, {45, 35}, {34, 40}, {45, 35}}};

// Where meld slot `slot` of position p lies, in front of that seat's hand: the bottom row overlaps by two
// pixels, the side seats' melds climb along their hands, the top seat's run leftwards. The own meld places of
// a player's table differ (see the claim routines).
Point MeldPlace(const Client& c, int p, int slot);

// A meld sprite at its meld place, at the current meld size of p, stacked as the seat's melds are: in front
// at the bottom and the left, behind at the right.
void PlaceMeldSprite(Client& c, int p, int sprite, int slot);

// The tile a claimer will discard next (the last of its concealed run) stands apart from the run: below the
// tile before it at the left seat, above it at the right seat, further along the row at the top seat.
void SetApartClaimerTile(Client& c, int p);

// The side seats' concealed backs climb over each other: the left hand is brought to the front tile by tile,
// the right hand sent to the back, so that nearer tiles cover farther ones again after a claim.
void RestackSideHand(Client& c, int p);

// After an added kong the tiles set aside beside a side seat's hand (from a watcher's snapshot) are restacked
// so their rows stay in front of the left hand and behind the right hand.
void RestackAsideRows(Client& c, int p);

// The names on the score board show who won the hand: the winner's red, the others' green.
void ShowWinnerNames(Client& c, int winner);

}  // namespace qimbo::table
