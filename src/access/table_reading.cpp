/*
 * Puts the table into words for a screen reader, reading the client's scene and state without
 * changing them. ReadTable builds the full list: each part finds its controls, words them from the
 * table state or the pictures shown, and lets ItemOf copy the control's place, so that an item
 * lies where its picture is drawn. Watch gathers only numbers and flags, so two moments can be
 * compared cheaply before any text is built. Tiles are worded through TileWords, and claim offers
 * are judged by ClaimButtonTakesKey throughout, which keeps the notice, the items and the moment
 * in agreement.
 */
#include "access/table_reading.h"

#include <array>
#include <cstdint>

#include "actions/claim_buttons.h"
#include "actions/key_play.h"
#include "actions/tile_select.h"
#include "model/tiles.h"
#include "state/client.h"
#include "state/table_state.h"
#include "table/player_panels.h"

namespace qimbo::access {

namespace {

// Indexed by the Operation control's number, in step with actions::kClaimKeys; a changed order
// here would pair words with the wrong keys.
constexpr const char* kClaimWords[actions::kClaimButtonCount] = {"吃", "碰",   "杠",  "胡",
                                                                 "过", "上台", "独暴"};
// The main buttons AnNiu(0..8); the start button's word follows its picture.
constexpr const char* kMainWords[9] = {"发送", "聊天", "开始", "设置", "隐藏",
                                       "战绩", "历史", "规则", "退出"};
constexpr const char* kSeatWords[model::kPositionCount] = {"你", "上家", "对家", "下家"};
constexpr int kStartButton = 2;
constexpr int kContinuePictures = 6;  // ButtonPictures entries 6 and 7: the continue button, plain and lit
constexpr int kChowPictures = 6;
constexpr int kKongPictures = 5;

// Null both for a control the scene lacks and for a hidden one, so callers need a single test.
const scene::Control* ShownControl(const Client& c, const char* name, int index) {
  const scene::Control* control = c.scene.Find(name, index);
  return control != nullptr && control->visible ? control : nullptr;
}

// Leaves selected false; the callers that know the keys' pick set it afterwards.
Item ItemOf(Role role, const scene::Control& control, std::string name, std::string description) {
  Item item;
  item.role = role;
  item.control = control.name;
  item.index = control.index;
  item.name = std::move(name);
  item.description = std::move(description);
  item.x = control.x;
  item.y = control.y;
  item.w = control.w;
  item.h = control.h;
  item.enabled = control.enabled;
  return item;
}

// Only the low byte of WildTile is compared. The validity test comes first so that a code that is
// no tile cannot count as wild by equalling that byte.
bool IsWild(const Client& c, int tile) {
  return model::ValidTile(tile) && tile == (c.table.WildTile & 0xFF);
}

// The tile a sprite shows face up, read back from its picture; 0 for a back or no tile picture.
int TileShownBy(const Client& c, int sprite) {
  if (!model::ValidSprite(sprite)) return 0;
  const scene::Control* control = c.scene.Find("MJ_Image", sprite);
  if (control == nullptr || control->picture < 0) return 0;
  static constexpr int kSuitNibbles[4] = {1, 2, 4, 8};
  const auto& pictures = c.pictures.TilePictures;
  // The table holds sets of 36 pictures, nine for each suit nibble, so the set does not matter,
  // only the place within it. Entry 40 gives 4, which is honours rank 5, code 0x15; entry 63 gives
  // 27, which is dots rank 1, code 0x81. Honours have only seven ranks, so a match on their last
  // two places is no valid tile and the search goes on.
  for (std::size_t k = 0; k < pictures.size(); ++k) {
    if (pictures[k] != control->picture) continue;
    const int within = static_cast<int>(k % 36);
    const int tile = (kSuitNibbles[within / 9] << 4) | (within % 9 + 1);
    if (model::ValidTile(tile)) return tile;
  }
  return 0;
}

// Tiles as words, one blank between them, each wild one marked.
std::string TilesInWords(const Client& c, const std::vector<int>& tiles) {
  std::string out;
  for (int tile : tiles) {
    const std::string words = TileWords(tile);
    if (words.empty()) continue;
    if (!out.empty()) out += ' ';
    out += words;
    if (IsWild(c, tile)) out += "（混）";
  }
  return out;
}

// A seat's melds, group by group: "碰 三万，杠 九筒"; a concealed kong shows no face to the other seats.
std::string MeldsInWords(const Client& c, int p) {
  const model::PositionRecord& r = c.table.custom[static_cast<std::size_t>(p)];
  std::string out;
  const int first = p == 0 ? 1 : 2;
  // Melds fill three slots each below handStart, and a group counts only when its third slot lies
  // below it too. For the own seat with handStart 7 the groups start at slots 1 and 4.
  for (int s = first; s + 2 < r.handStart && s + 2 < model::kSlotCount; s += 3) {
    const model::TileSlot& slot = r.slots[static_cast<std::size_t>(s)];
    const char* kind = nullptr;
    switch (slot.state) {
      case model::kSlotChow:
        kind = "吃";
        break;
      case model::kSlotPung:
        kind = "碰";
        break;
      case model::kSlotKongFromDiscard:
      case model::kSlotAddedKong:
        kind = "杠";
        break;
      case model::kSlotConcealedKong:
        kind = "暗杠";
        break;
      default:
        // Continues the slot loop, not the switch: a group whose first slot has no meld state is
        // passed over.
        continue;
    }
    std::vector<int> tiles;
    for (int k = 0; k < 3; ++k) {
      const int tile = model::TileOf(r.slots[static_cast<std::size_t>(s + k)].tile);
      // A chow names its three tiles; the other melds repeat one tile, so the first is enough.
      if (slot.state == model::kSlotChow || k == 0) tiles.push_back(tile);
    }
    const std::string faces = TilesInWords(c, tiles);
    if (!out.empty()) out += "，";
    out += kind;
    // When no face can be read, the kind stands alone.
    if (!faces.empty()) out += ' ' + faces;
  }
  return out;
}

// One item for each own tile whose sprite is shown. The spoken place counts from the start of the
// hand, so a tile that is skipped leaves a gap in the numbers and the total remains handCount.
void AddHand(const Client& c, std::vector<Item>& items) {
  const model::PositionRecord& own = c.table.custom[0];
  // While Tab's button is highlighted, Enter presses it: the button is the pick then, not the tile.
  const int selected = actions::SelectedMainButton(c) < 0 ? actions::SelectedTile(c) : -1;
  const int count = own.handCount;
  for (int i = 0; i < count; ++i) {
    const int slot = own.handStart + i;
    // Slots run upwards from handStart, so the first one past the valid range ends the hand.
    if (!model::ValidSlot(slot)) break;
    const model::TileSlot& t = own.slots[static_cast<std::size_t>(slot)];
    if (!model::ValidSprite(t.sprite)) continue;
    const scene::Control* sprite = ShownControl(c, "MJ_Image", t.sprite);
    if (sprite == nullptr) continue;
    const int tile = model::TileOf(t.tile);
    std::string name = TileWords(tile);
    if (name.empty()) name = "牌";
    std::string description = IsWild(c, tile) ? "混牌，" : "";
    description += "第" + std::to_string(i + 1) + "张，共" + std::to_string(count) + "张";
    Item item = ItemOf(Role::Tile, *sprite, std::move(name), std::move(description));
    item.selected = t.sprite == selected;
    items.push_back(std::move(item));
  }
}

void AddClaimButtons(const Client& c, std::vector<Item>& items) {
  for (int i = 0; i < actions::kClaimButtonCount; ++i) {
    if (!actions::ClaimButtonTakesKey(c, i)) continue;
    const scene::Control& button = *c.scene.Find("Operation", i);
    items.push_back(
        ItemOf(Role::Button, button, kClaimWords[i], std::string("按 ") + actions::kClaimKeys[i]));
  }
  // The choices are asked for by the number key that picks them, from 1 until ChoiceOfNumber finds
  // none. Kongs have at most five.
  for (int n = 1; n <= kKongPictures; ++n) {
    std::string_view name;
    int index = -1;
    if (!actions::ChoiceOfNumber(c, n, name, index)) break;
    const scene::Control& choice = *c.scene.Find(name, index);
    const std::string what = name == "Chi" ? "吃法" : "杠法";
    items.push_back(
        ItemOf(Role::Button, choice, "第" + std::to_string(n) + "种" + what, "按 " + std::to_string(n)));
    // Each chow choice takes two of the six Chi pictures, so after the third 2 * 4 = 8 exceeds 6
    // and the loop stops.
    if (name == "Chi" && 2 * (n + 1) > kChowPictures) break;
  }
}

void AddSeats(const Client& c, std::vector<Item>& items) {
  for (int p = 0; p < model::kPositionCount; ++p) {
    const scene::Control* avatar = ShownControl(c, "Tou", p);
    const scene::Control* nick = ShownControl(c, "Nid", p);
    // A seat without a visible avatar and a visible, filled name gives no item at all.
    if (avatar == nullptr || nick == nullptr || nick->text.empty()) continue;
    std::string name = std::string(kSeatWords[p]) + "：" + nick->text;
    if (c.table.custom[static_cast<std::size_t>(p)].isDealer != 0) name += "（庄家）";
    std::string description;
    if (const scene::Control* cash = ShownControl(c, "Cash", p); cash != nullptr && !cash->text.empty())
      description = cash->text;
    const std::string melds = MeldsInWords(c, p);
    if (!melds.empty()) description += (description.empty() ? "" : "；") + melds;
    std::vector<int> pen;
    // Discards are read back from the pictures on the table; a sprite that shows no face yields 0,
    // which TilesInWords leaves out.
    for (int sprite : c.view.PenSprites[static_cast<std::size_t>(p)]) pen.push_back(TileShownBy(c, sprite));
    const std::string discards = TilesInWords(c, pen);
    // The parts are coins, melds and discards, joined by "；" only when something stands before.
    // The discard part is present even for an empty pen.
    description += (description.empty() ? "" : "；");
    description += discards.empty() ? "没有打出的牌" : "打出：" + discards;
    items.push_back(ItemOf(Role::Seat, *avatar, std::move(name), std::move(description)));
  }
}

void AddMainButtons(const Client& c, std::vector<Item>& items) {
  const int selected = actions::SelectedMainButton(c);
  const auto& pictures = c.pictures.ButtonPictures;
  for (int i = 0; i < 9; ++i) {
    const scene::Control* button = ShownControl(c, "AnNiu", i);
    if (button == nullptr) continue;
    std::string name = kMainWords[i];
    std::string description;
    if (i == kStartButton) {
      // The same control serves as start and continue button, and only its current picture tells
      // which word fits; both the plain and the lit one must be tested.
      if (button->picture == pictures[kContinuePictures] ||
          button->picture == pictures[kContinuePictures + 1])
        name = "继续";
      if (actions::StartButtonWaits(c)) description = "按回车";
    }
    Item item = ItemOf(Role::Button, *button, std::move(name), std::move(description));
    item.selected = i == selected;
    items.push_back(std::move(item));
  }
}

}  // namespace

// The code splits into suit nibble and rank: 0x43 is suit 4, rank 3, read as 三万. Invalid codes
// must return first, because the rank indexes kNumbers and the last suit is taken as dots without
// a test.
std::string TileWords(int tile) {
  static constexpr const char* kNumbers[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九"};
  if (!model::ValidTile(tile)) return {};
  const int suit = model::SuitNibble(static_cast<model::TileCode>(tile));
  const int rank = model::Rank(static_cast<model::TileCode>(tile));
  // Honours read as the table names them.
  if (suit == 1) return model::GetTileName(rank, suit);
  const char* kind = suit == 2 ? "条" : suit == 4 ? "万" : "筒";
  return std::string(kNumbers[rank - 1]) + kind;
}

Moment Watch(const Client& c) {
  Moment m;
  // Unlike in AddHand, the tile is reported even while a main button is highlighted, so both picks
  // can be set at once.
  m.selectedTile = actions::SelectedTile(c);
  m.selectedButton = actions::SelectedMainButton(c);
  for (int i = 0; i < actions::kClaimButtonCount; ++i) {
    // With 碰 (1) and 过 (4) on offer the mask is 2 + 16 = 18.
    if (actions::ClaimButtonTakesKey(c, i)) m.offered |= 1u << i;
  }
  m.startWaits = actions::StartButtonWaits(c);
  return m;
}

std::string OfferNotice(const Client& c) {
  std::string out;
  for (int i = 0; i < actions::kClaimButtonCount; ++i) {
    if (!actions::ClaimButtonTakesKey(c, i)) continue;
    // The empty text marks the first offer, which gets the lead-in; later ones get a comma.
    out += out.empty() ? "请选择：" : "，";
    out += kClaimWords[i];
    out += ' ';
    out += actions::kClaimKeys[i];
  }
  return out;
}

std::vector<Item> ReadTable(const Client& c) {
  std::vector<Item> items;
  // The notice has no place of its own: it stands for the table as a whole.
  Item notice;
  // The notice is added even when its name is empty, so it is the first item in every reading. Its
  // index stays -1 and its size 0.
  notice.role = Role::Notice;
  notice.control = "Pic1";
  notice.name = OfferNotice(c);
  // An offered claim takes precedence; the start prompt fills the notice only when there is none.
  if (notice.name.empty() && actions::StartButtonWaits(c)) notice.name = "按回车开始";
  items.push_back(std::move(notice));
  AddHand(c, items);
  AddClaimButtons(c, items);
  AddSeats(c, items);
  AddMainButtons(c, items);
  return items;
}

}  // namespace qimbo::access
