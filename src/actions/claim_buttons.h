#pragma once

#include <array>
#include <cstdint>

#include "model/apply_claim.h"

namespace qimbo {
struct Client;
}

namespace qimbo::actions {

// The claim buttons Operation(0..6), in order.
enum ClaimButton {
  kChowButton = 0,
  kPungButton,
  kKongButton,
  kWinButton,
  kPassButton,
  kStageButton,
  kBlastButton
};
inline constexpr int kClaimButtonCount = 7;

// Claim codes of command 7 (value[0]), both directions; the kong codes are also the bits of the offered kong
// kinds.
using model::kClaimAddedKong;
using model::kClaimChow;
using model::kClaimConcealedKong;
using model::kClaimKongWithDiscard;
using model::kClaimPass;
using model::kClaimPung;
using model::kClaimWin;

// True when this client takes part in the game; a watching client never sends a player's decision.
bool PlayerActs(const Client& c);

// Queues one of the player's frames with the own seat; a watching client queues nothing.
void QueuePlayerFrame(Client& c, int command, const std::array<std::int16_t, 4>& values);

// The answers to an offer. Each queues one frame; those that answer the offer also mark it answered. The meld
// senders stage the meld in the own meld slots; the server's confirmation completes it. The kong senders
// answer false, sending nothing, when their slots cannot hold the meld.
void SendPass(Client& c);
void SendChow(Client& c, int a, int b);
void SendPung(Client& c, int tile);
bool SendKongWithDiscard(Client& c, int slot);
bool SendConcealedKong(Client& c, int slot);
// `choice` is the kong choice that is the four winds or the three dragons.
bool SendOpeningSet(Client& c, int choice);
bool SendAddedKong(Client& c, int slot);
// A win claim leaves the offer open: if the time runs out before the server answers, a pass still follows.
void SendWin(Client& c);
// The dealer challenge (kind 2 challenge, 6 the dealer's answer) and the drawn-hand kong vote (1 kongs void,
// 2 kongs kept).
void SendChallenge(Client& c, int kind, bool accept);
void SendKongVote(Client& c, int choice);
// Ready for the next hand.
void SendReady(Client& c);

// The claim buttons go back to their plain look, hidden and disabled: the offer is over.
void CloseClaimButtons(Client& c);

// A click on claim button Operation(index).
void OnOperationClick(Client& c, int index);
// The same action taken for the player (robot mode), after the time ran out: no checks, and a kong goes out
// with its first choice at once.
void RunClaimAction(Client& c, int index);
// Clicks on a chow choice Chi(index) and a kong choice Gang(index).
void OnChowChoiceClick(Client& c, int index);
void OnKongChoiceClick(Client& c, int index);
// The right button pressed on the bare table: a quick pass.
void OnTableRightPress(Client& c);
// The dealer-challenge buttons operZ(index) and the two drawn-hand vote pictures (choice 1 or 2).
void OnChallengeOptionClick(Client& c, int index);
void OnVoteClick(Client& c, int choice);
// The start button AnNiu(2).
void OnStartClick(Client& c);

// Hover pictures: highlighted while the pointer is over the button, plain again when it moves on over the
// table. None of them touches the scene when nothing changes.
void OnOptionHover(Client& c, int index);
void OnVoteHover(Client& c, int choice);
void OnMainButtonHover(Client& c, int index);
void OnLocationHover(Client& c);
void RestoreOptionButton(Client& c);
void RestoreVotePictures(Client& c);
void RestoreMainButtons(Client& c);

// One own turn of the opening fewer (a discard or a chow); the dealer's first discard ends the opening kongs.
void CountDownFirstTurns(Client& c);
// The decision is made: the countdown stops, shows nothing and starts from its full time next.
void StopTurnCountdown(Client& c);
// The chat log and the quick-phrase window get out of the way of a click on the table.
void HideChatWindows(Client& c);

}  // namespace qimbo::actions
