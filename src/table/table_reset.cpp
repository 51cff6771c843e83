/*
 * Clears the table between hands by combining three steps: the view of the last hand, the layout
 * of wall and marks, and the position records. ResetTable and StartReset run them in that order
 * and differ in how much of the records they clear; LeaveReset empties the records first and skips
 * the view step. The steps overlap in places, such as hiding the sprites, because each can run
 * without the others.
 */
#include "table/table_reset.h"

#include <string_view>

#include "state/client.h"
#include "table/geometry.h"
#include "table/layout.h"
#include "table/seat_bubble.h"
#include "table/sprites.h"
#include "table/wall_layout.h"

namespace qimbo::table {

namespace {

// Where each position's hand and discard pen start, in design pixels.
struct PositionLayout {
  double handX, handY, discardX, discardY;
};
constexpr PositionLayout kPositionLayouts[4] = {
    {19, 564, 358, 438},
    {153, 192, 287, 238},
    {842, 122, 635, 238},
    {952, 560, 758, 438},
};

// Find may answer null for a window that has not been made; there is then nothing to hide.
void HideWindow(Client& c, std::string_view window) {
  if (scene::Control* w = c.scene.Find(window, -1, window)) c.scene.SetVisible(*w, false);
}

void HideAll(Client& c, std::string_view name, int count) {
  for (int i = 0; i < count; ++i) c.scene.SetVisible(c.scene.At(name, i), false);
}

void HideSprites(Client& c) {
  for (int n = 0; n < model::kSpriteCount; ++n) c.scene.SetVisible(Sprite(c, n), false);
}

// With `disable` false the buttons are only hidden and keep their enabled state.
void HideClaimButtons(Client& c, bool disable) {
  for (int i = 0; i < 7; ++i) {
    scene::Control& b = c.scene.At("Operation", i);
    if (disable) c.scene.SetEnabled(b, false);
    c.scene.SetVisible(b, false);
  }
}

void SetPositionLayout(Client& c) {
  for (int p = 0; p < 4; ++p) {
    model::PositionRecord& r = c.table.custom[static_cast<std::size_t>(p)];
    const PositionLayout& l = kPositionLayouts[p];
    r.handX = RoundX(c, l.handX);
    r.handY = RoundY(c, l.handY);
    // The pen and the start of its row begin at the same point, as do the pen's height and the
    // first row's, so a new hand's first discard opens the first row.
    r.discardX = r.discardRowX = RoundX(c, l.discardX);
    r.discardY = r.discardFirstRowY = RoundY(c, l.discardY);
  }
}

// Leaves HandStarted alone, since only ClearPositions clears it. InGame goes false on every path
// through here, so code that sets it has to do so after the reset.
void ClearPositionRecords(Client& c, int revealedRows) {
  ClearHandRecords(c, revealedRows);
  // Only row 16 of the score table is emptied; the other rows keep their values.
  c.results.ScoreTable[16].fill(0);
  c.results.HandChange.fill(0);
  for (std::string& name : c.link.DecodedNames) name.clear();
  c.game.FrameGroupCount = 0;
  c.shell.InGame = false;
}

}  // namespace

void ClearHandRecords(Client& c, int revealedRows) {
  model::TableState& t = c.table;
  for (int p = 0; p < 4; ++p) {
    model::PositionRecord& r = t.custom[static_cast<std::size_t>(p)];
    r.handScore = 0;
    r.isDealer = model::kFalse;
    // Slot 18 is beyond any hand the game deals; it keeps its sprite.
    for (int i = 0; i < 18; ++i) {
      // The slot's tile code is not touched here; ResetTableLayout zeroes the codes, slot 18
      // included.
      r.slots[static_cast<std::size_t>(i)].state = model::kSlotEmpty;
      // -1 stands for no sprite, because 0 is a real one, the first tile of the wall.
      r.slots[static_cast<std::size_t>(i)].sprite = -1;
    }
    r.handStart = model::kEmptyHandStart;
    r.handCount = 0;
    r.wildCount = 0;
    r.asideRedCount = 0;
    r.asideSpecialCount = 0;
    r.meldEnd = model::FirstMeldEnd(p);
  }
  t.RepaintAll = -1;
  // At -1 a single tile dealt by WatchGiveTiles comes from the front of the wall; other values
  // make it come from the back.
  t.FrontDraw = -1;
  c.view.RightDiscardCount = 0;
  c.view.RightDiscardSprites.fill(0);
  for (auto& pen : c.view.PenSprites) pen.clear();
  c.view.laidDiscardSprite = -1;
  c.view.thrownDiscardSprite = -1;
  c.table.ownLaidOut = model::TileSlot{};
  t.OwnMayDiscard = model::kFalse;
  // The second bound keeps a larger revealedRows from running past the table.
  for (int i = 0; i < revealedRows && i < model::kSlotCount; ++i)
    t.RevealedTiles[static_cast<std::size_t>(i)].fill(0);
  for (auto& row : c.view.AsideSprites) row.fill(0);
  t.WinnerPosition = -1;
  t.HandOnRecords = model::kFalse;
}

void ForgetLastDiscard(Client& c) {
  c.table.LastDiscardSprite = -1;
  c.loop.blinkPrevious = -1;
}

void ClearTableView(Client& c) {
  c.items.displayResetDone = false;  // the next hand start resets the item display again
  ForgetLastDiscard(c);
  SetTileSizes(c, kWallSizes);
  HideSprites(c);
  HideClaimButtons(c, true);
  for (std::string& name : c.link.DecodedNames) name.clear();
  scene::Scene& s = c.scene;
  PlaceReadyHandMarks(c);
  HideAll(c, "imgTing", 4);
  s.SetVisible(s.At("Hun_Image"), false);
  s.SetVisible(s.At("HunPi_Image"), false);
  // When watching, the text stays, though ResetTableLayout still hides the control.
  if (!c.shell.WatchMode) s.SetText(s.At("Zhuang"), "");
}

void ResetTableLayout(Client& c) {
  scene::Scene& s = c.scene;
  model::TableState& t = c.table;
  // Needed here as well as in ClearTableView, because LeaveReset calls only this one. LayoutWall
  // below places the sprites while they are hidden, and ShowTilePicture makes each visible later.
  HideSprites(c);
  for (const char* name : {"Time_Img", "Number", "ZhiNan", "Host", "Zhuang"}) s.SetVisible(s.At(name), false);
  HideClaimButtons(c, false);

  HideSeatBubbles(c);
  MoveScaled(c, s.At("Speak", 0), 8, 280);
  PlaceTopBubble(c, 1);
  MoveScaled(c, s.At("Speak", 2), 936, 280);

  HideAll(c, "Chi", 6);
  HideAll(c, "Gang", 5);
  HideWindow(c, "Talk");

  LayoutWall(c);
  SetPositionLayout(c);
  for (model::PositionRecord& r : t.custom) {
    for (model::TileSlot& slot : r.slots) slot.tile = 0;
  }

  HideWindow(c, "huifu");
  scene::Control& bank = s.At("Bank");
  s.SetVisible(bank, true);
  s.BringToFront(bank);

  t.BlastPending = model::kFalse;
  t.BlastDeclared.fill(model::kFalse);
  t.BlastTiles.fill(0);
  t.HandLocked = model::kFalse;
  t.StageCount = 0;
  c.game.StageRowCount.fill(0);

  HideAll(c, "img_ShangTai", 8);
  HideAll(c, "imgTing", 4);

  scene::Control& base = s.At("lblDifen");
  s.SetText(base, "1");
  s.SetVisible(base, false);
  HideAll(c, "imgsezi", 2);
  s.SetVisible(s.At("imgBeishu"), false);
  HideAll(c, "lbfont", 3);
  // A WealthValue other than 0 carries over: its label and picture stay as they are through the
  // reset.
  if (c.game.WealthValue == 0) {
    s.SetText(s.At("lbwealth"), "1");
    s.SetVisible(s.At("lbwealth"), false);
    s.SetVisible(s.At("Imgwealth"), false);
  }

  t.OpeningKongPhase = 0;
  for (int i = 0; i < 4; ++i) t.OpeningDraws[static_cast<std::size_t>(i)] = 0;
  c.actions.RobotWinDelay = 0;  // the robot's patience with a win starts afresh every hand
}

void ClearPositions(Client& c) {
  // Clears rows 0-17 of the revealed tiles, whereas ClearPositionsForStart goes up to kSlotCount.
  ClearPositionRecords(c, 18);
  c.game.HandStarted = false;
}

void ClearPositionsForStart(Client& c) {
  ClearPositionRecords(c, model::kSlotCount);
}

void ResetTable(Client& c) {
  ClearTableView(c);
  ResetTableLayout(c);
  ClearPositions(c);
}

void StartReset(Client& c) {
  ClearTableView(c);
  ResetTableLayout(c);
  ClearPositionsForStart(c);
  // Set last, once all three steps have run.
  c.table.TableResetDone = model::kTrue;
}

void LeaveReset(Client& c) {
  ClearPositions(c);
  ResetTableLayout(c);
}

void HideClaimWordBubble(Client& c) {
  c.game.BubbleShown = false;
  // BubblePosition is used directly as the index of Speak, 0-2. Any other value hides nothing, but
  // BubbleShown is cleared either way.
  const int bubble = c.game.BubblePosition;
  if (bubble >= 0 && bubble < 3) c.scene.SetVisible(c.scene.At("Speak", bubble), false);
}

}  // namespace qimbo::table
