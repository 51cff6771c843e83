/*
 * Runs the item component at the table, from its start, through the requests it makes on each
 * heartbeat, to the chest game that ends a hand and hands over to the settlement sheet. Results
 * fetched while a settlement is due put chests on the table and start a countdown; a click or the
 * end of that countdown opens chests, and a timer then counts the coins up until the sheet is
 * shown. All of it shares the client's ItemState, where a null plugin pointer means that no
 * component is in use. One timer serves both label time-outs and the count-up, and countingUp
 * decides which of them a tick belongs to. Chest movements wait on the clock and the component can
 * go away meanwhile, so code that continues after them has to test for it again.
 */
#include "items/item_flow.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "chat/chat_display.h"
#include "net/transport.h"
#include "results/settlement_sheet.h"
#include "scene/scene.h"
#include "shell/input.h"
#include "state/client.h"
#include "table/geometry.h"
#include "table/player_panels.h"
#include "text/gbk.h"

namespace qimbo::items {

namespace {

// The settlement sheet, which ends the component's own end-of-hand display. A game that ended while that
// display ran left the component to finish it: now it is shut down.
void ShowSheet(Client& c) {
  results::ShowSettlement(c);
  // The closing request is tested only after the sheet call, and it is kept for a later sheet if
  // the display still counts as running.
  ItemState& items = c.items;
  if (items.endDisplayClosing && !items.endDisplayRunning) EndItemGame(c, 0);
}

constexpr int kBankPicture = 450;
constexpr int kBankHoverPicture = 451;
constexpr int kPollsPerSecond = 20;  // heartbeats of 50 ms
constexpr int kChestSeconds = 5;
constexpr int kMoveSteps = 5;
// Five steps of 0.037 s make one glide last about 0.185 s.
constexpr double kMoveStepSeconds = 0.037;
constexpr int kMaxRequestsPerPoll = 64;  // a component that claims more is asked again on the next heartbeat
constexpr std::size_t kMaxTextChars = 256;
// Whole numbers up to this size are exact in a double, so clamped coin amounts lose no units.
constexpr double kMaxCoins = 1e12;
constexpr double kMaxDesign = 4000;  // positions beyond the largest table are the component's mistake
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kYellow = 0xFFFF00;
constexpr double kChoiceLabelWidth = 330;
constexpr double kLabelHeight = 60;

const char* const kPickChest = "请选择一个宝箱打开";
const char* const kWaitOthers = "请等待其他玩家打开宝箱";
const char* const kWaitPlayer = "请等待玩家打开宝箱";

double Clamp(double v, double lo, double hi) {
  // std::clamp would pass a NaN through, and converting that to int is undefined. Infinities also
  // give the lower bound, even positive infinity.
  if (!std::isfinite(v)) return lo;
  return std::clamp(v, lo, hi);
}

// A text from the component as the table may show it: at most a few lines' worth, never a NUL inside, and
// only whole UTF-8 characters. A component that passes on a server text in the wire's code page unconverted
// would otherwise put bytes into the labels, the log and the saved records that no reader can decode; each
// such byte shows as U+FFFD instead.
std::string Plain(const std::string& s) {
  // Without a NUL, find gives npos and substr keeps the whole text.
  const std::string_view raw = std::string_view(s).substr(0, s.find('\0'));
  std::string whole;
  whole.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size();) {
    const std::size_t n = text::CharLength(raw, i);
    // A length of 1 for a byte of 0x80 or more marks a byte that starts no whole character. The
    // loop relies on CharLength returning at least 1, or it would not advance.
    if (n == 1 && static_cast<unsigned char>(raw[i]) >= 0x80) {
      whole += "\xEF\xBF\xBD";
    } else {
      whole.append(raw.substr(i, n));
    }
    i += n;
  }
  // The cut comes after the repair, so the limit applies to the text with its replacement
  // characters.
  return text::FirstChars(whole, kMaxTextChars);
}

// Reads a whole decimal int with optional spaces around it: " 2 " gives 2, while "2x", "+2", an
// empty text and a number too large for int give nothing.
std::optional<int> Number(const std::string& text) {
  std::string_view t = text;
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  int v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size() || t.empty()) return std::nullopt;
  return v;
}

