#include <array>
#include <string>

#include "commands/handlers.h"
#include "commands/new_hand.h"
#include "items/item_flow.h"
#include "model/discard_draw.h"
#include "model/hand_order.h"
#include "net/transport.h"
#include "shell/exit_dialogs.h"
#include "shell/hall.h"
#include "sound/sound.h"
#include "state/client.h"
#include "table/geometry.h"
#include "table/layout.h"
#include "table/sprites.h"
#include "table/table_reset.h"
#include "table/watch_drawing.h"

namespace qimbo::commands {

// A new hand: dice, dealer, the wall, the wild tile and the deal.
//
// Frame layouts (received):
// clang-format off
//   4  HandStart       Seat = the dealer; value[0..1] first throw, value[2..3] second throw; byte 18 dice
//                      doubling (the second throw is the base score)
//   14 WildTileReveal  value[0..1] the third throw; value[2] the wild tile; value[3] the tile turned up
//   1  DealTiles       value[1] tiles per seat in this frame (4, 8 or 12); bytes 16-39 twelve 16-bit codes,
//                      high byte first, dealt in groups of four to the own seat and round the table
// clang-format on

namespace {

constexpr std::uint32_t kHallWallBuilt = 1127;

std::uint8_t OwnSeatNumber(const Client& c) {
  return model::SeatIndex(model::OwnSeatBit(c.table));
}

int Random(Client& c, int highest) {
  return static_cast<int>(c.game.rng() % static_cast<unsigned>(highest + 1));
}

// One throw of the two dice: tumbling faces, then the values (a value outside 1-6 keeps a tumbling face).
void Tumble(Client& c, int first, int second) {
  scene::Control& die0 = c.scene.At("Sai_Image", 0);
  scene::Control& die1 = c.scene.At("Sai_Image", 1);
  const auto& dice = c.pictures.DicePictures;
  const int steps = 20 + Random(c, 4);
  for (int step = 0; step <= steps; ++step) {
    table::LoadGifPicture(c, dice[static_cast<std::size_t>(6 + Random(c, 9))], die0);
    table::LoadGifPicture(c, dice[static_cast<std::size_t>(6 + Random(c, 9))], die1);
    if (step == steps) {
      if (first >= 1 && first <= 6) table::LoadGifPicture(c, dice[static_cast<std::size_t>(first - 1)], die0);
      if (second >= 1 && second <= 6)
        table::LoadGifPicture(c, dice[static_cast<std::size_t>(second - 1)], die1);
    }
    c.platform.clock.WaitSeconds(0.002);
  }
  c.platform.clock.SleepSeconds(0.6);
}

void ShowSmallDie(Client& c, int index, int value) {
  scene::Control& die = c.scene.At("imgsezi", index);
  if (value >= 1 && value <= 6) {
    table::LoadGifPicture(c, c.pictures.SmallDicePictures[static_cast<std::size_t>(value - 1)], die);
  }
  c.scene.SetVisible(die, true);
}

void ShowBaseScore(Client& c, const net::CommandRecord& info) {
  scene::Scene& s = c.scene;
  if (c.game.DiceDoubling != 0) {
    for (int i = 0; i < 3; ++i) s.SetVisible(s.At("lbfont", i), false);
    s.SetText(s.At("lblDifen"), std::to_string(info.value[2] + info.value[3]));
    s.SetVisible(s.At("lblDifen"), true);
    s.SetVisible(s.At("imgBeishu"), true);
    ShowSmallDie(c, 0, info.value[2]);
    ShowSmallDie(c, 1, info.value[3]);
    return;
  }
  for (const char* name : {"lblDifen", "imgBeishu"}) s.SetVisible(s.At(name), false);
  for (int i = 0; i < 2; ++i) s.SetVisible(s.At("imgsezi", i), false);
  for (int i = 0; i < 3; ++i) {
    s.SetVisible(s.At("lbfont", i), false);
    s.SendToBack(s.At("lbfont", i));
  }
}

void ResetClaimButtons(Client& c) {
  for (int i = 0; i < 7; ++i) {
    scene::Control& b = c.scene.At("Operation", i);
    c.scene.SetVisible(b, false);
    c.scene.SetEnabled(b, false);
    if (i < 5) table::LoadGifPicture(c, c.pictures.ClaimButtonPictures[static_cast<std::size_t>(3 * i)], b);
  }
}

}  // namespace

void BreakWall(Client& c, int dealerPosition, int firstThrow, int bothThrows) {
  model::TableState& t = c.table;
  const int side = (((dealerPosition + 13 - firstThrow) % 4) + 4) % 4;
  t.SpriteCursor = model::WallSlot((side * 17 + bothThrows) * 2);
  t.ReplacementCursor = model::WallSlot(t.SpriteCursor + 134);
}

void ShowWildTilePanel(Client& c) {
  const model::TableState& t = c.table;
  const std::pair<const char*, int> panel[] = {{"HunPi_Image", t.IndicatorTile}, {"Hun_Image", t.WildTile}};
  for (const auto& [name, tile] : panel) {
    scene::Control& image = c.scene.At(name);
    const int k = table::TilePictureIndex(table::kOwnHandSet, tile);
    table::LoadGifPicture(c,
                          c.pictures.TilePictures[static_cast<std::size_t>(
                              k >= 0 ? k : 36 * table::kOwnHandSet + table::kStandingBack)],
                          image);
    c.scene.SetVisible(image, true);
  }
}

void BuildWall(Client& c) {
  sound::PlayTableSound(c, sound::kShuffle);
  // The first stack of each side, then the other sixteen one after the other: the wall grows round the table.
  static constexpr int kFirst[4][2] = {{1, 0}, {35, 34}, {69, 68}, {102, 103}};
  for (int k = 0; k < 17; ++k) {
    for (int side = 0; side < 4; ++side) {
      const int back = 36 * side + table::kLyingBack;
      for (const int first : kFirst[side]) table::ShowTilePicture(c, first + 2 * k, back);
    }
    if (k > 0) c.platform.clock.WaitSeconds(0.01);
  }
  for (auto& row : c.table.KongRecords) row.fill(0);
  shell::NotifyHall(c, kHallWallBuilt);
  c.table.SingleDraws = 0;
  c.table.KongCount = 0;
  c.table.IndicatorLifted = model::kFalse;
}

void RollDice(Client& c, std::array<std::int16_t, 4> dice, int throws) {
  sound::PlayTableSound(c, sound::kDice);
  for (std::int16_t& d : dice) {
    if (d == 0) d = 1;
  }
  scene::Control& die0 = c.scene.At("Sai_Image", 0);
  scene::Control& die1 = c.scene.At("Sai_Image", 1);
  table::PlaceScaled(c, die0, 400, 344, 50, 56);
  table::PlaceScaled(c, die1, 560, 344, 50, 56);
  for (scene::Control* die : {&die0, &die1}) {
    c.scene.SetVisible(*die, true);
    c.scene.BringToFront(*die);
  }
  Tumble(c, dice[0], dice[1]);
  if (throws == 2) Tumble(c, dice[2], dice[3]);
  c.scene.SetVisible(die0, false);
  c.scene.SetVisible(die1, false);
}

void HandleHandStart(Client& c, net::CommandRecord& info) {
  // The previous hand's result has been seen: players may leave again, and the item frames held back during
  // the result go out now.
  c.link.deferPlayerLeft = false;
  net::SetKeepAlive(c, false);
  net::ReleaseHeldFrames(c);

  GameState& g = c.game;
  model::TableState& t = c.table;
  scene::Scene& s = c.scene;
  g.resultShown = false;
  g.RandomSeatMode = false;
  g.HandStarted = true;
  g.ItemsReinitPending = true;
  t.OwnTurnTimer = model::kFalse;
  if (c.items.Loaded()) items::ResetItemDisplay(c);
  shell::CloseExitDialog(c);
  c.shell.GameOverFlag = false;
  if (c.shell.WatchMode) {
    table::ResetTable(c);
    t.TableResetDone = model::kTrue;
  }
  if (t.HandOnRecords != model::kFalse) {
    // No reset emptied the last hand's records (the hand came without a start, or the result never came):
    // deal into empty hands all the same, or the tiles would pile up behind the last hand's run.
    table::ClearHandRecords(c, model::kSlotCount);
    table::ForgetLastDiscard(c);
  }
  t.HandOnRecords = model::kTrue;
  c.loop.blink.Arm();
  c.shell.InGame = true;
  g.HandStarted = true;
  for (int p = 0; p < 4; ++p) s.SetVisible(s.At("OK", p), false);
  g.HandInProgress = true;
  ++g.HandNumber;

  table::ResetTableLayout(c);
  BuildWall(c);

  for (int p = 0; p < 4; ++p) {
    model::PositionRecord& r = t.custom[static_cast<std::size_t>(p)];
    if (r.Seat != info.Seat) continue;
    r.isDealer = model::kTrue;
    table::PlaceDealerBadge(c, p);
    for (std::size_t i = 0; i < 4; ++i) t.Dice[i] = info.value[i];
    RollDice(c, t.Dice, 2);
    BreakWall(c, p, info.value[0] + info.value[1],
              info.value[0] + info.value[1] + info.value[2] + info.value[3]);
    break;
  }
  // A new hand starts without challenges: the prompts are counted again and nobody has challenged yet.
  c.actions.ChallengeStage = 0;
  g.ChallengeState.fill(0);
  g.KickFlag.fill(0);

  g.DiceDoubling = c.link.Msg[18];
  ShowBaseScore(c, info);
  if (g.WealthValue != 0) {
    g.keptWealthText = s.At("lbwealth").text;
    s.SetVisible(s.At("Imgwealth"), true);
    s.SetVisible(s.At("lbwealth"), true);
  } else {
    s.SetVisible(s.At("Imgwealth"), false);
    s.SetVisible(s.At("lbwealth"), false);
  }
  for (const char* name : {"ZhiNan", "Host", "Zhuang"}) {
    s.SetVisible(s.At(name), true);
    s.BringToFront(s.At(name));
  }
  for (auto& row : t.SeenTileCounts) row.fill(0);
  ResetClaimButtons(c);
  t.FirstTurnsLeft = t.custom[0].isDealer != model::kFalse ? 2 : 1;
}

void HandleWildTileReveal(Client& c, net::CommandRecord& info) {
  model::TableState& t = c.table;
  t.Dice[0] = info.value[0];
  t.Dice[1] = info.value[1];
  const int trimmed = 2 * (info.value[0] + info.value[1]);
  t.IndicatorSlot = model::WallSlot(t.ReplacementCursor - trimmed + 2);
  t.IndicatorSlotKnown = true;
  RollDice(c, t.Dice, 1);
  t.WildTile = info.value[2];
  t.IndicatorTile = info.value[3];
  model::ShowTurnedUpTile(c);
  ShowWildTilePanel(c);
  t.TailShiftCursor = model::WallSlot(t.IndicatorSlot + 135);

  // The tiles from the back end up to the indicator stand aside; the block crosses at most one corner.
  const int back = model::WallSlot(t.ReplacementCursor);
  const int sideBack = back / 34;
  const int sideIndicator = model::WallSlot(t.IndicatorSlot) / 34;
  if (sideBack == sideIndicator) {
    model::ShiftWallTiles(c, sideBack, trimmed, back + 1);
  } else {
    const int onBackSide = (back + 1) % 34 + 1;
    model::ShiftWallTiles(c, sideBack, onBackSide, back + 1);
    model::ShiftWallTiles(c, sideIndicator, trimmed - onBackSide, 34 * (sideIndicator + 1) - 1);
  }
}

void HandleDealTiles(Client& c, net::CommandRecord& info) {
  for (int i = 0; i < 3; ++i) {
    scene::Control& option = c.scene.At("operZ", i);
    c.scene.SetVisible(option, false);
    c.scene.SetEnabled(option, false);
  }
  c.table.DiscardClaimed = model::kFalse;
  const net::CommandFrame& msg = c.link.Msg;
  std::array<std::int16_t, 12> codes{};
  for (std::size_t k = 0; k < codes.size(); ++k) {
    codes[k] = static_cast<std::int16_t>(msg[16 + 2 * k] * 256 + msg[17 + 2 * k]);
  }
  // The frame holds twelve codes: a larger count deals the whole groups present and no more.
  const int groups = std::min(info.value[1] / 4, 3);
  const int own = OwnSeatNumber(c);
  for (int g = 0; g < groups; ++g) {
    std::array<std::int16_t, 4> group{};
    for (std::size_t k = 0; k < 4; ++k) {
      group[k] = codes[static_cast<std::size_t>(4 * g) + k];
      info.value[k] = group[k];
    }
    for (int j = 0; j < 4; ++j) {
      const std::uint8_t seat = model::PowerOfTwo(static_cast<std::uint8_t>((own + j) & 3));
      info.Seat = seat;
      if (c.sound.SoundOn) sound::PlayTableSound(c, sound::kDraw);
      if (c.shell.WatchMode) {
        table::WatchGiveTiles(c, seat, 4, group);
      } else {
        model::GiveTiles(c, seat, 4, group);
      }
    }
  }
  c.table.FirstDiscardMark.fill(model::kFalse);
}

}  // namespace qimbo::commands
