#include <limits>

#include "actions/claim_buttons.h"
#include "commands/handlers.h"
#include "sound/voice.h"
#include "state/client.h"
#include "state/table_state.h"
#include "table/layout.h"
#include "table/sprites.h"

namespace qimbo::commands {

// The dealer challenge before a hand and the vote on kong payments in a drawn hand. The server runs both
// between the deal and the first discard: it prompts the seat that may answer, and tells every seat each
// answer (or the vote's result). The answers themselves are the option buttons' and the main loop's.
//
// Frame layouts (received):
// clang-format off
//   26 DealerChallenge  Seat = the seat the message is about; value[1] the kind:
//                         1 the seat may challenge the dealer (拉庄, at the second prompt 再拉一下)
//                         0 the seat challenged; value[3] 1 when the challenge counts
//                         5 the dealer may answer the challenges (庄踹)
//                         7 the dealer answered; value[3] 1 when the answer counts
//   27 DrawKongVote     value[3] 0 the vote opens; 1 the table voted kongs void in a drawn hand (黄庄黄杠),
//                       2 (or any other) kongs kept (黄庄不黄杠)
// clang-format on

namespace {

enum ChallengeKind : int {
  kChallenged = 0,
  kMayChallenge = 1,
  kDealerMayAnswer = 5,
  kDealerAnswered = 7,
};

enum ChallengeMark : std::int16_t {
  kMarkChallenge = 1,       // 拉庄
  kMarkChallengeAgain = 2,  // 再拉一下
  kMarkDealerKick = 3,      // 庄踹
};

// The open prompt's kind, as the option buttons and the time-out answer it.
constexpr std::int16_t kOfferChallenge = 1;
constexpr std::int16_t kOfferDealerAnswer = 2;

constexpr std::int32_t kVoteTicks = 160;  // eight seconds of the main loop to answer a prompt
constexpr std::int32_t kTickMs = 50;
constexpr std::int16_t kBubbleTicks = 40;  // two seconds of an answer's speech bubble

// Entries of the option buttons' plain pictures.
constexpr int kPictureChallenge = 0;
constexpr int kPictureChallengeAgain = 1;
constexpr int kPictureKick = 2;
constexpr int kPicturePass = 3;

// The vote's pictures: the two choices (plain; the highlighted ones follow each) and the two results.
constexpr int kPictureVoid = 452;
constexpr int kPictureKept = 454;
constexpr int kPictureResultVoid = 456;
constexpr int kPictureResultKept = 457;

constexpr std::int16_t kRuleVoid = 1;
constexpr std::int16_t kRuleKept = 2;

// Once the first tile of the hand has been thrown (or a turn's clock runs), the table is playing: a prompt
// now would lay its buttons over the claim buttons and its clock over the turn's, and its answer would come
// too late to change the hand. Such a prompt is not shown.
bool PlayUnderWay(const Client& c) {
  return c.game.HandInProgress && (c.loop.turnCountdown.armed || c.table.LastDiscardSprite >= 0);
}

// Only the player at the table answers a prompt; a watcher is shown nothing it could click.
bool MayAnswerPrompt(const Client& c) {
  return actions::PlayerActs(c) && !PlayUnderWay(c);
}

void ShowInFront(Client& c, scene::Control& control) {
  c.scene.SetVisible(control, true);
  c.scene.BringToFront(control);
}

// The clock for a prompt: the whole seconds to answer in green in front of its picture; the main loop counts
// it down from there, so the first second shown is the prompt's own, not the turn clock's or a tick count.
void ShowPromptClock(Client& c) {
  scene::Control& number = c.scene.At("Number");
  c.scene.SetText(number, std::to_string(kVoteTicks * kTickMs / 1000));
  c.scene.SetColor(number, scene::kGreen);
  table::ShowClockInFront(c);
}

scene::Control& Option(Client& c, int index) {
  return c.scene.At("operZ", index);
}

void OfferOption(Client& c, int index, int pictureEntry) {
  scene::Control& option = Option(c, index);
  table::LoadGifPicture(c, c.pictures.OptionButtonPictures[static_cast<std::size_t>(pictureEntry)], option);
  c.scene.SetEnabled(option, true);
  ShowInFront(c, option);
}

void WithdrawOption(Client& c, int index) {
  c.scene.SetEnabled(Option(c, index), false);
  c.scene.SetVisible(Option(c, index), false);
}

void OpenPrompt(Client& c, std::int16_t offer) {
  c.loop.ChallengeOffer = offer;
  c.actions.OptionHover = 0;  // every button shown gets its plain picture again
  c.loop.ChallengeTicks = kVoteTicks;
}

// The own seat may challenge the dealer: 拉庄 the first time, 再拉一下 the second. A third prompt shows no
// buttons; its clock runs out into the decline.
void PromptChallenge(Client& c) {
  OpenPrompt(c, kOfferChallenge);
  std::int16_t& stage = c.actions.ChallengeStage;
  if (stage < std::numeric_limits<std::int16_t>::max()) ++stage;
  ShowPromptClock(c);
  WithdrawOption(c, 1);
  if (stage > 2) {
    WithdrawOption(c, 0);
    WithdrawOption(c, 2);
    return;
  }
  OfferOption(c, 0, stage == 1 ? kPictureChallenge : kPictureChallengeAgain);
  OfferOption(c, 2, kPicturePass);
}

// The own seat deals and may answer the challenges with 庄踹.
void PromptDealerAnswer(Client& c) {
  OpenPrompt(c, kOfferDealerAnswer);
  ShowPromptClock(c);
  WithdrawOption(c, 0);
  OfferOption(c, 1, kPictureKick);
  OfferOption(c, 2, kPicturePass);
}

// Another seat's speech bubble Speak(p + 2) showing one of its challenge pictures.
void ShowBubble(Client& c, int position, int entry) {
  scene::Control& bubble = c.scene.At("Speak", position + 2);
  table::LoadGifPicture(c, c.pictures.BubblePictures[static_cast<std::size_t>(entry)], bubble);
  ShowInFront(c, bubble);
}

void PlayVoice(Client& c, int position, std::string_view code) {
  if (c.sound.SoundOn) sound::PlayVoiceLine(c, position, code);
}

// An answer heard at the table keeps the seat's bubble up for two seconds (the own seat has none).
void MarkBubble(Client& c, int position) {
  if (position >= 1 && position <= 3)
    c.loop.bubbleTicks[static_cast<std::size_t>(position - 1)] = kBubbleTicks;
}

// A seat challenged the dealer: the first challenge is 拉庄, any further one 再拉一下.
void SeatChallenged(Client& c, int position, bool counts) {
  MarkBubble(c, position);
  if (!counts) return;
  std::int16_t& state = c.game.ChallengeState[static_cast<std::size_t>(position)];
  const bool again = state == kMarkChallenge;
  state = again ? kMarkChallengeAgain : kMarkChallenge;
  if (position == 0) return;  // the own click has spoken already
  PlayVoice(c, position, again ? "35" : "34");
  ShowBubble(c, position, again ? position + 5 : position - 1);
}

void DealerAnswered(Client& c, int position, bool counts) {
  MarkBubble(c, position);
  if (!counts) return;
  c.game.ChallengeState[static_cast<std::size_t>(position)] = kMarkDealerKick;
  if (position == 0) return;
  PlayVoice(c, position, "36");
  ShowBubble(c, position, position + 2);
}

}  // namespace

void HandleDealerChallenge(Client& c, net::CommandRecord& info) {
  const model::TableState& t = c.table;
  // The message names one seat; without a seat of its own the client cannot tell whose it is.
  if (!model::ValidSeatBit(info.Seat) || !model::ValidSeatBit(model::OwnSeatBit(t))) return;
  const int p = model::PositionOfSeat(t, info.Seat);
  const bool counts = info.value[3] == 1;
  switch (info.value[1]) {
    case kMayChallenge:
      if (p == 0 && MayAnswerPrompt(c)) PromptChallenge(c);
      break;
    case kChallenged:
      SeatChallenged(c, p, counts);
      break;
    case kDealerMayAnswer:
      if (p == 0 && MayAnswerPrompt(c)) PromptDealerAnswer(c);
      break;
    case kDealerAnswered:
      DealerAnswered(c, p, counts);
      break;
    default:
      break;
  }
}

void HandleDrawKongVote(Client& c, net::CommandRecord& info) {
  scene::Scene& s = c.scene;
  const int result = info.value[3];
  if (result != 0) {
    // Only 1 voids the kongs; every other result keeps them.
    const bool voided = result == kRuleVoid;
    scene::Control& banner = s.At("imgShowHuangGang");
    table::LoadGifPicture(c, voided ? kPictureResultVoid : kPictureResultKept, banner);
    s.SetVisible(banner, true);
    c.game.DrawKongRule = voided ? kRuleVoid : kRuleKept;
    return;
  }
  if (!MayAnswerPrompt(c)) return;
  c.loop.KongVoteTicks = kVoteTicks;
  ShowPromptClock(c);
  c.loop.KongVoteOpen = true;
  table::LoadGifPicture(c, kPictureVoid, s.At("imgHuangGang"));
  table::LoadGifPicture(c, kPictureKept, s.At("imgBuHuangGang"));
  c.actions.VoteHoverYes = -1;
  c.actions.VoteHoverNo = -1;
  ShowInFront(c, s.At("imgHuangGang"));
  ShowInFront(c, s.At("imgBuHuangGang"));
}

}  // namespace qimbo::commands