scene::Control& Chest(Client& c, int i) {
  // The control must already exist: index 0 comes from CreateItemControls, the others from
  // LoadItemPlugin. Callers therefore stay within layout.lastChest.
  return c.scene.At("ImgProp", i);
}

scene::Control& Label(Client& c) {
  return c.scene.At("LbProp");
}

void HideLabel(Client& c) {
  scene::Control& label = Label(c);
  c.scene.SetText(label, "");
  c.scene.SetVisible(label, false);
}

ItemState& S(Client& c) {
  return c.items;
}

// The timer is created on first use and its callback holds the client by reference, so the client
// must outlive it. The 50 ms here are only a start value; code that begins a run sets its own
// interval.
platform::Timer& TimerProp(Client& c) {
  ItemState& items = S(c);
  if (!items.TimerProp) {
    items.TimerProp = c.platform.clock.CreateTimer(50, [&c] { TimerPropTick(c); });
  }
  return *items.TimerProp;
}

void StopTimerProp(Client& c) {
  // Tests the pointer directly, because TimerProp() would create a timer just to switch it off.
  if (c.items.TimerProp) c.items.TimerProp->SetEnabled(false);
}

void HideChest(Client& c, int i) {
  scene::Control& chest = Chest(c, i);
  c.scene.SetVisible(chest, false);
  // OnChestClick reads the enabled flag, so a hidden chest must be disabled too.
  c.scene.SetEnabled(chest, false);
}

void HideAllChests(Client& c) {
  for (int i = 0; i <= c.items.layout.lastChest; ++i) HideChest(c, i);
}

void ClearScores(ItemState& items) {
  items.ItemResultText.fill("");
  items.ItemResultAmount.fill(0);
  items.ItemResultName.fill("");
  items.ItemPrizeText.fill("");
}

// The chest layout and pictures the component gave, every value taken within the table's reach.
void TakeLayout(ItemState& items, const platform::ChestInfo& info) {
  // Filled from its defaults and stored whole at the end, so a list the component leaves too short
  // gives default values and not those of an earlier start.
  ChestLayout l;
  // The shortest list decides: 10 x values and 7 y values give 7 places and lastChest 6, unless
  // kChestPlaces is smaller.
  const std::size_t places =
      std::min({info.placeX.size(), info.placeY.size(), static_cast<std::size_t>(kChestPlaces)});
  // An index, not a count. Without places it stays 0, which still names the chest control created
  // with the window.
  l.lastChest = places == 0 ? 0 : static_cast<int>(places) - 1;
  for (std::size_t i = 0; i < places; ++i) {
    l.x[i] = Clamp(info.placeX[i], -kMaxDesign, kMaxDesign);
    l.y[i] = Clamp(info.placeY[i], -kMaxDesign, kMaxDesign);
  }
  // Four x values by table position, then four y values: position 2 takes entries 2 and 6.
  if (info.arrival.size() >= 8) {
    for (std::size_t p = 0; p < 4; ++p) {
      l.arriveX[p] = Clamp(info.arrival[p], -kMaxDesign, kMaxDesign);
      l.arriveY[p] = Clamp(info.arrival[p + 4], -kMaxDesign, kMaxDesign);
    }
  }
  if (info.anchors.size() >= 4) {
    l.centreX = Clamp(info.anchors[0], -kMaxDesign, kMaxDesign);
    l.centreY = Clamp(info.anchors[1], -kMaxDesign, kMaxDesign);
    l.labelX = Clamp(info.anchors[2], -kMaxDesign, kMaxDesign);
    l.labelY = Clamp(info.anchors[3], -kMaxDesign, kMaxDesign);
  }
  if (info.closedSize.size() >= 2) {
    l.closedW = Clamp(info.closedSize[0], 1, kMaxDesign);
    l.closedH = Clamp(info.closedSize[1], 1, kMaxDesign);
  }
  if (info.openedSize.size() >= 2) {
    l.openedW = Clamp(info.openedSize[0], 1, kMaxDesign);
    l.openedH = Clamp(info.openedSize[1], 1, kMaxDesign);
  }
  if (info.animation.size() >= 2) {
    // The lower limit keeps the timer from firing without pause. Steps must be at least 1 because
    // the count-up divides by them.
    l.interval = static_cast<int>(Clamp(info.animation[0], 10, 1000));
    l.steps = static_cast<int>(Clamp(info.animation[1], 1, 100));
  }
  items.layout = l;
  items.closedChest = info.closedChest;
  items.openedChest = info.openedChest;
  // The picture ids stay the same when a component brings new bytes, so this counter is what shows
  // the change.
  ++items.pictureRevision;
}

