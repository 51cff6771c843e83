#include "actions/auto_play.h"

#include "model/table_state.h"
#include "net/transport.h"
#include "shell/client.h"
#include "table/geometry.h"
#include "table/sprites.h"

namespace qimbo::actions {

namespace {

constexpr std::int16_t kPass = 1;
constexpr int kDiscardCommand = 2;
constexpr int kClaimCommand = 7;

// The offer is over: the claim buttons go back to their plain look, and the kong and chow choices close.
void CloseOffers(Client& c) {
  scene::Scene& s = c.scene;
  for (int i = 0; i < 7; ++i) {
    scene::Control& b = s.At("Operation", i);
    s.SetVisible(b, false);
    s.SetEnabled(b, false);
    if (i < 5) table::LoadGifPicture(c, c.pictures.ClaimButtonPictures[static_cast<std::size_t>(3 * i)], b);
  }
  for (int i = 0; i < 5; ++i) s.SetVisible(s.At("Gang", i), false);
  for (int i = 0; i < 6; ++i) s.SetVisible(s.At("Chi", i), false);
}

// The newest tile of the hand goes out and waits face up in the middle of the table, where the server's echo
// and the next seat's draw find it, exactly like a clicked discard.
void DiscardNewestTile(Client& c) {
  model::TableState& t = c.table;
  model::PositionRecord& own = t.custom[0];
  const int last = own.handStart + own.handCount - 1;
  if (own.handCount < 1 || !model::ValidSlot(last)) return;
  const model::TileSlot& slot = own.slots[static_cast<std::size_t>(last)];
  t.OwnMayDiscard = model::kFalse;

  net::CommandRecord discard;
  discard.command = kDiscardCommand;
  discard.Seat = model::OwnSeatBit(t);
  discard.value[3] = static_cast<std::int16_t>((slot.tile & 0x0FFF) | 0x4000);
  net::QueueCommand(c, discard);

  if (model::ValidSprite(slot.sprite)) {
    t.LastDiscardSprite = slot.sprite;
    t.LastDiscarderPosition = 0;
    table::ShowTileFace(c, slot.sprite, 0, slot.tile & 0xFF);
    scene::Control& sprite = table::Sprite(c, slot.sprite);
    const double w = table::RoundX(c, table::kDiscardSizes[0].w);
    const double h = table::RoundY(c, table::kDiscardSizes[0].h);
    c.scene.Move(sprite, (table::TableWidthPx(c) - w) / 2, (table::TableHeightPx(c) - h) / 2, w, h);
    c.scene.SendToBack(sprite);
  }
  --own.handCount;
  if (t.FirstTurnsLeft > 0 && --t.FirstTurnsLeft == 1) t.OpeningKongPhase = 0;
}

}  // namespace

void AutoPlay(Client& c) {
  model::TableState& t = c.table;
  CloseOffers(c);
  if (t.ResponseSent == model::kFalse) {
    net::CommandRecord pass;
    pass.command = kClaimCommand;
    pass.Seat = model::OwnSeatBit(t);
    pass.value[0] = kPass;
    net::QueueCommand(c, pass);
    t.ResponseSent = model::kTrue;
  }
  if ((t.custom[0].handCount + 1) % 3 == 0) DiscardNewestTile(c);
  t.BlastPending = model::kFalse;
  t.BlastTiles.fill(0);
}

// The robot's own choices arrive with the claim buttons; until then a time-out in robot mode only hides the
// countdown.
void RobotPlay(Client&) {}

}  // namespace qimbo::actions
