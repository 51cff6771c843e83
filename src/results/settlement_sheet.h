#pragma once

#include <string_view>

#include "results/payment_lines.h"

namespace qimbo {
struct Client;
}

namespace qimbo::results {

// The score board: one column per table position, the final lines under them, avatars and names above.
inline constexpr std::string_view kScoreWindow = "Score";

// Everything the explanation lines of the hand are computed from, gathered from the running table.
PaymentInputs GatherPaymentInputs(const Client& c);

// The end of a hand once all four scoring details are in: each seat's coins move by the server's change,
// the score board lists the hand column by column and comes up over the table, the coin labels follow,
// and the table waits for the next hand ("继续" or the countdown).
void ShowSettlement(Client& c);

// Builds the score board's window and controls the first time a hand is settled; later calls do nothing.
void LoadScoreBoard(Client& c);

// The board's close picture `Image1(1)`: the board goes away, the table stays as it is.
void OnScoreBoardClose(Client& c);

}  // namespace qimbo::results