// A chest glides from where it stands to (x, y) in five equal steps, the table repainting in between.
void Glide(Client& c, scene::Control& chest, double x, double y) {
  // The control holds scaled window coordinates; dividing by the scale gives the design units that
  // MoveScaled and the target use.
  const double x0 = chest.x / c.shell.ScaleX;
  const double y0 = chest.y / c.shell.ScaleY;
  for (int k = 1; k <= kMoveSteps; ++k) {
    // Each step is computed from the fixed start, so rounding does not add up: from 100 to 200 the
    // chest stands at 120, 140, 160, 180 and 200.
    table::MoveScaled(c, chest, x0 + (x - x0) * k / kMoveSteps, y0 + (y - y0) * k / kMoveSteps);
    c.platform.clock.WaitSeconds(kMoveStepSeconds);
  }
}

void OpenOneChest(Client& c, int index) {
  const ChestLayout& l = c.items.layout;
  // An index of -1, a position without a chest, ends here.
  if (index < 0 || index > l.lastChest) return;
  scene::Control& chest = Chest(c, index);
  // Disabled before the glide, so that it cannot be picked again while it moves.
  c.scene.SetEnabled(chest, false);
  // Integer division finds the first chest of the group: with groups of five, index 7 gives 5, and
  // chests 5, 6, 8 and 9 are hidden.
  const int first = index / kChestGroup * kChestGroup;
  for (int i = first; i < first + kChestGroup && i <= l.lastChest; ++i) {
    if (i != index) HideChest(c, i);
  }
  // Half the size is taken off so that the chest's centre, not its corner, lands on the point.
  Glide(c, chest, l.centreX - l.closedW / 2, l.centreY - l.closedH / 2);
  c.scene.SetVisible(chest, false);
}

bool HasPrize(const ItemState& items, std::size_t p) {
  // A negative amount counts as well, since items can also cost coins.
  return items.ItemResultAmount[p] != 0 || !items.ItemPrizeText[p].empty();
}

// The count-up label: a line per position with coins, the amounts right-aligned under each other.
std::string CoinLines(const ItemState& items, const std::array<double, 4>& amounts) {
  std::string out;
  for (std::size_t p = 0; p < 4; ++p) {
    // The final amount is tested, not the one shown, so a line is present from the first step,
    // when it still reads zero.
    if (items.ItemResultAmount[p] == 0) continue;
    std::string amount = table::FormatNumber(std::round(amounts[p]));
    // amountWidth comes from the final amounts, so the column keeps its width while the numbers
    // grow: at width 4, a two-character amount gets two leading spaces.
    if (amount.size() < items.amountWidth) amount.insert(0, items.amountWidth - amount.size(), ' ');
    if (!out.empty()) out += '\n';
    out += items.ItemResultName[p] + " " + amount + "金币";
  }
  return out;
}

void ShowChoiceLabel(Client& c, const char* what, int seconds) {
  scene::Control& label = Label(c);
  c.scene.SetText(label, std::string(what) + "\n" + std::to_string(seconds));
  c.scene.SetVisible(label, true);
  c.scene.BringToFront(label);
}

void PlaceChoiceLabel(Client& c) {
  const ChestLayout& l = c.items.layout;
  scene::Control& label = Label(c);
  table::PlaceScaled(c, label, l.labelX - kChoiceLabelWidth / 2, l.labelY, kChoiceLabelWidth, kLabelHeight);
  c.scene.SetColor(label, kRed);
  c.scene.SetAlignment(label, scene::TextAlign::Center);
}

