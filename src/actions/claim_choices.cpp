#include "actions/claim_choices.h"

#include <algorithm>
#include <array>
#include <string>

#include "actions/claim_buttons.h"
#include "model/hand_order.h"
#include "sound/voice.h"
#include "state/client.h"
#include "state/table_state.h"
#include "table/geometry.h"
#include "table/layout.h"
#include "table/sprites.h"

namespace qimbo::actions {

namespace {

constexpr int kChowPictures = 6;
constexpr int kKongPictures = 5;
constexpr int kFourWindsPicture = 445;
constexpr int kThreeDragonsPicture = 446;
constexpr double kChoiceScale = 0.8;  // a choice picture is four fifths of a hand tile

// Kinds of a kong choice, as FirstKongKind keeps the first one.
constexpr std::uint8_t kAddedKongKind = 2;
constexpr std::uint8_t kKongWithDiscardKind = 3;
constexpr std::uint8_t kConcealedKind = 4;

constexpr int kTimeUp = 3;  // ClaimUiState once the countdown has run out

int OwnTile(const Client& c, int slot) {
  return model::ValidSlot(slot) ? c.table.custom[0].slots[static_cast<std::size_t>(slot)].tile & 0xFF : 0;
}

// A choice picture: the own-hand face of a tile (or a set picture), four fifths of a hand tile, in front.
void ShowChoice(Client& c, scene::Control& picture, int id, double left, double top) {
  table::LoadGifPicture(c, id, picture);
  const double w = kChoiceScale * table::SX(c, table::kHandSizes[0].w);
  const double h = kChoiceScale * table::SY(c, table::kHandSizes[0].h);
  c.scene.Move(picture, left, top, w, h);
  c.scene.SetVisible(picture, true);
  c.scene.BringToFront(picture);
  c.scene.SetEnabled(picture, true);
}

int HandFacePicture(const Client& c, int tile) {
  const int k = table::TilePictureIndex(table::kOwnHandSet, tile);
  return k >= 0 ? c.pictures.TilePictures[static_cast<std::size_t>(k)] : -1;
}

// The kong choices as they are found: a slot per choice and the kind of the first.
class KongList {
 public:
  explicit KongList(Client& c) : c_(c) { c_.table.FirstKongKind = 0; }

  int Count() const { return count_; }
  bool Full() const { return count_ >= kKongPictures; }

  // A choice starting at `slot`, shown with the picture `picture` (-1: the slot's own tile).
  int Add(int slot, std::uint8_t kind, int picture = -1) {
    model::TableState& t = c_.table;
    if (Full()) return -1;
    if (count_ == 0) t.FirstKongKind = kind;
    t.KongChoices[static_cast<std::size_t>(count_)] = static_cast<std::int16_t>(slot);
    table::LoadGifPicture(c_, picture >= 0 ? picture : HandFacePicture(c_, OwnTile(c_, slot)),
                          c_.scene.At("Gang", count_));
    return count_++;
  }

