#include "commands/handlers.h"
#include "items/item_flow.h"
#include "model/hand_reveal.h"
#include "net/transport.h"
#include "results/result_frames.h"
#include "results/settlement_sheet.h"
#include "state/client.h"

namespace qimbo::commands {

// The end of a hand: each seat's result, the revealed hands and the scoring details.

namespace {

constexpr std::size_t kCapOffset = 25;
constexpr std::size_t kPercentOffset = 26;

bool OneSeatBit(std::uint8_t seat) {
  return seat == 1 || seat == 2 || seat == 4 || seat == 8;
}

}  // namespace

// Command 9, one per seat: value[1] the result kind (1 the winner, 0 a loser whose amount is sent unsigned),
// bytes 16-23 the coins, 25 the cap mark, 26 the winners' percentage, 27-47 the winner's note.
void HandleHandResult(Client& c, net::CommandRecord& info) {
  // While the result is on screen a player leaving waits, and so do the item component's frames of the
  // result. The hand is over, but the game goes on until the settlement sheet is up: till then the hall is
  // told the player is playing, and leaving is still warned of.
  net::HoldItemFrames(c);
  c.link.deferPlayerLeft = true;
  c.game.resultShown = true;
  c.game.HandInProgress = false;
  net::SetKeepAlive(c, true);

  results::ResultState& r = c.results;
  // The details follow all four results: whatever an earlier, unfinished hand left in the count is stale.
  r.ScoreFramesSeen = 0;
  if (!OneSeatBit(info.Seat)) return;  // no seat to credit
  const auto p = static_cast<std::size_t>(model::PositionOfSeat(c.table, info.Seat));
  const net::CommandFrame& msg = c.link.Msg;
  c.table.custom[p].handScore = results::HandAmount(msg, info.value[1]);
  r.WinnerPercent = msg[kPercentOffset];
  if (c.game.WealthValue != 0) r.CapReached[p] = msg[kCapOffset];
  if (info.value[1] == 1) r.WinnerNote = results::WinnerNoteText(msg);
}

// Command 15: up to four concealed tiles of a seat, turned face up.
void HandleHandReveal(Client& c, net::CommandRecord& info) {
  model::RevealHand(c, info.Seat & 0x0F, info.value);
}

// Command 17, one per seat after the results: the seat's scoring detail. The fourth completes the hand's
// sheet.
void HandleScoreDetail(Client& c, net::CommandRecord& info) {
  // A detail without a hand result before it belongs to no hand this client saw end.
  if (!c.game.resultShown || !OneSeatBit(info.Seat)) return;
  results::ResultState& r = c.results;
  const int p = model::PositionOfSeat(c.table, info.Seat);
  results::StoreScoreColumn(r.ScoreTable, p, info, c.link.Msg);
  if (++r.ScoreFramesSeen < 4) return;
  r.ScoreFramesSeen = 0;
  r.SettlementPending = true;
  if (c.items.Loaded()) {
    // The item component shows its own end of the hand first; the main loop brings the sheet after it.
    items::BeginItemEndOfHand(c);
    return;
  }
  results::ShowSettlement(c);
}

}  // namespace qimbo::commands