// The end of the count-up: final amounts on the table and in the log, the opened chests fly to their owners,
// and the settlement sheet follows.
void FinishCountUp(Client& c) {
  ItemState& items = S(c);
  // Cleared before the chests fly, so from here on a label request may use the timer again.
  items.countingUp = false;
  scene::Control& label = Label(c);
  // Taken from the results themselves and not from the running sums, so rounding in the steps
  // never reaches the final text.
  const std::string final = CoinLines(items, items.ItemResultAmount);
  c.scene.SetText(label, final);
  for (std::size_t p = 0; p < 4; ++p) {
    if (items.ItemResultAmount[p] != 0) {
      chat::ShowNoticeLine(
          c, items.ItemResultName[p] + " " + table::FormatNumber(items.ItemResultAmount[p]) + "金币");
    }
    const std::string& prize = items.ItemPrizeText[p];
    std::size_t start = 0;
    while (start < prize.size()) {
      // The last piece has no bar and ends at the text's size, which also ends the loop. Empty
      // pieces are skipped: "a||b" gives two lines.
      const std::size_t bar = std::min(prize.find('|', start), prize.size());
      if (bar > start) chat::ShowNoticeLine(c, prize.substr(start, bar - start));
      start = bar + 1;
    }
  }
  if (items.plugin != nullptr) items.plugin->ShowGif(1, false);
  const ChestLayout& l = items.layout;
  for (std::size_t p = 0; p < 4; ++p) {
    const int index = items.chosenChest[p];
    if (index < 0 || index > l.lastChest) continue;
    scene::Control& chest = Chest(c, index);
    c.scene.SetPicture(chest, kOpenedChestPicture);
    table::PlaceScaled(c, chest, l.centreX - l.openedW / 2, l.centreY - l.openedH / 2, l.openedW, l.openedH);
    c.scene.SetVisible(chest, true);
    c.scene.BringToFront(chest);
    // The arrival point is the chest's top left corner, unlike the centre point above. Each glide
    // finishes before the next chest appears.
    Glide(c, chest, l.arriveX[p], l.arriveY[p]);
  }
  if (c.results.SettlementPending) ShowSheet(c);
  // While this was set, SettlementPoll kept away, so a heartbeat during the glides could not bring
  // the sheet early.
  items.scoresFetched = false;
  c.platform.clock.SleepSeconds(1);
  c.scene.SetVisible(label, false);
}

// Each kind checks its own payload and silently drops a request that does not fit; unknown kinds
// do nothing.
void CarryOut(Client& c, const platform::ItemRequest& r) {
  ItemState& items = S(c);
  switch (r.kind) {
    case 0: {
      const std::string text = Plain(r.text);
      if (!text.empty()) chat::ShowNoticeLine(c, text);
      break;
    }
    case 1: {
      const std::string text = Plain(r.text);
      if (text.empty() || r.rect.size() != 4) break;
      // A missing entry takes the fallback, while one out of range is clamped: no font size gives
      // 9, a size of 100 gives 72.
      auto style = [&r](std::size_t i, double lo, double hi, double none) {
        return i < r.style.size() ? Clamp(r.style[i], lo, hi) : none;
      };
      scene::Control& label = Label(c);
      // The rectangle arrives as width, height, x, y, so entries 2 and 3 are the place and 0 and 1
      // the size.
      table::PlaceScaled(c, label, Clamp(r.rect[2], -kMaxDesign, kMaxDesign),
                         Clamp(r.rect[3], -kMaxDesign, kMaxDesign), Clamp(r.rect[0], 0, kMaxDesign),
                         Clamp(r.rect[1], 0, kMaxDesign));
      c.scene.SetText(label, text);
      c.scene.SetFontSize(label, style(2, 6, 72, 9));
      c.scene.SetColor(label, static_cast<std::uint32_t>(style(3, 0, 0xFFFFFF, 0)));
      // Style [4]: 0 left, 1 right, 2 centred; anything else is read as left.
      const int align = static_cast<int>(style(4, 0, 2, 0));
      c.scene.SetAlignment(label, static_cast<scene::TextAlign>(align));
      c.scene.SetVisible(label, true);
      c.scene.BringToFront(label);
      // The label goes after interval times ticks: 500 ms and 6 ticks make 3 seconds. If either is
      // 0, no new time-out is started.
      const int interval = static_cast<int>(style(0, 0, 60000, 0));
      const int ticks = static_cast<int>(style(1, 0, 100000, 0));
      // The chest game's count-up owns the timer while it runs; the label then stays until it ends.
      if (interval > 0 && ticks > 0 && !items.countingUp) {
        items.labelTicks = 0;
        items.labelTicksWanted = ticks;
        platform::Timer& timer = TimerProp(c);
        timer.SetInterval(interval);
        timer.SetEnabled(true);
      }
      break;
    }
    case 2:
      // The frame is a fixed array, so a longer list would be copied past its end; only the exact
      // size is taken.
      if (r.bytes.size() == net::kFrameSize) {
        net::CommandFrame frame{};
        std::copy(r.bytes.begin(), r.bytes.end(), frame.begin());
        net::QueueRawFrame(c, frame);
      }
      break;
    case 3:
      if (const auto p = Number(r.text); p && *p >= 1 && *p <= 3) shell::OnControlClick(c, "Tou", *p);
      break;
    case 4:
      if (const auto key = Number(r.text); key && *key > 0 && *key < 256) shell::OnKey(c, *key, "Pic1", -1);
      break;
    case 5:
      if (const auto p = Number(r.text); p && model::ValidPosition(*p)) table::ShowPlayerInfo(c, *p);
      break;
    default:
      break;
  }
}

