#pragma once

namespace qimbo {
struct Client;
}

namespace qimbo::table {

// Clearing the table before the next hand (start button or start countdown).
void StartReset(Client& c);
// Clearing the table after leaving it.
void LeaveReset(Client& c);
// The random seat change: all seats empty, the shuffle picture and its caption in front.
void ShowSeatChange(Client& c);
// The bubble behind a claim word.
void HideClaimWordBubble(Client& c);

}  // namespace qimbo::table
