#pragma once

namespace qimbo {
struct Client;
}

namespace qimbo::table {

// The random seat change: while the server shuffles the players to new seats the table shows the shuffle
// picture with its caption, whose dots grow one by one every 300 ms ("正在随机换座中.." to five dots, then
// again), and the second web panel under it.

// Shows the picture and caption in front with the first text, starts the dots and opens the web panel.
void ShowSeatChange(Client& c);

// The player (or the start countdown) makes ready at a table that changes seats at random: every seat is
// empty until the seat names come again, and the shuffle shows. Does nothing unless a seat change has been
// announced for this table.
void StartAnnouncedSeatChange(Client& c);

// The seats are known again (a seat's profile arrived): the dots stop and the picture and caption go.
void EndSeatChange(Client& c);

// The 300 ms animation timer: the caption shows the next of its four texts.
void SeatChangeTick(Client& c);

}  // namespace qimbo::table