void CountDown(Client& c) {
  ItemState& items = S(c);
  // Runs once per heartbeat, so 20 passes make a second. Passes count only while the countdown is
  // on.
  if (!items.countdownOn || ++items.countdownPasses < kPollsPerSecond) return;
  items.countdownPasses = 0;
  --items.countdownSeconds;
  // The player has already clicked, and the label now belongs to the count-up, so it is left
  // alone.
  if (items.ownChestOpened) {
    items.countdownOn = false;
    return;
  }
  if (HasPrize(items, 0)) {
    ShowChoiceLabel(c, kPickChest, items.countdownSeconds);
    if (items.countdownSeconds <= 0) {
      // Both flags change before OpenChest, whose glide waits: a heartbeat or click in that time
      // must not open a second chest.
      items.countdownOn = false;
      items.ownChestOpened = true;
      OpenChest(c, std::uniform_int_distribution<int>(0, 3)(items.random));
    }
  } else {
    ShowChoiceLabel(c, kWaitPlayer, items.countdownSeconds);
    // Starting from 5, the other players' chests open when the display reaches 2, after three
    // seconds.
    if (items.countdownSeconds <= 2) {
      items.countdownOn = false;
      OpenChest(c, -1);
    }
  }
}

}  // namespace

void CreateItemControls(scene::Scene& s) {
  s.Add("ImgProp", 0, scene::ControlKind::Image);
  s.Add("LbProp", -1, scene::ControlKind::Label);
}

void PlaceItemControls(Client& c) {
  const ChestLayout& l = c.items.layout;
  for (int i = 0; i <= l.lastChest; ++i) {
    const auto pi = static_cast<std::size_t>(i);
    table::PlaceScaled(c, Chest(c, i), l.x[pi], l.y[pi], l.closedW, l.closedH);
  }
  PlaceChoiceLabel(c);
}

void OnOwnProfileItems(Client& c, bool itemsForbidden) {
  ItemState& items = S(c);
  // State 0 means not started and is the only one that goes on; -1 is switched off or still
  // starting, and above 0 the component runs.
  if (items.state != 0) return;
  if (itemsForbidden || c.shell.launch.ItemsEnabled != 1) {
    items.state = -1;
    return;
  }
  LoadItemPlugin(c);
}

