#pragma once

#include "results/payment_lines.h"

namespace qimbo {
struct Client;
}

namespace qimbo::results {

// Everything the explanation lines of the hand are computed from, gathered from the running table.
PaymentInputs GatherPaymentInputs(const Client& c);

// The end of a hand once all four scoring details are in: each seat's coins move by the server's change,
// the score board lists the hand column by column and comes up over the table, the coin labels follow,
// and the table waits for the next hand ("继续" or the countdown).
void ShowSettlement(Client& c);

}  // namespace qimbo::results