 private:
  Client& c_;
  int count_ = 0;
};

// Added kongs: a concealed tile equal to one of the own exposed pungs.
void FindAddedKongs(Client& c, KongList& list) {
  const model::PositionRecord& own = c.table.custom[0];
  const int end = own.handStart + own.handCount;
  for (int e = 1; e <= own.meldEnd - 5 && model::ValidSlot(e) && !list.Full(); e += 3) {
    if (own.slots[static_cast<std::size_t>(e)].state != model::kSlotPung) continue;
    for (int i = own.handStart; i < end && model::ValidSlot(i); ++i) {
      if (OwnTile(c, i) == OwnTile(c, e)) {
        list.Add(i, kAddedKongKind);
        break;
      }
    }
  }
}

// The kong of the discard: three copies of it in the hand; the first three found.
void FindKongWithDiscard(Client& c, KongList& list) {
  const model::PositionRecord& own = c.table.custom[0];
  const int discard = c.table.LastDiscardTile & 0xFF;
  for (int i = own.handStart; i <= own.handStart + own.handCount - 3 && model::ValidSlot(i + 2); ++i) {
    if (OwnTile(c, i) == discard && OwnTile(c, i + 2) == discard) {
      list.Add(i, kKongWithDiscardKind);
      return;
    }
  }
}

// Concealed quadruples, in slot order. Four wild tiles or four copies of the indicator are no kong here.
void FindConcealedKongs(Client& c, KongList& list) {
  const model::TableState& t = c.table;
  const model::PositionRecord& own = t.custom[0];
  for (int i = own.handStart; i <= own.handStart + own.handCount - 4 && model::ValidSlot(i + 3); ++i) {
    const int tile = OwnTile(c, i);
    if (tile != OwnTile(c, i + 3) || tile == (t.WildTile & 0xFF) || tile == t.IndicatorTile) continue;
    list.Add(i, kConcealedKind);
  }
}

// The opening sets: the four winds, the three dragons, from tiles held since the deal. Tiles drawn in the
// opening phase (replacements after a first set) may not form a set.
void FindOpeningSets(Client& c, KongList& list) {
  model::TableState& t = c.table;
  const model::PositionRecord& own = t.custom[0];
  std::array<int, 16> drawn{};
  const int draws = std::min<int>(t.OpeningDraws[0], static_cast<int>(t.OpeningDraws.size()) - 1);
  for (int k = 1; k <= draws; ++k)
    drawn[static_cast<std::size_t>(k)] = t.OpeningDraws[static_cast<std::size_t>(k)];
  std::array<bool, 16> skipped{};
  std::array<int, 4> winds{-1, -1, -1, -1};
  std::array<int, 3> dragons{-1, -1, -1};
  for (int i = own.handStart; i < own.handStart + own.handCount && model::ValidSlot(i); ++i) {
    const int tile = OwnTile(c, i);
    bool skip = false;
    for (int k = 1; k <= draws && !skip; ++k) {
      if (!skipped[static_cast<std::size_t>(k)] && drawn[static_cast<std::size_t>(k)] == tile) {
        skipped[static_cast<std::size_t>(k)] = true;
        skip = true;
      }
    }
    if (skip) continue;
    if (tile >= 0x11 && tile <= 0x14 && winds[static_cast<std::size_t>(tile - 0x11)] < 0) {
      winds[static_cast<std::size_t>(tile - 0x11)] = i;
    } else if (tile >= 0x15 && tile <= 0x17 && dragons[static_cast<std::size_t>(tile - 0x15)] < 0) {
      dragons[static_cast<std::size_t>(tile - 0x15)] = i;
    }
  }
  const auto all = [](const auto& slots) {
    for (int s : slots) {
      if (s < 0) return false;
    }
    return true;
  };
  if (all(winds)) {
    for (std::size_t k = 0; k < winds.size(); ++k) t.WindSetSlots[k] = static_cast<std::int16_t>(winds[k]);
    const int j = list.Add(winds[0], kConcealedKind, kFourWindsPicture);
    if (j >= 0) t.WindSetChoice = static_cast<std::int16_t>(j);
  }
  if (all(dragons)) {
    for (std::size_t k = 0; k < dragons.size(); ++k)
      t.DragonSetSlots[k] = static_cast<std::int16_t>(dragons[k]);
    const int j = list.Add(dragons[0], kConcealedKind, kThreeDragonsPicture);
    if (j >= 0) t.DragonSetChoice = static_cast<std::int16_t>(j);
  }
}

// The first (or only) choice claimed by its kind; answers whether it went out.
bool ClaimFirstKong(Client& c) {
  const model::TableState& t = c.table;
  const int slot = t.KongChoices[0];
  if (t.WindSetChoice == 0 || t.DragonSetChoice == 0) return SendOpeningSet(c, 0);
  switch (t.FirstKongKind) {
    case kAddedKongKind:
      return SendAddedKong(c, slot);
    case kKongWithDiscardKind:
      return SendKongWithDiscard(c, slot);
    case kConcealedKind:
      return SendConcealedKong(c, slot);
    default:
      return false;
  }
}

}  // namespace

void HalveCountdown(Client& c) {
  model::TableState& t = c.table;
  t.Countdown = static_cast<std::int16_t>(t.CountdownReset / 2);
  c.loop.turnCountdown.Arm();
  scene::Control& number = c.scene.At("Number");
  c.scene.SetText(number, std::to_string(t.Countdown));
  c.scene.SetColor(number, scene::kGreen);
  table::ShowClockInFront(c);
}

void FindChowChoices(Client& c, int tile) {
  model::TableState& t = c.table;
  const model::PositionRecord& own = t.custom[0];
  model::SortHand(c, 0, own.handCount);
  const int suit = (tile >> 4) & 0xF;
  const int rank = tile & 0xF;
  const int end = own.handStart + own.handCount;
  if (rank < 1 || rank > 9) return;

  // The run of the claimed suit: from its first tile up to the first tile of another suit.
  int s0 = -1;
  for (int i = own.handStart; i < end && model::ValidSlot(i); ++i) {
    if (((OwnTile(c, i) >> 4) & 0xF) == suit) {
      s0 = i;
      break;
    }
  }
  if (s0 < 0) return;
  int s1 = s0;
  while (s1 + 1 < end && model::ValidSlot(s1 + 1) && ((OwnTile(c, s1 + 1) >> 4) & 0xF) == suit) ++s1;
  if (s1 - s0 < 1) return;

  std::array<int, 12> count{};  // by rank 1-9, with room either side for the lookups below
  for (int i = s0; i <= s1; ++i) {
    const int r = OwnTile(c, i) & 0xF;
    if (r >= 1 && r <= 9) ++count[static_cast<std::size_t>(r)];
  }
  // A rank's slot is the last tile of that rank in the run, read as if the run were in rank order.
  std::array<int, 12> slotOf{};
  int upTo = 0;
  for (int r = 1; r <= 9; ++r) {
    upTo += count[static_cast<std::size_t>(r)];
    slotOf[static_cast<std::size_t>(r)] = s0 + upTo - 1;
  }
  const auto present = [&](int r) { return r >= 1 && r <= 9 && count[static_cast<std::size_t>(r)] > 0; };

  int choices = 0;
  const auto add = [&](int low, int high) {
    if (!present(low) || !present(high)) return;
    t.ChowChoices[static_cast<std::size_t>(2 * choices)] =
        static_cast<std::int16_t>(slotOf[static_cast<std::size_t>(low)]);
    t.ChowChoices[static_cast<std::size_t>(2 * choices + 1)] =
        static_cast<std::int16_t>(slotOf[static_cast<std::size_t>(high)]);
    ++choices;
  };
  if (rank >= 3) add(rank - 2, rank - 1);
  if (rank >= 2 && rank <= 8) add(rank - 1, rank + 1);
  if (rank <= 7) add(rank + 1, rank + 2);

  scene::Scene& s = c.scene;
  if (choices == 1) {
    s.SetVisible(s.At("Operation", kChowButton), false);
    SendChow(c, t.ChowChoices[0], t.ChowChoices[1]);
    return;
  }
  for (int i = 1; i < kClaimButtonCount; ++i) {
    scene::Control& b = s.At("Operation", i);
    s.SetVisible(b, false);
    s.SetEnabled(b, false);
  }
  const scene::Control& chowButton = s.At("Operation", kChowButton);
  const scene::Control& pungButton = s.At("Operation", kPungButton);
  for (int e = 0; e < 2 * choices && e < kChowPictures; ++e) {
    scene::Control& picture = s.At("Chi", e);
    const double w = kChoiceScale * table::SX(c, table::kHandSizes[0].w);
    const double h = kChoiceScale * table::SY(c, table::kHandSizes[0].h);
    ShowChoice(c, picture, HandFacePicture(c, OwnTile(c, t.ChowChoices[static_cast<std::size_t>(e)])),
               pungButton.x + w * (e % 2), chowButton.y - kChoiceScale * h * (e / 2));
  }
  HalveCountdown(c);
}

bool FindKongChoices(Client& c) {
  model::TableState& t = c.table;
  const int kinds = t.OfferedKongKinds;
  t.WindSetChoice = -1;
  t.DragonSetChoice = -1;
  KongList list(c);
  if (kinds & kClaimAddedKong) FindAddedKongs(c, list);
  if (kinds & kClaimKongWithDiscard) FindKongWithDiscard(c, list);
  if (kinds & kClaimConcealedKong) {
    FindConcealedKongs(c, list);
    if (t.FirstTurnsLeft != 0) FindOpeningSets(c, list);
  }
  const int found = list.Count();
  bool claimed = false;

  scene::Scene& s = c.scene;
  if (t.ClaimUiState == kTimeUp) {
    if (found > 0) claimed = ClaimFirstKong(c);
  } else if (found == 1) {
    if (c.sound.SoundOn) sound::PlayVoiceLine(c, 0, "03");
    s.SetVisible(s.At("Operation", kKongButton), false);
    // One choice is one claim, of the kind the choice was found as, whatever other kinds were offered.
    claimed = ClaimFirstKong(c);
  } else {
    for (int i : {kChowButton, kPungButton, kWinButton, kPassButton})
      s.SetVisible(s.At("Operation", i), false);
    const scene::Control& chowButton = s.At("Operation", kChowButton);
    const scene::Control& winButton = s.At("Operation", kWinButton);
    for (int i = 0; i < found; ++i) {
      const double h = kChoiceScale * table::SY(c, table::kHandSizes[0].h);
      scene::Control& picture = s.At("Gang", i);
      ShowChoice(c, picture, picture.picture, winButton.x, chowButton.y - kChoiceScale * h * i);
    }
    HalveCountdown(c);
  }
  return claimed;
}

}  // namespace qimbo::actions