void LoadItemPlugin(Client& c) {
  ItemState& items = S(c);
  scene::Control& bank = c.scene.At("Bank");
  c.scene.BringToFront(bank);
  // The mask keeps 31 bits of the clock, and adding 1 makes the seed nonzero without overflow.
  items.random.seed(static_cast<unsigned>(c.platform.clock.NowMs() & 0x7FFFFFFF) + 1U);
  ClearScores(items);

  platform::ItemInit init;
  init.playerName = c.shell.launch.PlayerName;
  init.loginKey = c.shell.launch.LoginKey;
  init.sizeMode = c.shell.ScaleX == 1.0 ? 1 : 2;
  init.itemGameId = c.shell.launch.ItemGameId;
  // EndItemGame keeps the object, so a later start uses it again and only initialises it anew.
  if (items.object == nullptr && c.shell.TableActive && items.loader != nullptr) {
    items.object = items.loader->Create(init);
  }
  if (items.object == nullptr || !c.shell.TableActive) {
    items.state = -1;
    return;
  }

  items.state = -1;  // while it starts
  if (!items.object->Initdll(init.playerName, init.loginKey, init.sizeMode, init.itemGameId)) {
    // Asked again with the next own profile, but said only once.
    if (!items.startRefusalSaid)
      c.platform.process.Warn("qimbo: the item plug-in did not start; playing without items");
    items.startRefusalSaid = true;
    items.plugin = nullptr;
    items.state = 0;
    // The pointer is dropped before Release, so nothing here still refers to the component
    // afterwards.
    items.object = nullptr;
    if (items.loader != nullptr) items.loader->Release();
    return;
  }
  platform::ChestInfo info;
  const bool pick = items.object->GetBaoInfo(info);
  TakeLayout(items, info);
  items.state = pick ? 2 : 1;
  for (int i = 0; i <= items.layout.lastChest; ++i) {
    scene::Control& chest = c.scene.Add("ImgProp", i, scene::ControlKind::Image);
    c.scene.SetPicture(chest, kClosedChestPicture);
    HideChest(c, i);
  }
  // Placing visits each index up to lastChest, so it must come after the loop that creates those
  // controls.
  PlaceItemControls(c);
  // Set last: Loaded() becomes true only once the layout and chests are ready for the heartbeat.
  items.plugin = items.object;
}

void ResetItemDisplay(Client& c) {
  ItemState& items = S(c);
  if (items.displayResetDone) return;
  items.displayResetDone = true;
  HideAllChests(c);
  HideLabel(c);
  if (items.Loaded()) items.plugin->InitShowNext(true);
  ClearScores(items);
}

void EndItemGame(Client& c, int code) {
  ItemState& items = S(c);
  if (!items.Loaded()) return;
  items.plugin->InitExit(code);
  items.plugin = nullptr;
  // Back to 0, so the next own profile can start the component again; a disabled state of -1
  // stays.
  if (items.state > 0) items.state = 0;
  // The timer and both flags go together, or a later tick or heartbeat would carry on a chest game
  // whose component is gone.
  StopTimerProp(c);
  items.countdownOn = false;
  items.countingUp = false;
  HideAllChests(c);
  HideLabel(c);
  // A chest game cut short still owes the player the hand's sheet: the heartbeat brings it.
  items.scoresFetched = false;
  items.endDisplayClosing = false;
}

void EndItemGameAfterDisplay(Client& c) {
  if (c.items.Loaded() && c.items.endDisplayRunning) {
    c.items.endDisplayClosing = true;
    return;
  }
  EndItemGame(c, 0);
}

void ItemPoll(Client& c) {
  ItemState& items = S(c);
  if (!items.Loaded()) return;
  // A negative count is read as no requests.
  const int pending = std::clamp(items.plugin->CheckSendBuff(), 0, kMaxRequestsPerPoll);
  // Carrying out a request can end the component's game or the program, so both are tested again
  // before each one.
  for (int k = 0; k < pending && items.Loaded() && !c.ended; ++k) {
    platform::ItemRequest request;
    items.plugin->GetSendBuff(request);
    CarryOut(c, request);
  }
  if (items.Loaded()) CountDown(c);
}

