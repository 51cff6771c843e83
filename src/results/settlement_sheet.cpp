#include "results/settlement_sheet.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "results/boards.h"
#include "results/hand_record.h"
#include "results/hero_board.h"
#include "results/settlement_totals.h"
#include "state/client.h"
#include "table/player_panels.h"
#include "table/sprites.h"

namespace qimbo::results {

namespace {

constexpr int kContinuePicture = 6;  // the continue pair of the start button
constexpr int kNextHandSeconds = 15;
constexpr int kRobotNextHandSeconds = 3;  // a robot seat does not keep the table waiting

std::string Number(double v) {
  return table::FormatNumber(v);
}

scene::Control& Column(Client& c, int index) {
  return c.scene.At("State", index, kScoreBoard);
}

constexpr std::size_t kColourDigits = 8;
constexpr std::uint32_t kHighestColour = 0xFFFFFF;

// The colour an item line ends with: its last eight characters, all digits, as a number up to 16777215.
std::optional<std::uint32_t> TrailingColour(const std::string& piece) {
  if (piece.size() < kColourDigits) return std::nullopt;
  const std::string digits = piece.substr(piece.size() - kColourDigits);
  if (!std::all_of(digits.begin(), digits.end(), [](char d) { return d >= '0' && d <= '9'; }))
    return std::nullopt;
  const unsigned long value = std::stoul(digits);
  if (value > kHighestColour) return std::nullopt;
  // The component writes a Windows colour, 0x00BBGGRR (255 is red); the scene's colours are 0xRRGGBB.
  const auto bgr = static_cast<std::uint32_t>(value);
  return (bgr & 0xFFu) << 16 | (bgr & 0xFF00u) | (bgr >> 16 & 0xFFu);
}

// The number a caption starts with ("2", "10倍" -> 10); 0 when it starts with none.
double LeadingNumber(const std::string& text) {
  return std::strtod(text.c_str(), nullptr);
}

// The dealer challenge of the hand: who challenged, whether the dealer kicked back, and how the table voted
// on kong payments in a drawn hand, as the challenge and vote commands kept them.
void ReadChallengeState(const Client& c, PaymentInputs& in) {
  in.challengeState = c.game.ChallengeState;
  in.kickFlag = c.game.KickFlag;
  in.drawKongRule = c.game.DrawKongRule;
}

// The header of a column: the room's stake and the coins the player brought into the hand.
void AppendHeader(Client& c, int p) {
  const auto pi = static_cast<std::size_t>(p);
  scene::Control& column = Column(c, p);
  c.scene.AddLine(column, "   房间底金:  " + Number(c.results.ScoreTable[kRowStake][pi]));
  c.scene.AddLine(column, " ");
  c.scene.AddLine(column, "初始金币:" + Number(c.table.profiles[pi].coins));
  c.scene.AddLine(column, " ");
}

// The doublings and totals under the explanation lines.
void AppendTotals(Client& c, int p) {
  const auto pi = static_cast<std::size_t>(p);
  scene::Scene& s = c.scene;
  scene::Control& column = Column(c, p);
  const std::int32_t handScore = c.table.custom[pi].handScore;
  const bool dice = c.game.DiceDoubling != 0;
  const std::string& diceCaption = s.At("lblDifen").text;
  Doublings d;
  d.wealthCaption = LeadingNumber(s.At("lbwealth").text);
  d.diceCaption = LeadingNumber(diceCaption);
  d.wealthValue = c.game.WealthValue;
  d.diceDoubling = dice;
  if (const auto q = Subtotal(handScore, d)) s.AddLine(column, "小计:" + Number(*q) + "金币");
  if (dice) s.AddLine(column, "骰子加倍 ×" + diceCaption);
  if (c.game.WealthValue != 0) s.AddLine(column, "财富加倍 ×" + c.game.keptWealthText);
  s.AddLine(column, "");
  s.AddLine(column, " 总分:" + std::to_string(handScore) + CurrencyWord(c.results.ScoreTable, p));
  s.AddLine(column, "");
  const bool capped = c.results.CapReached[pi] != 0 && c.game.WealthValue != 0;
  s.AddLine(column, capped ? "封顶" : " ");
}

// The item component's lines under a column: pieces separated by "|", each ending in an eight-digit colour
// that the whole column takes. A piece without a colour number is shown whole. The items' coins count towards
// the hand, the seat's coins and the game's total, once: only a seat with item lines has them, and its score
// data is then spent.
void AppendItemResults(Client& c, int p) {
  const auto pi = static_cast<std::size_t>(p);
  items::ItemState& items = c.items;
  scene::Scene& s = c.scene;
  scene::Control& column = Column(c, p);
  if (items.ItemResultText[pi].empty()) return;
  s.AddLine(column, "");
  const std::string text = items.ItemResultText[pi];
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t bar = std::min(text.find('|', start), text.size());
    std::string piece = text.substr(start, bar - start);
    if (const auto colour = TrailingColour(piece)) {
      s.SetColor(column, *colour);
      piece.resize(piece.size() - kColourDigits);
    }
    s.AddLine(column, piece);
    start = bar + 1;
  }
  s.AddLine(column, "");
  const double amount = items.ItemResultAmount[pi];
  ResultState& r = c.results;
  r.HandChange[pi] += amount;
  c.table.profiles[pi].coins += amount;
  c.game.gameTotals[pi] += amount;
  items.ItemResultAmount[pi] = 0;
  items.ItemResultText[pi].clear();
  // The seat's names and prizes go with it; the other seats' data still waits for their columns.
  items.ItemResultName[pi].clear();
  items.ItemPrizeText[pi].clear();
}

// The winners' note as the server wrote it, up to its first character of code 0.
std::string NoteShown(const std::string& note) {
  return note.substr(0, note.find('\0'));
}

// Between the sheet and the next hand: the player may go on at once with "继续", or the countdown does it.
void AwaitNextHand(Client& c) {
  scene::Scene& s = c.scene;
  for (int line = 0; line < 2; ++line) s.ClearLines(s.At("Sysmsg", line));
  s.AddLine(s.At("Sysmsg", 0), "请点击【继续】按钮继续游戏！");
  s.AddLine(s.At("Sysmsg", 1), "游戏将在15秒内开始");
  c.view.ButtonLocked[2] = 0;
  scene::Control& start = s.At("AnNiu", 2);
  table::LoadGifPicture(c, c.pictures.ButtonPictures[kContinuePicture], start);
  s.SetEnabled(start, true);
  c.shell.InGame = false;
  c.table.TableResetDone = model::kFalse;
  c.loop.turnCountdown.Disarm();
  c.table.OwnTurnTimer = model::kFalse;
  // The result has been seen: a player who left meanwhile may now leave the table too.
  c.link.deferPlayerLeft = false;

  if (c.shell.WatchMode) return;  // a watcher has no seat to make ready
  c.loop.startCountdown.Arm();
  c.table.Countdown = static_cast<std::int16_t>(c.shell.RobotMode ? kRobotNextHandSeconds : kNextHandSeconds);
  scene::Control& number = s.At("Number");
  s.SetText(number, std::to_string(c.table.Countdown));
  s.SetColor(number, scene::kGreen);
  scene::Control& timer = s.At("Time_Img");
  s.SetVisible(timer, true);
  s.SetVisible(number, true);
  s.BringToFront(timer);
  s.BringToFront(number);
}

}  // namespace

