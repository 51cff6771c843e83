#include "aids/aids.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "model/hand_solver.h"
#include "platform/files.h"
#include "results/boards.h"
#include "scene/scene.h"
#include "sound/ini_file.h"
#include "state/client.h"
#include "state/pictures.h"
#include "state/table_state.h"
#include "table/geometry.h"
#include "text/gbk.h"

namespace qimbo::aids {

namespace {

constexpr std::uint32_t kMarkRed = 0xD01010;
constexpr std::uint32_t kHintGreen = 0x087A2E;
constexpr std::uint32_t kPale = 0xF4EED2;

// Aids are read off the table, never clicked: the pointer reaches the tile or button under them.
scene::Control& AidControl(Client& c, std::string_view name, int index, scene::ControlKind kind) {
  scene::Control& control = c.scene.Add(name, index, kind);
  control.passesPointer = true;
  return control;
}

void Hide(Client& c, std::string_view name, int index = -1) {
  if (scene::Control* control = c.scene.Find(name, index); control != nullptr && control->visible)
    c.scene.SetVisible(*control, false);
}

// Moves an aid only when its place changed, so an unchanged table is not drawn again.
void Place(Client& c, scene::Control& m, double x, double y, double w, double h) {
  if (m.x != x || m.y != y || m.w != w || m.h != h) c.scene.Move(m, x, y, w, h);
}
void PlaceScaled(Client& c, scene::Control& m, double x, double y, double w, double h) {
  Place(c, m, table::SX(c, x), table::SY(c, y), table::SX(c, w), table::SY(c, h));
}
// Shows an aid; one that appears comes in front of everything, one over a tile stays in front of it.
void Show(Client& c, scene::Control& m, const scene::Control* over = nullptr) {
  if (!m.visible) {
    c.scene.SetVisible(m, true);
    c.scene.BringToFront(m);
  } else if (over != nullptr && m.z <= over->z) {
    c.scene.BringToFront(m);
  }
}

void SetLines(Client& c, scene::Control& list, const std::vector<std::string>& lines) {
  if (list.lines == lines) return;
  c.scene.ClearLines(list);
  for (const std::string& line : lines) c.scene.AddLine(list, line);
}

std::string TileName(model::TileCode tile) {
  return model::GetTileName(model::Rank(tile), model::SuitNibble(tile));
}

// The own concealed tiles, in slot order, with the slot of each.
struct OwnHand {
  std::vector<model::TileCode> tiles;
  std::vector<int> slots;
  int meldsLaid = 0;
};

OwnHand ReadOwnHand(const Client& c) {
  OwnHand hand;
  const model::PositionRecord& r = c.table.custom[0];
  for (int i = 0; i < r.handCount; ++i) {
    const int slot = r.handStart + i;
    if (!model::ValidSlot(slot)) break;
    const model::TileSlot& s = r.slots[static_cast<std::size_t>(slot)];
    if (!model::ValidTile(s.tile)) return {};  // a hand the client cannot read whole helps nobody
    hand.tiles.push_back(static_cast<model::TileCode>(s.tile));
    hand.slots.push_back(slot);
  }
  // A hand of 3k + 1 or 3k + 2 concealed tiles has 4 - k melds laid.
  hand.meldsLaid = 4 - (static_cast<int>(hand.tiles.size()) - 1) / 3;
  return hand;
}

// Copies of each kind the player has not seen: the table counts discards and the tiles that claims laid
// face up; the own hand, the own concealed kongs and the turned-up indicator come on top.
model::KindCounts Unseen(const Client& c, const OwnHand& hand) {
  const model::TableState& t = c.table;
  std::vector<model::TileCode> seen = hand.tiles;
  for (int rank = 1; rank <= 9; ++rank) {
    for (int suit = 0; suit < 4; ++suit) {
      const int copies = t.SeenTileCounts[static_cast<std::size_t>(rank - 1)][static_cast<std::size_t>(suit)];
      const auto tile = static_cast<model::TileCode>((1 << (4 + suit)) | rank);
      for (int k = 0; k < copies && model::ValidTile(tile); ++k) seen.push_back(tile);
    }
  }
  for (const model::TileSlot& s : t.custom[0].slots) {
    if (s.state == model::kSlotConcealedKong && model::ValidTile(s.tile))
      seen.push_back(static_cast<model::TileCode>(s.tile));
  }
  if (model::ValidTile(t.IndicatorTile)) seen.push_back(static_cast<model::TileCode>(t.IndicatorTile));
  return model::UnseenCopies(seen);
}

std::string WaitLine(model::TileCode tile, const model::KindCounts& unseen) {
  const int left = unseen[static_cast<std::size_t>(model::KindIndex(tile))];
  return TileName(tile) + " ×" + std::to_string(left);
}

void ShowWaits(Client& c, const std::string& heading, const std::vector<model::TileCode>& waits,
               const model::KindCounts& unseen) {
  scene::Control& list = AidControl(c, kWaits, -1, scene::ControlKind::List);
  std::vector<std::string> lines{heading};
  if (waits.size() >= static_cast<std::size_t>(model::kTileKinds)) {
    lines.emplace_back("任何牌");  // a lone wild tile pairs whatever comes
  } else {
    for (model::TileCode w : waits) lines.push_back(WaitLine(w, unseen));
  }
  list.backColor = kPale;
  list.fontSize = 9;
  list.fitLines = true;  // a long list of waits is shown smaller rather than cut
  // Left of the own hand and its melds, above the own seat's clock, where the table draws nothing.
  PlaceScaled(c, list, 4, 560, 88, 68);
  SetLines(c, list, lines);
  Show(c, list);
}

// Asks the solver again only when the own hand, its melds or the wild tile changed.
void Solve(AidsState& a, const OwnHand& hand, model::TileCode wild) {
  if (a.solvedHand == hand.tiles && a.solvedMelds == hand.meldsLaid && a.solvedWild == wild) return;
  a.solvedHand = hand.tiles;
  a.solvedMelds = hand.meldsLaid;
  a.solvedWild = wild;
  a.waits.clear();
  a.hints.clear();
  if (hand.tiles.size() % 3 == 2) {
    for (model::DiscardHint& h : model::DiscardHints(hand.tiles, hand.meldsLaid, wild))
      a.hints.emplace_back(h.discard, std::move(h.waits));
  } else {
    a.waits = model::WaitingTiles(hand.tiles, hand.meldsLaid, wild);
  }
}

void RefreshWaits(Client& c, const OwnHand& hand) {
  const model::TableState& t = c.table;
  const auto wild = static_cast<model::TileCode>(model::ValidTile(t.WildTile) ? t.WildTile : 0);
  const bool mayDiscard = hand.tiles.size() % 3 == 2;
  std::vector<int> hintSlots;
  bool shown = false;
  if (c.aids.on.waits && !c.shell.WatchMode && c.game.HandInProgress && !hand.tiles.empty()) {
    const model::KindCounts unseen = Unseen(c, hand);
    Solve(c.aids, hand, wild);
    const auto& hints = c.aids.hints;
    if (mayDiscard) {
      for (std::size_t i = 0; i < hand.tiles.size(); ++i) {
        const bool leavesReady =
            std::any_of(hints.begin(), hints.end(), [&](const auto& h) { return h.first == hand.tiles[i]; });
        if (leavesReady) hintSlots.push_back(hand.slots[i]);
      }
      // The tile under the pointer: what discarding it would leave.
      const model::PositionRecord& r = t.custom[0];
      for (std::size_t i = 0; i < hand.slots.size() && !shown; ++i) {
        if (r.slots[static_cast<std::size_t>(hand.slots[i])].sprite != c.aids.hoveredSprite) continue;
        for (const auto& [discard, waits] : hints) {
          if (discard != hand.tiles[i]) continue;
          ShowWaits(c, "打" + TileName(discard) + " 听:", waits, unseen);
          shown = true;
        }
      }
    } else if (!c.aids.waits.empty()) {
      ShowWaits(c, "听牌:", c.aids.waits, unseen);
      shown = true;
    }
  }
  if (!shown) Hide(c, kWaits);

  // Marks on the tiles whose discard leaves a ready hand: a small 听 at the tile's foot.
  const model::PositionRecord& r = t.custom[0];
  for (int slot = 0; slot < model::kSlotCount; ++slot) {
    const bool mark = std::find(hintSlots.begin(), hintSlots.end(), slot) != hintSlots.end();
    const int sprite = r.slots[static_cast<std::size_t>(slot)].sprite;
    if (!mark || !model::ValidSprite(sprite)) {
      Hide(c, kHintMark, slot);
      continue;
    }
    const scene::Control& tile = c.scene.At("MJ_Image", sprite);
    scene::Control& m = AidControl(c, kHintMark, slot, scene::ControlKind::Label);
    m.fontSize = 8;
    c.scene.SetText(m, "听");
    c.scene.SetColor(m, kHintGreen);
    const double size = table::SX(c, 14);
    Place(c, m, tile.x + 2, tile.y + tile.h - size - 1, size, size);
    Show(c, m, &tile);
  }
}

void RefreshWildMarks(Client& c) {
  const model::TableState& t = c.table;
  const model::PositionRecord& r = t.custom[0];
  const bool on = c.aids.on.wildMarks && !c.shell.WatchMode && model::ValidTile(t.WildTile);
  for (int slot = 0; slot < model::kSlotCount; ++slot) {
    const model::TileSlot& s = r.slots[static_cast<std::size_t>(slot)];
    if (!on || s.state == model::kSlotEmpty || s.tile != t.WildTile || !model::ValidSprite(s.sprite) ||
        !c.scene.At("MJ_Image", s.sprite).visible) {
      Hide(c, kWildMark, slot);
      continue;
    }
    const scene::Control& tile = c.scene.At("MJ_Image", s.sprite);
    scene::Control& m = AidControl(c, kWildMark, slot, scene::ControlKind::Label);
    m.fontSize = 8;
    c.scene.SetText(m, "混");
    c.scene.SetColor(m, kMarkRed);
    const double size = std::min(tile.w / 2, table::SX(c, 14));
    Place(c, m, tile.x + tile.w - size - 1, tile.y + 1, size, size);
    Show(c, m, &tile);
  }
}

void RefreshWallCount(Client& c) {
  if (!c.aids.on.wallCount || !c.game.HandInProgress) {
    Hide(c, kWallCount);
    return;
  }
  scene::Control& label = c.scene.Add(kWallCount, -1, scene::ControlKind::Label);  // a click opens the aids
  label.tip = "辅助提示与余牌表";
  label.fontSize = 9;
  c.scene.SetColor(label, 0xFFFFFF);
  c.scene.SetText(label, "余牌 " + std::to_string(TilesLeftToDraw(c)));
  // In the left column below the left seat's speech bubble, beside the left seat's hand.
  PlaceScaled(c, label, 4, 366, 66, 18);
  Show(c, label);
}

// The aids button stands in the button row, in the free column between the send and chat-log buttons on the
// left and the two rows of main buttons on the right, as tall as both rows; it is there whenever the table
// is.
void RefreshAidsButton(Client& c) {
  scene::Control& button = c.scene.Add(kAidsButton, -1, scene::ControlKind::Image);
  if (button.picture != table::kAidsButtonPicture) {
    button.stretch = true;
    button.tip = "辅助提示与余牌表";
    c.scene.SetPicture(button, table::kAidsButtonPicture);
  }
  PlaceScaled(c, button, 625, 699, 21, 62);
  Show(c, button);
}

void RefreshLastDiscard(Client& c) {
  const int sprite = c.view.laidDiscardSprite;
  AidsState& a = c.aids;
  if (sprite != a.markedSprite) {
    a.markedSprite = static_cast<std::int16_t>(sprite);
    if (model::ValidSprite(sprite)) {
      const scene::Control& tile = c.scene.At("MJ_Image", sprite);
      a.markedX = tile.x;
      a.markedY = tile.y;
    }
  }
  // The newest discard is marked once the next draw has laid it in its owner's pen (until then it lies in the
  // middle of the table for all to see), and while it lies where it was laid: the next discard, a claim or
  // the next hand takes the mark away.
  bool show = a.on.lastDiscard && c.game.HandInProgress && model::ValidSprite(sprite) &&
              c.table.LastDiscardSprite == sprite && c.view.thrownDiscardSprite == sprite &&
              c.table.DiscardClaimed == model::kFalse;
  if (show) {
    const scene::Control& tile = c.scene.At("MJ_Image", sprite);
    show = tile.x == a.markedX && tile.y == a.markedY;
  }
  if (!show) {
    Hide(c, kLastDiscard);
    return;
  }
  const scene::Control& tile = c.scene.At("MJ_Image", sprite);
  scene::Control& m = AidControl(c, kLastDiscard, -1, scene::ControlKind::Label);
  m.fontSize = 8;
  c.scene.SetText(m, "▼");
  c.scene.SetColor(m, kMarkRed);
  const double size = table::SX(c, 12);
  Place(c, m, tile.x + (tile.w - size) / 2, tile.y - size + 2, size, size);
  Show(c, m, &tile);
}

std::string SeatName(const Client& c, int p) {
  const std::string& name = c.table.profiles[static_cast<std::size_t>(p)].nickname;
  return name.empty() ? (p == 0 ? std::string("你") : std::string("对手")) : name;
}

bool HandsLaidOpen(const model::TableState& t) {
  for (int q = 1; q < model::kPositionCount; ++q) {
    if (t.custom[static_cast<std::size_t>(q)].handCount > 0) return false;
  }
  return true;
}

// Another seat's revealed tiles in the order they arrived (position 1-3).
std::vector<int> RevealedColumn(const model::TableState& t, int p) {
  std::vector<int> tiles;
  const auto column = static_cast<std::size_t>(p - 1);
  for (const auto& row : t.RevealedTiles) {
    if (row[column] == 0) break;
    tiles.push_back(row[column] & 0xFF);
  }
  return tiles;
}

// Another seat's drawn winning tile is known once every hand is laid open: the winner's hand arrives with
// its newest tile last. 0 while the hands are still coming (or never came).
int RevealedWinningTile(const model::TableState& t, int p) {
  if (!model::ValidPosition(p) || p == 0 || !HandsLaidOpen(t)) return 0;
  const std::vector<int> tiles = RevealedColumn(t, p);
  return !tiles.empty() && model::ValidTile(tiles.back()) ? tiles.back() : 0;
}

// The banner's text, made when the hand's end shows: who won and how, or that the hand was drawn. Another
// seat's self-drawn tile is still face down then; `awaitsTile` asks for the text again once the hands open.
std::string BannerText(const Client& c, bool& awaitsTile) {
  const model::TableState& t = c.table;
  awaitsTile = false;
  const int p = t.WinnerPosition;
  if (!model::ValidPosition(p)) return "本局黄庄";
  const model::PositionRecord& r = t.custom[static_cast<std::size_t>(p)];
  // A hand won on the own draw holds 3k + 2 tiles; one won on a discard 3k + 1 (the discard is not counted).
  // Another seat's hand, once laid open, is counted by its revealed tiles.
  const bool opened = p != 0 && r.handCount == 0 && HandsLaidOpen(t);
  const int held = opened ? static_cast<int>(RevealedColumn(t, p).size()) : r.handCount;
  const bool selfDrawn = held % 3 == 2;
  std::string text = SeatName(c, p);
  if (selfDrawn) {
    text += " 自摸";
    int tile = 0;
    if (p != 0) {
      tile = RevealedWinningTile(t, p);
      awaitsTile = tile == 0;
    } else if (r.handCount > 0 && model::ValidSlot(r.handStart + r.handCount - 1)) {
      tile = r.slots[static_cast<std::size_t>(r.handStart + r.handCount - 1)].tile;
    }
    if (model::ValidTile(tile)) {
      text += ' ';
      text += TileName(static_cast<model::TileCode>(tile));
    }
    return text;
  }
  text += " 胡 " + SeatName(c, t.LastDiscarderPosition) + " 打出的";
  if (model::ValidTile(t.LastDiscardTile & 0xFF)) {
    text += ' ';
    text += TileName(static_cast<model::TileCode>(t.LastDiscardTile & 0xFF));
  }
  return text;
}

void RefreshWinBanner(Client& c) {
  AidsState& a = c.aids;
  const bool sheetShown = [&] {
    const scene::Control* sheet = c.scene.Find(results::kScoreBoard, -1, results::kScoreBoard);
    return sheet != nullptr && sheet->visible && !sheet->minimized;
  }();
  // The hand's end shows from the win (or the last result of a drawn hand) until the sheet comes up.
  if (c.game.HandInProgress && c.table.WinnerPosition < 0) {
    a.bannerDone = false;
    a.bannerText.clear();
    a.bannerAwaitsTile = false;
  }
  const bool ended = c.table.WinnerPosition >= 0 || (!c.game.HandInProgress && c.game.resultShown);
  if (sheetShown && ended) a.bannerDone = true;
  if (!a.on.winBanner || !ended || a.bannerDone || c.scene.Find("MJ_Image", 0) == nullptr) {
    Hide(c, kWinBanner);
    return;
  }
  if (a.bannerText.empty()) {
    a.bannerText = BannerText(c, a.bannerAwaitsTile);
  } else if (a.bannerAwaitsTile) {
    // The winner's hand is face up now (its count went to 0): its last tile names the win.
    const int tile = RevealedWinningTile(c.table, c.table.WinnerPosition);
    if (tile != 0) {
      a.bannerText += ' ';
      a.bannerText += TileName(static_cast<model::TileCode>(tile));
      a.bannerAwaitsTile = false;
    }
  }
  scene::Control& banner = AidControl(c, kWinBanner, -1, scene::ControlKind::List);
  banner.fontSize = 16;
  banner.bold = true;
  banner.backColor = 0x7A1010;
  banner.color = 0xFFE9A0;
  banner.fitLines = true;
  PlaceScaled(c, banner, 312, 330, 400, 44);
  SetLines(c, banner, {a.bannerText});
  Show(c, banner);
}

constexpr double kTwips = 15;
constexpr double kWindowWidth = 330, kWindowHeight = 270;

struct SwitchRow {
  const char* label;
  bool AidSwitches::*flag;
  const char* key;
};
constexpr std::array<SwitchRow, 5> kSwitchRows{{
    {"听牌与出牌提示", &AidSwitches::waits, "Waits"},
    {"余牌数", &AidSwitches::wallCount, "WallCount"},
    {"标出最新的弃牌", &AidSwitches::lastDiscard, "LastDiscard"},
    {"标出混牌", &AidSwitches::wildMarks, "WildMarks"},
    {"胡牌横幅", &AidSwitches::winBanner, "WinBanner"},
}};
constexpr const char* kSection = "Aids";
constexpr const char* kTableSection = "Table";
constexpr const char* kScaleKey = "Scale";

std::string ScaleLine(int scale) {
  std::string line = "   显示大小：";
  if (scale == 0) {
    line += "适合屏幕";
  } else {
    line += std::to_string(scale);
    line += "%";
  }
  return line;
}

int NextTableScale(int scale) {
  const auto* at = std::find(std::begin(kTableScales), std::end(kTableScales), scale);
  return at == std::end(kTableScales) || at + 1 == std::end(kTableScales) ? kTableScales[0] : *(at + 1);
}

scene::Control& WindowControl(Client& c, std::string_view name, scene::ControlKind kind, double x, double y,
                              double w, double h) {
  scene::Control& control = c.scene.Add(name, -1, kind, kAidsWindow, kAidsWindow);
  if (control.w != w * kTwips || control.x != x * kTwips || control.y != y * kTwips ||
      control.h != h * kTwips)
    c.scene.Move(control, x * kTwips, y * kTwips, w * kTwips, h * kTwips);
  if (!control.visible) c.scene.SetVisible(control, true);
  return control;
}

// The window's lines as they stand: a mark for each switch, and the tracker's four rows of kinds.
void FillAidsWindow(Client& c) {
  std::vector<std::string> switches;
  for (const SwitchRow& row : kSwitchRows)
    switches.push_back(std::string(c.aids.on.*row.flag ? "☑ " : "☐ ") + row.label);
  switches.push_back(ScaleLine(c.aids.tableScale));
  SetLines(c, c.scene.At(kSwitchList, -1, kAidsWindow), switches);

  const OwnHand hand = c.shell.WatchMode ? OwnHand{} : ReadOwnHand(c);
  const model::KindCounts unseen = Unseen(c, hand);
  // Columns line up in the window's fixed-pitch font, where a Chinese character is two columns wide.
  const auto counts = [&](int suit, int ranks) {
    std::string line;
    for (int rank = 1; rank <= ranks; ++rank) {
      const auto tile = static_cast<model::TileCode>(suit | rank);
      line += ' ';
      line += std::to_string(unseen[static_cast<std::size_t>(model::KindIndex(tile))]);
    }
    return line;
  };
  std::vector<std::string> rows{"   1 2 3 4 5 6 7 8 9"};
  for (const auto& [suit, name] :
       std::array<std::pair<int, const char*>, 3>{{{0x40, "万"}, {0x20, "条"}, {0x80, "筒"}}})
    rows.push_back(std::string(name) + counts(suit, 9));
  rows.emplace_back("字 东南西北中发白");
  rows.push_back("  " + counts(0x10, 7));
  rows.push_back("余牌 " + std::to_string(TilesLeftToDraw(c)));
  SetLines(c, c.scene.At(kTrackerList, -1, kAidsWindow), rows);
}

void MakeAidsWindow(Client& c) {
  scene::Scene& s = c.scene;
  if (s.Find(kAidsWindow, -1, kAidsWindow) != nullptr) return;
  scene::Control& window = s.Add(kAidsWindow, -1, scene::ControlKind::Window, "", kAidsWindow);
  s.Move(window, 0, 0, kWindowWidth * kTwips, kWindowHeight * kTwips);
  s.SetText(window, "辅助");
  s.SetVisible(window, false);
  scene::Control& caption = WindowControl(c, "Caption", scene::ControlKind::Label, 12, 6, 200, 22);
  s.SetText(caption, "辅助提示（点一行开关）");
  caption.bold = true;
  scene::Control& close =
      WindowControl(c, kCloseLabel, scene::ControlKind::Label, kWindowWidth - 50, 6, 40, 22);
  s.SetText(close, "关闭");
  s.SetColor(close, kMarkRed);
  WindowControl(c, kSwitchList, scene::ControlKind::List, 12, 32, kWindowWidth - 24, 116);
  scene::Control& tracker =
      WindowControl(c, kTrackerList, scene::ControlKind::List, 12, 156, kWindowWidth - 24, 104);
  tracker.fixedPitch = true;
  tracker.fitLines = true;
}

}  // namespace

int TilesLeftToDraw(const Client& c) {
  const model::TableState& t = c.table;
  // Slots in the order the front reaches them.
  const auto ahead = [&](int slot) { return static_cast<int>(model::WallSlot(slot - t.SpriteCursor)); };
  const int back = model::WallSlot(t.ReplacementCursor);
  // Until the back end has passed the turned-up tile, the front runs up to it; the few tiles behind it are
  // the back end's. Once the back end is below it, the front runs up to the first slot the back end took:
  // the back end takes a stack's upper tile (slot 2k) before its lower one.
  if (ahead(back) > ahead(t.IndicatorSlot)) return ahead(t.IndicatorSlot);
  return ahead(back % 2 == 1 ? back - 1 : back + 2);
}

void SwitchAids(Client& c, const AidSwitches& on) {
  c.aids.on = on;
  c.aids.seenRevision = ~0ULL;
  RefreshAids(c);
}

void ToggleAidsWindow(Client& c) {
  MakeAidsWindow(c);
  scene::Control& window = c.scene.At(kAidsWindow, -1, kAidsWindow);
  if (window.visible) {
    c.scene.SetVisible(window, false);
    return;
  }
  FillAidsWindow(c);
  // Over the table's left part, clear of the own hand and of the button row it was opened from.
  const scene::Control& form = c.scene.At(scene::kMainForm);
  const scene::Control& table = c.scene.At("Pic1");
  c.scene.Move(window, form.x + table.x + table.w * 0.1, form.y + table.y + table.h * 0.35);
  c.scene.SetVisible(window, true);
  c.scene.BringToFront(window);
}

void OnAidsWindowClick(Client& c, std::string_view name, int line) {
  if (name == kCloseLabel) {
    ToggleAidsWindow(c);
    return;
  }
  if (name != kSwitchList || line < 0) return;
  // The line under the switches steps the table's size on.
  if (line == static_cast<int>(kSwitchRows.size())) {
    c.aids.tableScale = NextTableScale(c.aids.tableScale);
    FillAidsWindow(c);
    SaveAidSwitches(c);
    return;
  }
  if (line > static_cast<int>(kSwitchRows.size())) return;
  AidSwitches on = c.aids.on;
  bool& flag = on.*kSwitchRows[static_cast<std::size_t>(line)].flag;
  flag = !flag;
  SwitchAids(c, on);
  SaveAidSwitches(c);
}

void LoadAidSwitches(Client& c) {
  const std::optional<std::string> bytes = c.platform.files.Read(kAidsFileName);
  if (!bytes) return;
  const std::string text =
      text::GbkToUtf8({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
  for (const SwitchRow& row : kSwitchRows) {
    // Only a plain "0" turns an aid off; anything else leaves it on.
    if (sound::IniValue(text, kSection, row.key) == "0") c.aids.on.*row.flag = false;
  }
  const std::string scale = sound::IniValue(text, kTableSection, kScaleKey);
  for (int known : kTableScales) {
    if (known != 0 && scale == std::to_string(known)) c.aids.tableScale = known;
  }
}

bool SaveAidSwitches(Client& c) {
  std::string bytes = c.platform.files.Read(kAidsFileName).value_or(std::string());
  for (const SwitchRow& row : kSwitchRows)
    bytes = sound::IniWithKey(bytes, kSection, row.key, c.aids.on.*row.flag ? "1" : "0");
  bytes = sound::IniWithKey(bytes, kTableSection, kScaleKey,
                            c.aids.tableScale == 0 ? "fit" : std::to_string(c.aids.tableScale));
  return platform::ReplaceFile(c.platform.files, kAidsFileName, bytes);
}

void NoteTileHover(Client& c, int sprite) {
  c.aids.hoveredSprite = static_cast<std::int16_t>(sprite);
}

void RefreshAids(Client& c) {
  AidsState& a = c.aids;
  if (c.scene.Revision() == a.seenRevision && a.hoveredSprite == a.shownHoverSprite) return;
  if (c.scene.Find("MJ_Image", 0) != nullptr) {
    const OwnHand hand = ReadOwnHand(c);
    RefreshWaits(c, hand);
    RefreshWildMarks(c);
    RefreshWallCount(c);
    RefreshAidsButton(c);
    RefreshLastDiscard(c);
    RefreshWinBanner(c);
    if (const scene::Control* w = c.scene.Find(kAidsWindow, -1, kAidsWindow); w != nullptr && w->visible)
      FillAidsWindow(c);
  }
  a.shownHoverSprite = a.hoveredSprite;
  a.seenRevision = c.scene.Revision();
}

}  // namespace qimbo::aids
