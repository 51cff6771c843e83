#pragma once

namespace qimbo {
struct Client;
}

namespace qimbo::table {

// Places the table's fixed controls (first pass of the start-up layout).
void LayoutTable(Client& c);
// Places the sprite pools and the lower strip (second pass, once the window is shown).
void CreateSprites(Client& c);

// Name, coins and level labels of the four positions.
void PlaceSeatLabels(Client& c);

// Places the top seat's bubble, which hangs below its avatar: the same rule for Speak(1) and Speak(4).
void PlaceTopBubble(Client& c, int index);

// The ready-hand marks (上听) beside each seat's hand.
void PlaceReadyHandMarks(Client& c);

// The own turn's countdown clock under the wealth caption (own turns and the table opening), and the
// seconds next to the clock wherever it stands.
void PlaceOwnClock(Client& c);

struct ScreenRect {
  double x, y, w, h;
};
// The dealer's badge `Host` 庄家 and the dealer's wind `Zhuang` beside the dealer's panel (position p): in
// the gap between the avatar and the name, where they cover no other control, at either scale.
void PlaceDealerBadge(Client& c, int p);
// The badge's place on the table as laid out, scaled (on the small table, the place its background gives it):
// the seat clocks of the left and top seats and the start countdown's clock are placed from it, wherever the
// badge stands this hand.
ScreenRect DealerBadgeHome(const Client& c);
// The same place as the full table lays it out, scaled, also on the small table: the seat clocks are placed
// from it.
ScreenRect DealerBadgeDesignHome(const Client& c);
void PlaceClockNumber(Client& c);
// The seconds label reaches from its place to the clock picture's right edge, so three digits (a turn of 100
// seconds or more) have room beside the two the design measures it for.
void ReachClockEdge(Client& c);
// Shows the countdown clock: its picture, then `Number` in front of it, so the seconds are readable on the
// clock.
void ShowClockInFront(Client& c);

// The wealth label shows a number: large below 100, smaller from 100 on. The table-opening command puts it a
// little higher on the full-size table.
void ShowWealthNumber(Client& c, long long number, bool tableOpening);

}  // namespace qimbo::table