void BeginItemEndOfHand(Client& c) {
  ItemState& items = S(c);
  items.endDisplayRunning = true;
  items.scoresFetched = false;
  ClearScores(items);
  // The pointer is used without a test here, so the caller must have made sure the component is
  // loaded.
  items.plugin->InitShowEnd();
}

void SettlementPoll(Client& c) {
  if (!c.results.SettlementPending) return;
  ItemState& items = S(c);
  if (items.scoresFetched) return;  // the chest game brings the sheet
  if (!items.Loaded() || !items.scoreReady) {
    ShowSheet(c);
    return;
  }
  platform::ItemScoreInfo info;
  // scoreReady stays set on this return, which is what makes the next heartbeat ask again.
  if (items.plugin->GetScoreInfo(info) != 1) return;
  items.scoreReady = false;
  items.ownChestOpened = false;
  for (std::size_t p = 0; p < 4; ++p) {
    items.ItemResultText[p] = p < info.lines.size() ? Plain(info.lines[p]) : std::string();
    const double coins = p < info.coins.size() ? info.coins[p] : 0;
    // An amount that is not finite counts as 0 here; Clamp would have turned it into the largest
    // loss.
    items.ItemResultAmount[p] = std::isfinite(coins) ? std::clamp(coins, -kMaxCoins, kMaxCoins) : 0;
    items.ItemResultName[p] = p < info.names.size() ? Plain(info.names[p]) : std::string();
    items.ItemPrizeText[p] = p < info.prizes.size() ? Plain(info.prizes[p]) : std::string();
  }
  if (items.PlayerPicksChest()) {
    // Must be set before the call: StartChestGame clears it when there is nothing to show, and
    // setting it afterwards would keep the sheet away.
    items.scoresFetched = true;
    StartChestGame(c);
  } else {
    ShowSheet(c);
  }
}

void StartChestGame(Client& c) {
  ItemState& items = S(c);
  HideLabel(c);
  items.chosenChest.fill(-1);
  // The first position with a name or prize decides the game: position 0 means the player picks,
  // any other means chests open for the others.
  int first = -1;
  for (std::size_t p = 0; p < 4 && first < 0; ++p) {
    if (!items.ItemResultName[p].empty() || !items.ItemPrizeText[p].empty()) first = static_cast<int>(p);
  }
  if (first < 0) {
    items.scoresFetched = false;
    ShowSheet(c);
    return;
  }
  const ChestLayout& l = items.layout;
  auto place = [&](int i, bool enabled) {
    if (i > l.lastChest) return;
    scene::Control& chest = Chest(c, i);
    const auto pi = static_cast<std::size_t>(i);
    c.scene.SetPicture(chest, kClosedChestPicture);
    table::PlaceScaled(c, chest, l.x[pi], l.y[pi], l.closedW, l.closedH);
    c.scene.SetVisible(chest, true);
    c.scene.SetEnabled(chest, enabled);
    c.scene.BringToFront(chest);
  };
  PlaceChoiceLabel(c);
  if (first == 0) {
    if (items.PlayerPicksChest()) {
      for (int i = 0; i < kChestGroup; ++i) place(i, true);
    }
    ShowChoiceLabel(c, kPickChest, kChestSeconds);
  } else {
    int group = 0;
    for (std::size_t p = 1; p < 4; ++p) {
      if (!HasPrize(items, p)) continue;
      // Groups are handed out without gaps: with prizes at positions 1 and 3, these get chests 0-4
      // and 5-9.
      const int base = group * kChestGroup;
      for (int i = base; i < base + kChestGroup; ++i) place(i, false);
      const int chosen = base + std::uniform_int_distribution<int>(0, 3)(items.random);
      // If the layout has too few places for this group, -1 leaves the position without a chest to
      // open or fly.
      items.chosenChest[p] = chosen <= l.lastChest ? chosen : -1;
      ++group;
    }
    ShowChoiceLabel(c, kWaitOthers, kChestSeconds);
  }
  items.countdownOn = true;
  items.countdownPasses = 0;
  items.countdownSeconds = kChestSeconds;
}

