#pragma once

namespace qimbo {
struct Client;
}

namespace qimbo::table {

// The parts of clearing the table between hands; callers combine them.
// Marks, names and buttons of the last hand off the table; the wall sizes back.
void ClearTableView(Client& c);
// The wall stood up again, every mark, bubble and banner of the last hand hidden, the pens back at their
// origins and the declarations of the hand forgotten.
void ResetTableLayout(Client& c);
// Every position record emptied (melds, hands, dealer), and the hand's shared bookkeeping.
void ClearPositions(Client& c);
// The same before the player's own start: all revealed tiles cleared, and the hand-started mark kept.
void ClearPositionsForStart(Client& c);

// The records of the last hand emptied: slots, hand runs and meld areas of all four positions back to the
// between-hands state, and the hand's shared bookkeeping (pens, revealed rows 0 .. revealedRows - 1, winner).
// The reset routines use it, and so does a new hand dealt on records no reset has emptied.
void ClearHandRecords(Client& c, int revealedRows);
// No discard of this hand any more: nothing to blink, nothing to lay into a pen.
void ForgetLastDiscard(Client& c);

// Clearing the table as the command handlers do it.
void ResetTable(Client& c);
// Clearing the table before the next hand (start button or start countdown).
void StartReset(Client& c);
// Clearing the table after leaving it.
void LeaveReset(Client& c);
// The bubble behind a claim word.
void HideClaimWordBubble(Client& c);

}  // namespace qimbo::table
