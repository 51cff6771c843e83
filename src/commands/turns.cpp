#include <string>

#include "commands/handlers.h"
#include "model/discard_draw.h"
#include "model/hand_order.h"
#include "sound/sound.h"
#include "sound/voice.h"
#include "state/client.h"
#include "table/geometry.h"
#include "table/layout.h"
#include "table/seat_bubble.h"
#include "table/sprites.h"
#include "table/watch_drawing.h"

namespace qimbo::commands {

// Turns: whose turn it is, draws and discards.
//
// Frame layouts (received):
// clang-format off
//   6 TurnPrompt     Seat = whose turn; value[0] the offered actions (0x01 pass, 0x04 chow, 0x08 pung,
//                    0x10/0x20/0x40 kongs, 0x80 win); value[2] 1 = 上台 offered; value[3] 1 = 独暴 offered;
//                    byte 100 the seconds to act; bytes 16-30 the ready-hand discards (count first)
//   5 TileDrawn      Seat = the drawing seat; value[3] the tile (the own seat's only)
//   2 TileDiscarded  Seat = the discarding seat; value[3] the tile; value[1] 0 plain, 1 上台, 2 独暴;
//                    value[0] 3 a 铲 discard
// clang-format on

namespace {

constexpr int kPassButton = 4, kChowButton = 0, kPungButton = 1, kKongButton = 2, kWinButton = 3;
constexpr int kStageButton = 5, kBlastButton = 6;
constexpr std::int16_t kOffered = 2;
constexpr int kMaxStagePictures = 7;

// Which claim button a bit of the offer lights, and its offered picture.
struct Offer {
  int bit, button, picture;
};
constexpr Offer kOffers[] = {
    {0x01, kPassButton, 13}, {0x04, kChowButton, 1}, {0x08, kPungButton, 4}, {0x10, kKongButton, 7},
    {0x20, kKongButton, 7},  {0x40, kKongButton, 7}, {0x80, kWinButton, 10},
};

void ShowInFront(Client& c, scene::Control& control) {
  c.scene.SetVisible(control, true);
  c.scene.BringToFront(control);
}

void ArmButton(Client& c, int button, int picture) {
  scene::Control& b = c.scene.At("Operation", button);
  c.scene.SetEnabled(b, true);
  if (picture >= 0) table::LoadGifPicture(c, picture, b);
  c.table.ActionArmed[static_cast<std::size_t>(button)] = kOffered;
}

bool Armed(const Client& c, int button) {
  return c.table.ActionArmed[static_cast<std::size_t>(button)] == kOffered;
}

// The countdown clock stands by the seat whose turn it is.
void PlaceClockAtSeat(Client& c, int p) {
  scene::Scene& s = c.scene;
  scene::Control& clock = s.At("Time_Img");
  // The seat clocks measure from the badge's place as the full table lays it out, at both scales: on the
  // small table the background's lower place would put the left seat's clock under its speech bubble and the
  // top seat's over the top wall.
  const table::ScreenRect host = table::DealerBadgeDesignHome(c);
  switch (p) {
    case 1:
      // Under the badge's place; on the small table the compass stands there, so the clock takes the badge's
      // place itself, which the badge has left for the dealer's panel or the background's plaque.
      s.Move(clock, host.x, c.shell.ScaleX < 1.0 ? host.y : host.y + host.h + table::SY(c, 20));
      break;
    case 2:
      // Left of the top avatar, between the left seat's panel and the declaration bubble by the avatar.
      s.Move(clock, s.At("Tou", 2).x - table::SX(c, 25), host.y - table::SY(c, 40));
      break;
    case 3: {
      // Left of the wild-tile panel, level with its foot: under the panel stand the drawn-hand banner
      // (本桌黄庄不黄杠 stays up for the hand) and the right seat's declaration bubble.
      const scene::Control& panel = s.At("HunFrame");
      s.Move(clock, panel.x - clock.w - table::SX(c, 4), panel.y + panel.h - clock.h);
      break;
    }
    default:
      break;
  }
}

void OwnTurn(Client& c, const net::CommandRecord& info) {
  model::TableState& t = c.table;
  const net::CommandFrame& msg = c.link.Msg;
  const int flags = info.value[0];
  t.ResponseSent = model::kFalse;
  t.ClaimUiState = 0;
  t.ActionArmed.fill(0);
  for (const Offer& offer : kOffers) {
    if ((flags & offer.bit) == 0) continue;
    ArmButton(c, offer.button, c.pictures.ClaimButtonPictures[static_cast<std::size_t>(offer.picture)]);
    if (offer.button == kKongButton) t.OfferedKongKinds = static_cast<std::int16_t>(flags);
  }
  for (int i = 0; i < 5; ++i) ShowInFront(c, c.scene.At("Operation", i));
  const int count = t.custom[0].handCount;
  if (((count - 2) % 3 + 3) % 3 == 0) t.OwnMayDiscard = model::kTrue;
  t.BlastPending = model::kFalse;
  if (info.value[3] == 1) {
    ArmButton(c, kBlastButton, -1);
    ShowInFront(c, c.scene.At("Operation", kBlastButton));
    for (std::size_t i = 0; i < t.BlastTiles.size(); ++i) t.BlastTiles[i] = msg[16 + i];
    // The count may name at most the fourteen tiles the list holds.
    if (t.BlastTiles[0] > t.BlastTiles.size() - 1)
      t.BlastTiles[0] = static_cast<std::uint8_t>(t.BlastTiles.size() - 1);
  }
  if (info.value[2] == 1) {
    ArmButton(c, kStageButton, -1);
    ShowInFront(c, c.scene.At("Operation", kStageButton));
  }
  if (t.HandLocked != model::kFalse) {
    // After 上台 the drawn tile goes at once unless there is something to decide.
    const bool decision = Armed(c, kWinButton) || Armed(c, kKongButton) || Armed(c, kStageButton);
    t.Countdown = decision ? (c.shell.RobotMode ? 0 : t.CountdownReset) : 0;
  } else if (c.shell.bossFlag) {
    t.Countdown = 1;
  } else if (c.shell.RobotMode) {
    t.Countdown =
        t.CountdownReset;  // the robot acts at the next second instead of sitting out the server's time
  } else {
    t.Countdown = msg[100] < 2 ? 8 : msg[100];
  }
  t.OwnTurnTimer = model::kTrue;
  table::PlaceOwnClock(c);
}

void PlaceStageTile(Client& c, int p, int tile) {
  model::TableState& t = c.table;
  GameState& g = c.game;
  const int k = t.StageCount;
  scene::Control& image = c.scene.At("img_ShangTai", k);
  c.scene.SetVisible(image, false);
  const int picture = table::TilePictureIndex(p, tile);
  table::LoadGifPicture(
      c,
      c.pictures
          .TilePictures[static_cast<std::size_t>(picture >= 0 ? picture : 36 * p + table::kStandingBack)],
      image);
  c.scene.SetVisible(image, true);
  const auto pi = static_cast<std::size_t>(p);
  const int n = g.StageRowCount[pi];
  if (p == 0) {
    t.TileWidths[0] = table::RoundX(c, 36);
    t.TileHeights[0] = table::RoundY(c, 50);
  }
  const double w = t.TileWidths[pi];
  const double h = t.TileHeights[pi];
  const double sideTop = (table::TableHeightPx(c) - h) / 2 - (h - table::SY(c, 17)) * n;
  double left = 0, top = 0;
  switch (p) {
    case 0:
      left = (table::TableWidthPx(c) - w) / 2 + w * n;
      top = t.custom[0].handY - h + table::SY(c, 18);
      break;
    case 1:
      left = t.custom[1].handX - w + table::SX(c, 40) + 5 * n;
      top = sideTop;
      break;
    case 2:
      c.scene.SendToBack(image);
      left = (table::TableWidthPx(c) - w) / 2 + w * n;
      top = t.custom[2].handY + w + table::SY(c, 20);
      break;
    default:
      left = t.custom[3].handX - w - table::SX(c, 5 * n + 60);
      top = sideTop;
      break;
  }
  c.scene.Move(image, left, top, w, h);
  g.StageImages[static_cast<std::size_t>(n)][pi] = static_cast<std::int16_t>(k);
  ++g.StageRowCount[pi];
  ++t.StageCount;
  if (p == 0) {
    t.HandLocked = model::kTrue;
    t.TileWidths[0] = table::RoundX(c, 48);
    t.TileHeights[0] = table::RoundY(c, 78);
    model::SortHand(c, 0, t.custom[0].handCount - 1);
  } else if (p == 1 || p == 3) {
    // The side rows climb: the newest tile lies under the older ones.
    for (int row = n; row >= 0; --row) {
      c.scene.BringToFront(c.scene.At("img_ShangTai", g.StageImages[static_cast<std::size_t>(row)][pi]));
    }
  }
}

// The rule set's declarations made by discarding: a tile laid on the seat's stage row (上台), or the
// lone-blast ready hand (独暴), with a bubble, a word and a voice.
void Declaration(Client& c, int p, int kind, int tile) {
  model::TableState& t = c.table;
  GameState& g = c.game;
  scene::Control& word = table::ShowSeatBubble(c, p, table::TopBubble::AtAvatarCorner);
  const bool room = t.StageCount < kMaxStagePictures;
  if (kind == 1) {
    const int before = g.StageRowCount[static_cast<std::size_t>(p)];
    sound::PlayVoiceLine(c, p, before == 0 ? std::string("01") : "01" + std::to_string(before + 1));
    if (room) {
      table::LoadGifPicture(c, 506, word);
      PlaceStageTile(c, p, tile);
    }
  } else {
    t.BlastDeclared[static_cast<std::size_t>(p)] = model::kTrue;
    table::LoadGifPicture(c, 507, word);
    sound::PlayVoiceLine(c, p, "00");
    if (room) PlaceStageTile(c, p, tile);
    if (p == 0) t.HandLocked = model::kTrue;
  }
  table::MarkBubbleShown(c, p);
}

}  // namespace

void HandleTurnPrompt(Client& c, net::CommandRecord& info) {
  model::TableState& t = c.table;
  const std::uint8_t seat = info.Seat & 0x0F;
  if (seat != model::OwnSeatBit(t)) {
    const int p = model::PositionOfSeat(t, seat);
    info.Seat = static_cast<std::uint8_t>(p);
    t.Countdown = c.shell.bossFlag ? 1 : c.link.Msg[100];
    t.OwnTurnTimer = model::kFalse;
    PlaceClockAtSeat(c, p);
  } else {
    OwnTurn(c, info);
  }
  scene::Scene& s = c.scene;
  scene::Control& clock = s.At("Time_Img");
  scene::Control& number = s.At("Number");
  table::PlaceClockNumber(c);
  s.SetText(number, std::to_string(t.Countdown));
  s.SetColor(number, scene::kGreen);
  ShowInFront(c, clock);
  ShowInFront(c, number);
  c.loop.turnCountdown.Arm();
}

void HandleTileDrawn(Client& c, net::CommandRecord& info) {
  model::TableState& t = c.table;
  const std::uint8_t seat = info.Seat & 0x0F;
  if (c.shell.WatchMode) {
    table::WatchGiveTiles(c, seat, 1, info.value);
    return;
  }
  if (t.OpeningKongPhase == 1 && seat == model::OwnSeatBit(t) && t.FirstTurnsLeft != 0) {
    // Tiles drawn while an opening set may still be declared; the list holds at most fifteen.
    std::uint8_t& count = t.OpeningDraws[0];
    if (count + 1u < t.OpeningDraws.size()) {
      ++count;
      t.OpeningDraws[count] = static_cast<std::uint8_t>(info.value[3] & 0xFF);
    }
  }
  model::GiveTiles(c, seat, 1, info.value);
}

void HandleTileDiscarded(Client& c, net::CommandRecord& info) {
  model::TableState& t = c.table;
  sound::PlayTableSound(c, sound::kDiscard);
  info.Seat &= 0x0F;
  const int tile = info.value[3] & 0xFF;
  if (c.shell.WatchMode) {
    table::WatchDiscard(c, info.Seat, tile, t.LastDiscardSprite);
    return;
  }
  if (info.value[0] == 3) {
    t.FirstDiscardMark.fill(model::kTrue);
    c.link.Msg[9] = 0;
  }
  model::ApplyDiscard(c, info.Seat, tile);
  const int p = model::PositionOfSeat(t, info.Seat);
  if (info.value[1] == 1 || info.value[1] == 2) Declaration(c, p, info.value[1], tile);
  if (model::ValidTile(tile)) {
    const auto code = static_cast<model::TileCode>(tile);
    ++t.SeenTileCounts[static_cast<std::size_t>(model::Rank(code) - 1)]
                      [static_cast<std::size_t>(model::SuitIndex(code))];
  }
}

}  // namespace qimbo::commands
