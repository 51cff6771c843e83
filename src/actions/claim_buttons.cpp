/*
 * Turns the player's clicks on the table into frames for the server, with the own hand and the
 * buttons kept in step. A claim click passes the checks in OnOperationClick and reaches
 * ClaimAction; RunClaimAction goes there directly. ClaimAction either sends an answer or lets
 * FindChowChoices or FindKongChoices search the hand. A lone choice is sent from there, while
 * several are shown as pictures whose clicks return to OnChowChoiceClick or OnKongChoiceClick. The
 * meld senders check their slots, stage tiles in the own record, queue the frame and then set
 * ResponseSent, which holds back a later pass. ClaimUiState and ActionArmed decide whether a
 * button click still counts.
 */
#include "actions/claim_buttons.h"

#include <algorithm>

#include "actions/claim_choices.h"
#include "actions/tile_select.h"
#include "model/hand_order.h"
#include "net/transport.h"
#include "shell/exit_dialogs.h"
#include "shell/hall.h"
#include "shell/session.h"
#include "sound/voice.h"
#include "state/client.h"
#include "state/table_state.h"
#include "table/geometry.h"
#include "table/seat_change.h"
#include "table/sprites.h"
#include "table/table_reset.h"

namespace qimbo::actions {

// Frame layouts (sent; Seat = the own seat bit, extra and detail 0, values not named 0):
// clang-format off
//   7  claim        value[0] the claim code; value[1..3] the meld's tiles | 0x2000 (an added kong: value[3])
//   2  discard      value[1] 0 plain, 1 上台, 2 独暴; value[3] the tile | 0x4000
//   26 challenge    value[1] 2 challenge the dealer, 6 the dealer's answer; value[3] 1 accept, 0 decline
//   27 kong vote    value[3] 1 kongs void in a drawn hand, 2 kongs kept
//   16 ready        value[3] 1
// clang-format on

namespace {

// The ActionArmed value of a button the player may click; ClaimAction sets the whole array to 0,
// so one action uses up all the offers.
constexpr std::int16_t kOffered = 2;
constexpr int kClaimCommand = 7;
constexpr int kChallengeCommand = 26;
constexpr int kKongVoteCommand = 27;
constexpr int kReadyCommand = 16;
constexpr int kAnswerCountedOut = 3;  // ClaimUiState: the time ran out

using model::TableState;
using model::TileSlot;

// Keeps the low 12 bits and replaces whatever flags stood above them: 0x4025 becomes 0x25 plus the
// meld flag.
std::int16_t MeldTile(int tile) {
  return static_cast<std::int16_t>((tile & 0x0FFF) | model::kMeldTileFlag);
}

// Melds take tiles from the hand in threes, so a remainder of 2 means one tile too many: 14, 11,
// 8, 5 or 2 tiles call for a discard, 13 or 10 do not.
bool MustDiscard(const Client& c) {
  return c.table.custom[0].handCount % 3 == 2;
}

scene::Control& Button(Client& c, int index) {
  return c.scene.At("Operation", index);
}

// Hides only; the buttons stay enabled until the end of ClaimAction or CloseClaimButtons disables
// them.
void HideButtons(Client& c, std::initializer_list<int> indices) {
  for (int i : indices) c.scene.SetVisible(Button(c, i), false);
}

// A window that is not found or is hidden already is left alone, so callers can name windows
// without checking first.
void HideWindow(Client& c, std::string_view window) {
  if (scene::Control* w = c.scene.Find(window, -1, window); w != nullptr && w->visible)
    c.scene.SetVisible(*w, false);
}

void PlayOwnVoice(Client& c, std::string_view code) {
  if (c.sound.SoundOn) sound::PlayVoiceLine(c, 0, code);
}

// Puts the code in value[0] and the tiles in value[1..3]; a pass or a win gives no tiles and sends
// zeros there.
void QueueClaim(Client& c, std::int16_t code, std::array<std::int16_t, 3> tiles = {}) {
  QueuePlayerFrame(c, kClaimCommand, {code, tiles[0], tiles[1], tiles[2]});
}

// The meld slots meldEnd - 2 .. meldEnd of the own record, or false when a fifth meld would leave the slots.
bool MeldSlots(const Client& c, int& first) {
  // meldEnd is the last slot of the next meld: 3 gives slots 1..3, 6 gives slots 4..6, and 2 is
  // refused because the meld would begin at slot 0. `first` is written even on refusal, so test
  // the result before using it.
  const int end = c.table.custom[0].meldEnd;
  first = end - 2;
  return first >= 1 && model::ValidSlot(end);
}

// A concealed tile staged in a meld slot until the server confirms the claim; the run keeps it meanwhile.
void Stage(Client& c, int target, int source, model::SlotState state) {
  // The whole slot is copied, sprite included, and only then is the state of the copy changed; the
  // source slot keeps its own state. A bad slot number changes nothing.
  model::PositionRecord& own = c.table.custom[0];
  if (!model::ValidSlot(target) || !model::ValidSlot(source)) return;
  own.slots[static_cast<std::size_t>(target)] = own.slots[static_cast<std::size_t>(source)];
  own.slots[static_cast<std::size_t>(target)].state = state;
}

// The tile comes back with any flag bits it is stored with, so a comparison of two results
// compares those too. An invalid slot reads as 0.
int TileAt(const Client& c, int slot) {
  return model::ValidSlot(slot) ? c.table.custom[0].slots[static_cast<std::size_t>(slot)].tile : 0;
}

// Three tiles from `slot` on staged as one meld of `state`; answers the first meld slot.
bool StageThree(Client& c, int slot, model::SlotState state, int& first) {
  // These tests come before the first copy, so a refusal leaves the record untouched. Whether the
  // three tiles are equal is for the caller to know.
  if (!MeldSlots(c, first) || !model::ValidSlot(slot) || !model::ValidSlot(slot + 2)) return false;
  for (int k = 0; k < 3; ++k) Stage(c, first + k, slot + k, state);
  return true;
}

void Answered(Client& c) {
  c.table.ResponseSent = model::kTrue;
}

// The main buttons' pictures: i = 2 shows the start pair before the first hand of a fresh table, the continue
// pair after; the buttons after it skip the continue pair.
int MainButtonPicture(const Client& c, int i, bool highlighted) {
  // The table holds plain and highlighted pictures side by side: button 1 uses entries 2 and 3,
  // button 2 uses 4 and 5 or 6 and 7, and button 3 uses 2 * 3 + 2 = 8 and 9.
  int entry = 0;
  if (i == 2) {
    entry = c.actions.FreshStart && c.game.HandNumber < 1 ? 4 : 6;
  } else {
    entry = i < 2 ? 2 * i : 2 * i + 2;
  }
  return c.pictures.ButtonPictures[static_cast<std::size_t>(entry + (highlighted ? 1 : 0))];
}

// Index 0 takes entry 0 or 1 by the stage, so the others sit one further on: index 2 is entry 3
// plain and 3 + 4 = 7 highlighted.
int OptionPicture(const Client& c, int index, bool highlighted) {
  // 拉庄 (再拉一下 at the second prompt), 庄踹, 过; the highlighted four follow the plain four.
  const int entry = index == 0 ? (c.actions.ChallengeStage == 2 ? 1 : 0) : index + 1;
  return c.pictures.OptionButtonPictures[static_cast<std::size_t>(entry + (highlighted ? 4 : 0))];
}

// Carries out one button's action. A click sets ClaimUiState to 2 during the work and 1 after it.
// With `automatic` the state is left as it was, because FindKongChoices reads it: the value 3
// makes it claim the first choice instead of showing pictures.
void ClaimAction(Client& c, int index, bool automatic) {
  TableState& t = c.table;
  model::PositionRecord& own = t.custom[0];
  if (!automatic) t.ClaimUiState = 2;
  t.ActionArmed.fill(0);
  scene::Control& pressed = Button(c, index);
  if (index < kPassButton)
    table::LoadGifPicture(c, c.pictures.ClaimButtonPictures[static_cast<std::size_t>(3 * index)], pressed);
  c.scene.SetEnabled(pressed, false);
  // Chow, pung, kong and win stop the clock here. The pass and stage cases decide for themselves
  // further down, and the blast case lets it run because the discard is still to come.
  if (index < kPassButton) StopTurnCountdown(c);
  t.TileWidths[0] = table::RoundX(c, table::kHandSizes[0].w);
  t.TileHeights[0] = table::RoundY(c, table::kHandSizes[0].h);
  // Only a real click clears the count of timeouts in a row; an action taken for the player must
  // not.
  if (!automatic) c.loop.ConsecutiveTimeouts = 0;

  switch (index) {
    case kChowButton:
      t.OwnMayDiscard = model::kFalse;
      // The chow button itself is spared: FindChowChoices hides it when it sends a single choice,
      // otherwise OnChowChoiceClick hides it after the pick.
      HideButtons(c, {1, 2, 3, 4});
      PlayOwnVoice(c, "01");
      FindChowChoices(c, t.LastDiscardTile);
      CountDownFirstTurns(c);
      break;
    case kPungButton:
      t.OwnMayDiscard = model::kFalse;
      HideButtons(c, {0, 1, 2, 3, 4});
      PlayOwnVoice(c, "02");
      SendPung(c, t.LastDiscardTile);
      break;
    case kKongButton:
      t.OwnMayDiscard = model::kFalse;
      HideButtons(c, {0, 1, 3, 4});
      // FindConcealedKongs compares a slot with the one three further on, which finds a quadruple
      // only if equal tiles lie next to each other.
      if (t.OfferedKongKinds & kClaimConcealedKong) model::SortHand(c, 0, own.handCount);
      FindKongChoices(c);
      break;
    case kWinButton:
      t.OwnMayDiscard = model::kFalse;
      SendWin(c);
      HideButtons(c, {0, 1, 2, 3, 4});
      break;
    case kPassButton:
      HideButtons(c, {0, 1, 2, 3, 4, 5, 6});
      // On the own discard turn the pass only declines the claims: the discard is still to come.
      if (!MustDiscard(c)) StopTurnCountdown(c);
      // ResponseSent guards against a second answer to the same offer.
      if (t.ResponseSent == model::kFalse) SendPass(c);
      break;
    case kStageButton: {
      // Breaking off here or below still runs the code after the switch, so the buttons end up
      // disabled even though nothing was laid out.
      if (!MustDiscard(c)) break;
      const int w = StageTileSlot(c);
      // Without a wild or indicator tile there is nothing to lay out; the player discards as usual.
      if (w < 0) break;
      t.OwnMayDiscard = model::kFalse;
      StopTurnCountdown(c);
      HideButtons(c, {0, 1, 2, 3, 4});
      // The open offer is declined before the tile is laid out, unless an answer has gone out
      // already.
      if (t.ResponseSent == model::kFalse) SendPass(c);
      LayOutOwnTile(c, w, 1);
      break;
    }
    case kBlastButton: {
      t.BlastPending = model::kTrue;
      HideButtons(c, {0, 1, 2, 3, 4});
      // The tiles whose discard declares the ready hand stand raised until one of them goes.
      const int listed = std::min<int>(t.BlastTiles[0], static_cast<int>(t.BlastTiles.size()) - 1);
      for (int i = own.handStart; i < own.handStart + own.handCount && model::ValidSlot(i); ++i) {
        const TileSlot& slot = own.slots[static_cast<std::size_t>(i)];
        if (!model::ValidSprite(slot.sprite)) continue;
        // BlastTiles[0] is the number of tiles and the tiles follow from index 1; `listed` is
        // capped so that k stays inside the array. Only the low byte of the hand tile is compared,
        // so its flags do not matter.
        for (int k = 1; k <= listed; ++k) {
          if ((slot.tile & 0xFF) != t.BlastTiles[static_cast<std::size_t>(k)]) continue;
          scene::Control& sprite = table::Sprite(c, slot.sprite);
          // The height is set from handY and not from the sprite's present place, so a tile that
          // is raised already does not climb further.
          c.scene.Move(sprite, sprite.x, own.handY - kRaise);
          break;
        }
      }
      break;
    }
    default:
      break;
  }

  // Runs after each case, also one that broke off early. The five claim buttons get their plain
  // picture and are disabled, but whether they show is left as the case set it; the stage and
  // blast buttons are hidden as well.
  for (int i = 0; i < kPassButton + 1; ++i) {
    scene::Control& b = Button(c, i);
    table::LoadGifPicture(c, c.pictures.ClaimButtonPictures[static_cast<std::size_t>(3 * i)], b);
    c.scene.SetEnabled(b, false);
  }
  for (int i : {kStageButton, kBlastButton}) {
    c.scene.SetEnabled(Button(c, i), false);
    c.scene.SetVisible(Button(c, i), false);
  }
  // Any value but 0 makes OnOperationClick refuse further button clicks, while the choice pictures
  // still accept a click unless the value is 3.
  if (!automatic) t.ClaimUiState = 1;
}

}  // namespace

bool PlayerActs(const Client& c) {
  return !c.shell.WatchMode;
}

// All the Send functions here end in this call, so the WatchMode test needs to stand in one place
// only. The caller puts each number at the index its frame layout asks for.
void QueuePlayerFrame(Client& c, int command, const std::array<std::int16_t, 4>& values) {
  if (!PlayerActs(c)) return;
  net::CommandRecord r;
  r.command = static_cast<std::int16_t>(command);
  r.Seat = model::OwnSeatBit(c.table);
  r.value = values;
  net::QueueCommand(c, r);
}

void SendPass(Client& c) {
  QueueClaim(c, kClaimPass);
  Answered(c);
}

// `a` and `b` are slots of the hand, not tiles. The discard goes third whatever its rank: claiming
// 0x25 with 0x24 and 0x26 sends 0x24, 0x26, 0x25, each with the meld flag. With a bad slot nothing
// is staged or sent and the offer stays unanswered.
void SendChow(Client& c, int a, int b) {
  TableState& t = c.table;
  int first = 0;
  if (!MeldSlots(c, first) || !model::ValidSlot(a) || !model::ValidSlot(b)) return;
  Stage(c, first, a, model::kSlotChow);
  Stage(c, first + 1, b, model::kSlotChow);
  TileSlot& taken = t.custom[0].slots[static_cast<std::size_t>(first + 2)];
  taken.tile = t.LastDiscardTile;
  taken.state = model::kSlotChow;
  taken.sprite = t.LastDiscardSprite;
  QueueClaim(c, kClaimChow,
             {MeldTile(TileAt(c, first)), MeldTile(TileAt(c, first + 1)), MeldTile(TileAt(c, first + 2))});
  Answered(c);
}

// Looks for two neighbouring slots that both hold `tile`, so the pair must lie side by side. The
// loop ends one slot before the last because it also reads i + 1: with handStart 20 and 13 tiles,
// i stops at 31 and reads 32.
void SendPung(Client& c, int tile) {
  TableState& t = c.table;
  const model::PositionRecord& own = t.custom[0];
  int pair = -1;
  for (int i = own.handStart; i <= own.handStart + own.handCount - 2 && model::ValidSlot(i + 1); ++i) {
    if (TileAt(c, i) == tile && TileAt(c, i + 1) == tile) {
      pair = i;
      break;
    }
  }
  int first = 0;
  if (pair < 0 || !MeldSlots(c, first)) {
    // The server offers a pung only for a pair in the hand; without one the offer is declined, so the table
    // does not wait for an answer that never comes.
    SendPass(c);
    return;
  }
  Stage(c, first, pair, model::kSlotPung);
  Stage(c, first + 1, pair + 1, model::kSlotPung);
  TileSlot& taken = t.custom[0].slots[static_cast<std::size_t>(first + 2)];
  taken.tile = static_cast<std::int16_t>(tile);
  taken.state = model::kSlotPung;
  // The discard's sprite joins the meld with its tile, so the picture on the table is reused for
  // the third slot.
  taken.sprite = t.LastDiscardSprite;
  const std::int16_t v = MeldTile(TileAt(c, first));
  QueueClaim(c, kClaimPung, {v, v, v});
  Answered(c);
}

// `slot` is the first of three equal neighbours. Only these three are staged; the discard, the
// fourth tile, is not touched here.
bool SendKongWithDiscard(Client& c, int slot) {
  int first = 0;
  if (!StageThree(c, slot, model::kSlotKongFromDiscard, first)) return false;
  const std::int16_t v = MeldTile(TileAt(c, first));
  QueueClaim(c, kClaimKongWithDiscard, {v, v, v});
  Answered(c);
  return true;
}

// `slot` is the first of four equal neighbours, of which three are staged and named in the frame.
// Equality is not tested again, so the caller must have found a quadruple.
bool SendConcealedKong(Client& c, int slot) {
  const std::int16_t v = MeldTile(TileAt(c, slot));
  int first = 0;
  if (!StageThree(c, slot, model::kSlotConcealedKong, first)) return false;
  QueueClaim(c, kClaimConcealedKong, {v, v, v});
  Answered(c);
  return true;
}

// FindKongChoices sets both set choices to -1 when there is no set, so the test for choice >= 0
// keeps a -1 from matching. The tiles of a set differ and may lie apart, hence the slot list
// instead of StageThree, and three different tiles in the frame.
bool SendOpeningSet(Client& c, int choice) {
  TableState& t = c.table;
  const std::int16_t* slots = nullptr;
  if (choice >= 0 && choice == t.WindSetChoice) {
    slots = t.WindSetSlots.data();  // east, south and west stand for the four winds
  } else if (choice >= 0 && choice == t.DragonSetChoice) {
    slots = t.DragonSetSlots.data();
  }
  int first = 0;
  if (slots == nullptr || !MeldSlots(c, first)) return false;
  for (int k = 0; k < 3; ++k) {
    if (!model::ValidSlot(slots[k])) return false;
  }
  // Set only after all the slots have passed their checks; CountDownFirstTurns puts it back to 0.
  t.OpeningKongPhase = 1;
  for (int k = 0; k < 3; ++k) Stage(c, first + k, slots[k], model::kSlotConcealedKong);
  QueueClaim(c, kClaimConcealedKong,
             {MeldTile(TileAt(c, first)), MeldTile(TileAt(c, first + 1)), MeldTile(TileAt(c, first + 2))});
  Answered(c);
  return true;
}

// One tile is enough, since the pung lies exposed already. It is staged in the first slot of the
// next meld and sent as the third tile, which lands in value[3].
bool SendAddedKong(Client& c, int slot) {
  int first = 0;
  if (!MeldSlots(c, first) || !model::ValidSlot(slot)) return false;
  Stage(c, first, slot, model::kSlotAddedKong);
  QueueClaim(c, kClaimAddedKong, {0, 0, MeldTile(TileAt(c, first))});
  Answered(c);
  return true;
}

void SendWin(Client& c) {
  QueueClaim(c, kClaimWin);
}

void SendChallenge(Client& c, int kind, bool accept) {
  QueuePlayerFrame(c, kChallengeCommand,
                   {0, static_cast<std::int16_t>(kind), 0, static_cast<std::int16_t>(accept ? 1 : 0)});
}

void SendKongVote(Client& c, int choice) {
  QueuePlayerFrame(c, kKongVoteCommand, {0, 0, 0, static_cast<std::int16_t>(choice)});
}

void SendReady(Client& c) {
  QueuePlayerFrame(c, kReadyCommand, {0, 0, 0, 1});
}

void CloseClaimButtons(Client& c) {
  for (int i = 0; i < kClaimButtonCount; ++i) {
    scene::Control& b = Button(c, i);
    c.scene.SetVisible(b, false);
    c.scene.SetEnabled(b, false);
    // Only buttons 0 to 4 take a picture from ClaimButtonPictures, three entries apart; the stage
    // and blast buttons are just hidden and disabled.
    if (i <= kPassButton)
      table::LoadGifPicture(c, c.pictures.ClaimButtonPictures[static_cast<std::size_t>(3 * i)], b);
  }
}

// The chat windows close even when the click is then refused. The index is checked before it is
// used on ActionArmed.
void OnOperationClick(Client& c, int index) {
  HideChatWindows(c);
  if (!PlayerActs(c) || index < 0 || index >= kClaimButtonCount) return;
  const TableState& t = c.table;
  if (!c.shell.TableActive || t.ActionArmed[static_cast<std::size_t>(index)] != kOffered ||
      t.ClaimUiState != 0)
    return;
  ClaimAction(c, index, false);
}

void RunClaimAction(Client& c, int index) {
  if (!PlayerActs(c) || index < 0 || index >= kClaimButtonCount) return;
  ClaimAction(c, index, true);
}

void OnChowChoiceClick(Client& c, int index) {
  TableState& t = c.table;
  if (!PlayerActs(c) || index < 0 || index >= 6 || t.ClaimUiState == kAnswerCountedOut) return;
  // The pictures stand in pairs 0-1, 2-3 and 4-5, and a click on either half picks the pair: index
  // 3 gives first = 2, so entries 2 and 3 are read. The entries are hand slots.
  const int first = index % 2 == 1 ? index - 1 : index;
  const std::int16_t a = t.ChowChoices[static_cast<std::size_t>(first)];
  const std::int16_t b = t.ChowChoices[static_cast<std::size_t>(first + 1)];
  // The server's confirmation reads the chosen pair from the front.
  t.ChowChoices[0] = a;
  t.ChowChoices[1] = b;
  SendChow(c, a, b);
  for (int i = 0; i < 6; ++i) {
    scene::Control& choice = c.scene.At("Chi", i);
    c.scene.SetVisible(choice, false);
    c.scene.SetEnabled(choice, false);
  }
  c.scene.SetVisible(Button(c, kChowButton), false);
}

// FindKongChoices keeps the kind of the first choice only, so after a click the kind is worked out
// again from the offered kinds and the tiles around the slot.
void OnKongChoiceClick(Client& c, int index) {
  TableState& t = c.table;
  if (!PlayerActs(c) || index < 0 || index >= 5 || t.ClaimUiState == kAnswerCountedOut) return;
  for (int i = 0; i < 5; ++i) {
    scene::Control& choice = c.scene.At("Gang", i);
    c.scene.SetVisible(choice, false);
    c.scene.SetEnabled(choice, false);
  }
  HideButtons(c, {0, 1, 2, 3, 4});
  const int kinds = t.OfferedKongKinds;
  // A set picture is known by its place among the choices, before any look at its slot: its first tile (an
  // east wind, a red dragon) says nothing about the claim.
  if ((kinds & kClaimConcealedKong) && (index == t.WindSetChoice || index == t.DragonSetChoice)) {
    PlayOwnVoice(c, "03");
    SendOpeningSet(c, index);
    return;
  }
  const model::PositionRecord& own = t.custom[0];
  const int slot = t.KongChoices[static_cast<std::size_t>(index)];
  const int end = own.handStart + own.handCount;
  // A recorded slot counts only while it lies inside the present hand run; otherwise no claim is
  // sent.
  if (slot < own.handStart || slot >= end || !model::ValidSlot(slot)) return;
  const auto claim = [&](bool (*send)(Client&, int)) {
    PlayOwnVoice(c, "03");
    // The picked slot moves to the front of the list, as the picked pair does for a chow.
    t.KongChoices[0] = static_cast<std::int16_t>(slot);
    send(c, slot);
  };
  if (kinds & kClaimAddedKong) {
    // A tile beside its equal belongs to a concealed quadruple; a lone one is added to its pung.
    const int neighbour = slot + 1 < end ? slot + 1 : slot - 1;
    // The last tile of the run looks back instead of ahead: with handStart 20 and end 31, slot 30
    // is compared with 29. In a hand of one tile the neighbour falls below handStart, which counts
    // as lone.
    const bool lone = neighbour < own.handStart || TileAt(c, neighbour) != TileAt(c, slot);
    if (lone) return claim(SendAddedKong);
  }
  // Tested before the kong with the discard, because four equal tiles would pass the test for
  // three as well. In a run with equal tiles together, matching ends mean that the tiles between
  // match too.
  if ((kinds & kClaimConcealedKong) && slot + 3 < end && TileAt(c, slot) == TileAt(c, slot + 3))
    return claim(SendConcealedKong);
  if ((kinds & kClaimKongWithDiscard) && slot + 2 < end && TileAt(c, slot) == TileAt(c, slot + 2))
    return claim(SendKongWithDiscard);
}

void OnTableRightPress(Client& c) {
  for (std::string_view w : {"Score", "Hero", "huifu", "Talk"}) HideWindow(c, w);
  const TableState& t = c.table;
  // Passes only while the pass is on offer and nothing has been answered; OnOperationClick then
  // applies the remaining checks.
  if (t.ActionArmed[kPassButton] == kOffered && t.ResponseSent == model::kFalse)
    OnOperationClick(c, kPassButton);
}

void OnChallengeOptionClick(Client& c, int index) {
  if (!PlayerActs(c) || index < 0 || index > 2 || !c.shell.TableActive) return;
  const int offer = c.loop.ChallengeOffer;
  if (offer == 0) return;  // answered already, or the time ran out: one answer per prompt
  c.loop.ChallengeOffer = 0;
  c.scene.SetVisible(c.scene.At("Number"), false);
  c.scene.SetVisible(c.scene.At("Time_Img"), false);
  switch (index) {
    case 0:
      PlayOwnVoice(c, c.actions.ChallengeStage == 2 ? "35" : "34");
      SendChallenge(c, 2, true);
      break;
    case 1:
      PlayOwnVoice(c, "36");
      SendChallenge(c, 6, true);
      break;
    default:
      // A refusal carries the kind that belongs to the prompt: offer 1 is declined as kind 2,
      // offer 2 as kind 6.
      SendChallenge(c, offer == 1 ? 2 : (offer == 2 ? 6 : 0), false);
      break;
  }
  for (int i = 0; i < 3; ++i) {
    scene::Control& option = c.scene.At("operZ", i);
    c.scene.SetVisible(option, false);
    c.scene.SetEnabled(option, false);
  }
}

void OnVoteClick(Client& c, int choice) {
  // The choice goes into the frame unchanged, so only 1 and 2 are let through, and only while the
  // vote is open.
  if (!PlayerActs(c) || !c.loop.KongVoteOpen || (choice != 1 && choice != 2)) return;
  scene::Scene& s = c.scene;
  s.SetVisible(s.At("imgHuangGang"), false);
  s.SetVisible(s.At("imgBuHuangGang"), false);
  c.table.Countdown = c.table.CountdownReset;
  s.SetVisible(s.At("Time_Img"), false);
  s.SetVisible(s.At("Number"), false);
  c.loop.KongVoteOpen = false;  // no answer on time-out follows
  SendKongVote(c, choice);
}

void OnStartClick(Client& c) {
  scene::Scene& s = c.scene;
  HideWindow(c, "Hero");
  HideWindow(c, "Score");
  // Comes before the PlayerActs test, so a watching client can leave a finished game too.
  if (c.shell.GameOverFlag) {
    // The game is over: the start button leaves the table for the hall.
    c.table.TableResetDone = model::kFalse;
    shell::ResetSession(c);
    table::LeaveReset(c);
    shell::ReturnToHall(c);
    return;
  }
  if (!PlayerActs(c) || c.view.ButtonLocked[2] != 0) return;
  // From here on MainButtonPicture answers the continue pair for this button; entry 6, loaded
  // next, is its plain picture.
  c.actions.FreshStart = false;
  table::LoadGifPicture(c, c.pictures.ButtonPictures[6], s.At("AnNiu", 2));
  scene::Control& ready = s.At("OK", 0);
  s.SetVisible(ready, true);
  s.BringToFront(ready);
  c.loop.startCountdown.Disarm();
  s.SetVisible(s.At("Time_Img"), false);
  s.SetVisible(s.At("Number"), false);
  // Locks the button, so a second click returns at the test above and sends no second ready frame.
  c.view.ButtonLocked[2] = -1;
  // The reset comes before the ready frame is queued, and is skipped when TableResetDone says it
  // has been done.
  if (c.table.TableResetDone == model::kFalse) table::StartReset(c);
  SendReady(c);
  table::StartAnnouncedSeatChange(c);
}

// OptionHover holds the index plus 1, with 0 for none: index 2 is kept as 3. While one button is
// highlighted, hovering another does nothing until RestoreOptionButton has run.
void OnOptionHover(Client& c, int index) {
  if (index < 0 || index > 2 || c.actions.OptionHover != 0) return;
  table::LoadGifPicture(c, OptionPicture(c, index, true), c.scene.At("operZ", index));
  c.actions.OptionHover = static_cast<std::int16_t>(index + 1);
}

void RestoreOptionButton(Client& c) {
  const int index = c.actions.OptionHover - 1;
  if (index < 0 || index > 2) return;
  table::LoadGifPicture(c, OptionPicture(c, index, false), c.scene.At("operZ", index));
  c.actions.OptionHover = 0;
}

// The hover flags read backwards: 0 means the highlighted picture is showing, any other value the
// plain one. Testing them first loads each picture once per change.
void OnVoteHover(Client& c, int choice) {
  ActionState& a = c.actions;
  if (choice == 1 && a.VoteHoverYes != 0) {
    table::LoadGifPicture(c, 453, c.scene.At("imgHuangGang"));
    a.VoteHoverYes = 0;
  } else if (choice == 2 && a.VoteHoverNo != 0) {
    table::LoadGifPicture(c, 455, c.scene.At("imgBuHuangGang"));
    a.VoteHoverNo = 0;
  }
}

void RestoreVotePictures(Client& c) {
  ActionState& a = c.actions;
  if (a.VoteHoverYes == 0) {
    table::LoadGifPicture(c, 452, c.scene.At("imgHuangGang"));
    a.VoteHoverYes = -1;
  }
  if (a.VoteHoverNo == 0) {
    table::LoadGifPicture(c, 454, c.scene.At("imgBuHuangGang"));
    a.VoteHoverNo = -1;
  }
}

void OnMainButtonHover(Client& c, int index) {
  if (index < 0 || index >= static_cast<int>(c.view.buttonHover.size())) return;
  bool& shown = c.view.buttonHover[static_cast<std::size_t>(index)];
  if (shown) return;
  table::LoadGifPicture(c, MainButtonPicture(c, index, true), c.scene.At("AnNiu", index));
  shown = true;
}

void RestoreMainButtons(Client& c) {
  for (std::size_t i = 0; i < c.view.buttonHover.size(); ++i) {
    if (!c.view.buttonHover[i]) continue;
    const int index = static_cast<int>(i);
    // The plain picture is chosen anew, so button 2 gets the right pair even if FreshStart or the
    // hand number changed while it was highlighted.
    table::LoadGifPicture(c, MainButtonPicture(c, index, false), c.scene.At("AnNiu", index));
    c.view.buttonHover[i] = false;
  }
}

void OnLocationHover(Client& c) {
  table::LoadGifPicture(c, 500, c.scene.At("imgword1"));
  table::LoadGifPicture(c, 502, c.scene.At("imgword2"));
  table::LoadGifPicture(c, 450, c.scene.At("Bank"));
}

// From 2 the call leaves 1 and clears OpeningKongPhase; from 1 it leaves 0, after which
// FindKongChoices looks for no opening sets. At 0 it does nothing, so the counter cannot go below
// zero.
void CountDownFirstTurns(Client& c) {
  TableState& t = c.table;
  if (t.FirstTurnsLeft == 0) return;
  if (--t.FirstTurnsLeft == 1) t.OpeningKongPhase = 0;
}

// ClaimAction calls this before the search for choices. If the player then has to pick one,
// HalveCountdown arms the timer again with half of CountdownReset, so the order matters.
void StopTurnCountdown(Client& c) {
  c.table.Countdown = c.table.CountdownReset;
  c.loop.turnCountdown.Disarm();
  c.scene.SetVisible(c.scene.At("Time_Img"), false);
  c.scene.SetVisible(c.scene.At("Number"), false);
}

void HideChatWindows(Client& c) {
  HideWindow(c, "Talk");
  HideWindow(c, "huifu");
}

}  // namespace qimbo::actions