PaymentInputs GatherPaymentInputs(const Client& c) {
  PaymentInputs in;
  in.score = c.results.ScoreTable;
  in.kongs = c.table.KongRecords;
  for (std::size_t p = 0; p < 4; ++p) in.isDealer[p] = c.table.custom[p].isDealer;
  in.shovelDiscard = c.table.FirstDiscardMark[1] != 0;
  in.wildTile = c.table.WildTile;
  ReadChallengeState(c, in);
  return in;
}

void ShowSettlement(Client& c) {
  scene::Scene& s = c.scene;
  ResultState& r = c.results;
  r.SettlementPending = false;
  CreateScoreBoard(s);

  for (int p = 0; p < 4; ++p) {
    const auto pi = static_cast<std::size_t>(p);
    s.ClearLines(Column(c, p));
    s.ClearLines(Column(c, p + 4));
    r.HandChange[pi] = HandChange(r.ScoreTable, p);
    c.game.gameTotals[pi] += r.HandChange[pi];
    c.table.profiles[pi].levelName = LevelName(r.ScoreTable, p);
    s.SetText(s.At("Level", p), c.table.profiles[pi].levelName);
  }
  for (int p = 0; p < 4; ++p) AppendHeader(c, p);

  const PaymentLines explanation = BuildResultLines(GatherPaymentInputs(c));
  r.ScoreTable[kRowDoubleKong] = explanation.doubleKong;  // a double once used is gone
  c.game.KickFlag = explanation.kickFlag;                 // a dealer who answered 庄踹 stays marked
  for (int p = 0; p < 4; ++p) {
    for (const PaymentLine& line : explanation.columns[static_cast<std::size_t>(p)])
      s.AddLine(Column(c, p), line.text);
    s.AddLine(Column(c, p), std::string(30, '-'));
    s.AddLine(Column(c, p), " ");
  }

  for (int p = 0; p < 4; ++p) {
    const auto pi = static_cast<std::size_t>(p);
    CountHand(c.table.profiles[pi], r.HandChange[pi], c.table.custom[pi].handScore);
    AppendTotals(c, p);
  }
  const std::string note = NoteShown(r.WinnerNote) + std::to_string(r.WinnerPercent) + "%";
  for (int p = 0; p < 4; ++p)
    s.AddLine(Column(c, p), r.HandChange[static_cast<std::size_t>(p)] > 0 ? note : " ");

  HeroRow hero;
  hero.hand = c.game.HandNumber;
  for (int p = 0; p < 4; ++p) {
    const auto pi = static_cast<std::size_t>(p);
    const std::string word = CurrencyWord(r.ScoreTable, p);
    s.AddLine(Column(c, p), "最终分:" + Number(r.HandChange[pi]) + word);
    s.SetColor(Column(c, p), scene::kBlack);
    AppendItemResults(c, p);
    s.SetText(s.At("Cash", p), Number(c.table.profiles[pi].coins) + word);
    s.AddLine(Column(c, p + 4), "最终分：" + Number(r.HandChange[pi]) + word);
    hero.change[pi] = r.HandChange[pi];
    hero.word[pi] = word;
    hero.gameTotal[pi] = c.game.gameTotals[pi];
  }
  AddHeroRow(c, hero);

  for (int p = 0; p < 4; ++p) {
    const auto pi = static_cast<std::size_t>(p);
    const std::size_t avatar = static_cast<std::size_t>(c.game.avatarOf[pi]);
    if (avatar < c.pictures.AvatarPictures.size())
      table::LoadGifPicture(c, c.pictures.AvatarPictures[avatar], s.At("Tou", p, kScoreBoard));
    s.SetText(s.At("ID", p, kScoreBoard), c.game.heroNames[pi]);
  }

  if (!s.At(scene::kMainForm).minimized) ShowBoardCentred(c, kScoreBoard);
  AwaitNextHand(c);
  SaveHandRecord(c, c.game.HandNumber);
  // The item component showed its own end of the hand first: the sheet that followed it is its cue to go on.
  if (c.items.endDisplayRunning) {
    c.items.endDisplayRunning = false;
    if (c.items.Loaded()) c.items.plugin->InitShowNext(false);
  }
}

}  // namespace qimbo::results
