#include "actions/auto_play.h"

#include <array>

#include "actions/claim_buttons.h"
#include "actions/claim_choices.h"
#include "actions/robot_eval.h"
#include "actions/tile_select.h"
#include "sound/voice.h"
#include "state/client.h"
#include "state/table_state.h"
#include "table/geometry.h"
#include "table/sprites.h"

namespace qimbo::actions {

namespace {

constexpr std::int16_t kOffered = 2;
constexpr int kRobotWinPatience = 4;  // the robot lets this many win offers of a hand go by

bool MustDiscard(const Client& c) {
  return c.table.custom[0].handCount % 3 == 2;
}

bool Offered(const std::array<std::int16_t, 7>& armed, int button) {
  return armed[static_cast<std::size_t>(button)] == kOffered;
}

bool Unanswered(const Client& c) {
  return c.table.ResponseSent == model::kFalse;
}

// The offer is over: the claim buttons go back to their plain look, and the kong and chow choices close.
void CloseOffers(Client& c) {
  scene::Scene& s = c.scene;
  CloseClaimButtons(c);
  for (int i = 0; i < 5; ++i) {
    scene::Control& choice = s.At("Gang", i);
    s.SetVisible(choice, false);
    s.SetEnabled(choice, false);
  }
  for (int i = 0; i < 6; ++i) {
    scene::Control& choice = s.At("Chi", i);
    s.SetVisible(choice, false);
    s.SetEnabled(choice, false);
  }
}

int LastSlot(const Client& c) {
  const model::PositionRecord& own = c.table.custom[0];
  return own.handStart + own.handCount - 1;
}

// The declarations wait for the player's own discard; whatever goes out now goes out plain.
void ForgetBlast(Client& c) {
  c.table.BlastPending = model::kFalse;
  c.table.BlastTiles.fill(0);
}

// 上台 for the robot: the first wild or indicator tile is laid out on the stage row. Answers whether a tile
// went out.
bool RobotStage(Client& c) {
  model::TableState& t = c.table;
  if (!MustDiscard(c)) return false;
  const int w = StageTileSlot(c);
  if (w < 0) return false;
  t.OwnMayDiscard = model::kFalse;
  StopTurnCountdown(c);
  if (Unanswered(c)) SendPass(c);
  LayOutOwnTile(c, w, 1, TablePlace::kCentred);
  return true;
}

// The robot's win: after a few offers have gone by, or at once when the hand stands after 上台. A win on
// another seat's discard shows that tile beside the hand.
bool RobotWin(Client& c) {
  model::TableState& t = c.table;
  if (c.actions.RobotWinDelay <= kRobotWinPatience && t.HandLocked == model::kFalse) {
    ++c.actions.RobotWinDelay;
    return false;
  }
  t.ResponseSent = model::kTrue;
  if (c.sound.SoundOn) sound::PlayVoiceLine(c, 0, "09");
  if (!MustDiscard(c) && model::ValidSprite(t.LastDiscardSprite)) {
    t.TileWidths[0] = table::RoundX(c, table::kHandSizes[0].w);
    t.TileHeights[0] = table::RoundY(c, table::kHandSizes[0].h);
    const table::Point at = table::HandPlace(c, 0, LastSlot(c) + 1);
    table::ShowTileFace(c, t.LastDiscardSprite, table::kOwnHandSet, t.LastDiscardTile);
    c.scene.Move(table::Sprite(c, t.LastDiscardSprite), at.x, at.y, t.TileWidths[0], t.TileHeights[0]);
  }
  SendWin(c);
  return true;
}

// The robot's discard: the tile just drawn while the hand stands, else the tile its judgement picks.
void RobotDiscard(Client& c) {
  const model::TableState& t = c.table;
  const model::PositionRecord& own = t.custom[0];
  const int last = LastSlot(c);
  if (own.handCount < 1 || !model::ValidSlot(last)) return;
  const int tile =
      t.HandLocked != model::kFalse ? own.slots[static_cast<std::size_t>(last)].tile : ChooseDiscard(c);
  int slot = last;
  for (int i = own.handStart; i <= last; ++i) {
    if ((own.slots[static_cast<std::size_t>(i)].tile & 0xFF) == (tile & 0xFF)) {
      slot = i;
      break;
    }
  }
  c.table.OwnMayDiscard = model::kFalse;
  LayOutOwnTile(c, slot, 0, TablePlace::kCentred);
  CountDownFirstTurns(c);
}

}  // namespace

void AutoPlay(Client& c) {
  if (!PlayerActs(c)) return;  // a watcher never answers for the player it watches
  model::TableState& t = c.table;
  CloseOffers(c);
  if (Unanswered(c)) SendPass(c);
  if (MustDiscard(c) && t.custom[0].handCount > 0) {
    // The newest tile goes, as a clicked discard of it would, but lands right in the centre.
    t.OwnMayDiscard = model::kFalse;
    LayOutOwnTile(c, LastSlot(c), 0, TablePlace::kCentred);
    CountDownFirstTurns(c);
  }
  ForgetBlast(c);
}

void RobotPlay(Client& c) {
  if (!PlayerActs(c)) return;
  // The offer as it stood when the time ran out; pressing a button clears it.
  const std::array<std::int16_t, 7> armed = c.table.ActionArmed;
  CloseOffers(c);
  bool acted = false;
  if (Offered(armed, kStageButton) && Unanswered(c)) acted = RobotStage(c);
  if (!acted && Offered(armed, kWinButton) && Unanswered(c)) acted = RobotWin(c);
  if (!acted && Offered(armed, kKongButton) && Unanswered(c)) {
    // As if the kong button were pressed after the time ran out: the first kong found is claimed.
    RunClaimAction(c, kKongButton);
    acted = c.table.ResponseSent != model::kFalse;
  }
  if (!acted && Offered(armed, kPungButton) && Unanswered(c) && WantPung(c, c.table.LastDiscardTile)) {
    RunClaimAction(c, kPungButton);
    acted = true;
  }
  if (Unanswered(c)) SendPass(c);
  if (!acted && MustDiscard(c)) RobotDiscard(c);
  ForgetBlast(c);
}

}  // namespace qimbo::actions