void OpenChest(Client& c, int index) {
  ItemState& items = S(c);
  if (index >= 0) {
    if (index > items.layout.lastChest) return;
    // Recorded so that FinishCountUp can bring this chest back opened and send it to the player.
    items.chosenChest[0] = index;
    OpenOneChest(c, index);
  } else {
    for (std::size_t p = 1; p < 4; ++p) OpenOneChest(c, items.chosenChest[p]);
  }
  if (!items.Loaded()) return;  // the component went away while the chests moved
  if (items.PlayerPicksChest()) items.plugin->ShowGif(1, true);

  // Set only after the glides, so a label time-out ticking meanwhile is still handled as one.
  items.countingUp = true;
  items.countStep = 0;
  items.shownCoins.fill(0);
  items.amountWidth = 0;
  for (double coins : items.ItemResultAmount) {
    if (coins != 0) items.amountWidth = std::max(items.amountWidth, table::FormatNumber(coins).size());
  }
  const ChestLayout& l = items.layout;
  scene::Control& label = Label(c);
  table::PlaceScaled(c, label, l.labelX - kChoiceLabelWidth / 2, l.labelY - kLabelHeight / 2,
                     kChoiceLabelWidth, kLabelHeight);
  c.scene.SetColor(label, kYellow);
  c.scene.SetAlignment(label, scene::TextAlign::Center);
  c.scene.SetText(label, CoinLines(items, items.shownCoins));
  c.scene.SetVisible(label, true);
  c.scene.BringToFront(label);
  platform::Timer& timer = TimerProp(c);
  timer.SetInterval(l.interval);
  timer.SetEnabled(true);
}

void TimerPropTick(Client& c) {
  ItemState& items = S(c);
  platform::Timer& timer = TimerProp(c);
  // Stopped on entry and restarted only where another tick is wanted, so the waits in
  // FinishCountUp cannot overlap with a new tick.
  timer.SetEnabled(false);
  if (!items.countingUp) {
    if (++items.labelTicks >= items.labelTicksWanted) {
      HideLabel(c);
    } else {
      timer.SetEnabled(true);
    }
    return;
  }
  ++items.countStep;
  // With 5 steps and 100 coins, four ticks show 20, 40, 60 and 80 and the fifth finishes with 100.
  // A single step goes straight to the end.
  if (items.countStep < items.layout.steps) {
    for (std::size_t p = 0; p < 4; ++p) items.shownCoins[p] += items.ItemResultAmount[p] / items.layout.steps;
    c.scene.SetText(Label(c), CoinLines(items, items.shownCoins));
    timer.SetEnabled(true);
    return;
  }
  FinishCountUp(c);
}

void OnChestClick(Client& c, int index) {
  ItemState& items = S(c);
  if (index < 0 || index > items.layout.lastChest) return;
  // When the player has no choice to make, a click merely clears the chests away.
  if (!items.PlayerPicksChest()) {
    HideAllChests(c);
    return;
  }
  // Only the player's own five chests take a click, and only the first.
  if (items.ownChestOpened || !items.countdownOn || index >= kChestGroup || !Chest(c, index).enabled) return;
  items.ownChestOpened = true;
  OpenChest(c, index);
}

void OnBankClick(Client& c) {
  NotifyBankState(c, 0);
}

void OnBankHover(Client& c) {
  // The flag keeps repeated pointer events from setting the same picture again.
  if (c.items.bankHover) return;
  c.items.bankHover = true;
  c.scene.SetPicture(c.scene.At("Bank"), kBankHoverPicture);
}

void OnBankLeft(Client& c) {
  if (!c.items.bankHover) return;
  c.items.bankHover = false;
  c.scene.SetPicture(c.scene.At("Bank"), kBankPicture);
}

void NotifyBankState(Client& c, int state) {
  if (c.items.Loaded()) c.items.plugin->setbankstate(state);
}

// The result points into the client's own state and its bytes are replaced at the component's next
// start. It can be an empty list if the component gave no picture.
const std::vector<std::uint8_t>* ItemPicture(const Client& c, int id) {
  if (id == kClosedChestPicture) return &c.items.closedChest;
  if (id == kOpenedChestPicture) return &c.items.openedChest;
  return nullptr;
}

}  // namespace qimbo::items
