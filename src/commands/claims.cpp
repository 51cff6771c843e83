#include <string>

#include "commands/handlers.h"
#include "model/apply_claim.h"
#include "sound/sound.h"
#include "sound/voice.h"
#include "state/client.h"
#include "table/watch_claims.h"

namespace qimbo::commands {

namespace {

constexpr std::size_t kWinDescription = 16;  // bytes 16-19 of a spoken win announcement

// Tiles a claim shows face up for good: the two tiles of a chow or pung taken from the hand, the three of a
// kong made with a discard, the one added to a pung. A concealed kong stays hidden.
void CountSeenTiles(model::TableState& t, int kind, const model::ClaimTiles& tiles) {
  const auto see = [&](int value, int copies) {
    const int tile = value & 0xFF;
    if (!model::ValidTile(tile)) return;
    const auto code = static_cast<model::TileCode>(tile);
    t.SeenTileCounts[static_cast<std::size_t>(model::Rank(code) - 1)]
                    [static_cast<std::size_t>(model::SuitIndex(code))] += static_cast<std::int16_t>(copies);
  };
  switch (kind) {
    case model::kClaimChow:
    case model::kClaimPung:
      see(tiles[0], 1);
      see(tiles[1], 1);
      break;
    case model::kClaimKongWithDiscard:
      see(tiles[2], 3);
      break;
    case model::kClaimAddedKong:
      see(tiles[2], 1);
      break;
    default:
      break;
  }
}

// The voice line of a spoken win, chosen from the server's four description bytes: "10" or "09" by the
// first byte, followed by the code of the first matching pattern; a seat that declared 独暴 has its own
// lines when nothing bigger matches.
std::string WinLineCode(const net::CommandFrame& msg, bool blastDeclared) {
  const int b16 = msg[kWinDescription], b17 = msg[kWinDescription + 1];
  const int b18 = msg[kWinDescription + 2], b19 = msg[kWinDescription + 3];
  const auto lo = [](int x) { return x & 15; };
  const auto hi = [](int x) { return x / 16; };
  const bool paired = hi(b18) == 1 || hi(b18) == 2;
  const std::string prefix = lo(b16) == 1 || lo(b16) == 2 ? "10" : "09";
  if (lo(b19) == 2 && paired) return prefix + "12";
  if (lo(b19) == 2) return prefix + "11";
  if (lo(b17) == 1 && lo(b18) == 1 && paired) return prefix + "10";
  if (lo(b17) == 1 && lo(b18) == 1 && hi(b19) == 1) return prefix + "09";
  if (lo(b17) == 1 && lo(b18) == 1) return prefix + "08";
  if (lo(b18) == 1 && hi(b19) == 1) return prefix + "07";
  if (lo(b18) == 1 && paired) return prefix + "06";
  if (hi(b19) == 1) return prefix + "05";
  if (lo(b18) == 1) return prefix + "04";
  if (lo(b17) == 1 && paired) return prefix + "03";
  if (paired) return prefix + "02";
  if (blastDeclared && hi(b17) == 1) return "0002";
  if (blastDeclared) return "0001";
  if (hi(b17) == 1) return prefix + "01";
  return prefix;
}

void SpeakWin(Client& c, std::uint8_t seat) {
  const net::CommandFrame& msg = c.link.Msg;
  bool described = false;
  for (std::size_t i = 0; i < 4; ++i) described = described || msg[kWinDescription + i] != 0;
  if (!described || !c.sound.SoundOn) return;
  const int p = model::PositionOfSeat(c.table, seat);
  const bool blast = c.table.BlastDeclared[static_cast<std::size_t>(p)] != model::kFalse;
  // The announcement is heard over everything else: on the effects channel at full volume.
  sound::PlayEffect(c, sound::VoiceFile(c, p, WinLineCode(msg, blast)), false);
  sound::SetEffectVolume(c, 3000);
}

// A tile just laid in its pen blinks for a few periods on the last-discard sprite. A claim that lays tiles
// names another sprite there (a meld's tile, or the claimed discard itself), so the blink ends first: the
// blinking tile is left in sight and the meld's tile is never hidden by a blink meant for the pen.
void EndDiscardBlink(Client& c) {
  if (c.loop.blinkPeriodsLeft <= 0) return;
  c.loop.blinkPeriodsLeft = 0;
  const int sprite = c.table.LastDiscardSprite;
  if (sprite >= 0 && sprite < model::kSpriteCount) c.scene.SetVisible(c.scene.At("MJ_Image", sprite), true);
}

}  // namespace

// A seat's accepted claim, the answer to a pass, or the spoken announcement of a win.
//
// Frame layout (received):
// clang-format off
//   7 ClaimApplied  Seat = the claiming seat (exactly one seat bit, else the frame is ignored);
//                   value[0] the kind: 1 pass, 2 win announcement, 4 chow, 8 pung, 16 kong with the discard,
//                   32 concealed kong or opening set, 64 added kong, 128 win;
//                   value[1..3] three tiles (a chow or pung: the two from the hand, then the discard; a kong:
//                   its tile, value[3] the tile of an added kong); bytes 16-19 the win description (kind 2)
// clang-format on

void HandleClaimApplied(Client& c, net::CommandRecord& info) {
  const std::uint8_t seat = info.Seat & 0x0F;
  if (!model::ValidSeatBit(seat)) return;
  const int kind = info.value[0];
  const model::ClaimTiles tiles{info.value[1], info.value[2], info.value[3]};
  if (c.shell.WatchMode) {
    if (model::DrawnClaim(kind)) EndDiscardBlink(c);
    table::WatchClaim(c, kind, seat, tiles);
    return;
  }
  if (kind == model::kClaimWinAnnouncement) {
    SpeakWin(c, seat);
    return;
  }
  model::TableState& t = c.table;
  if (!model::ClaimFits(t, kind, model::PositionOfSeat(t, seat), tiles)) return;
  CountSeenTiles(t, kind, tiles);
  if (model::DrawnClaim(kind)) EndDiscardBlink(c);
  model::ApplyClaim(c, kind, seat, tiles);
}

}  // namespace qimbo::commands
