#include <string>

#include "commands/handlers.h"
#include "commands/leaving.h"
#include "commands/profile.h"
#include "commands/seating.h"
#include "items/item_flow.h"
#include "net/transport.h"
#include "results/hero_board.h"
#include "shell/hall.h"
#include "shell/web_panels.h"
#include "sound/sound.h"
#include "state/client.h"
#include "table/geometry.h"
#include "table/layout.h"
#include "table/player_panels.h"
#include "table/seat_change.h"
#include "table/sprites.h"
#include "table/table_reset.h"

namespace qimbo::commands {

// Login and seating: the login reply, seat names, player profiles, ready marks and the table's status.
//
// Frame layouts (received):
// clang-format off
//   18 LoginResult  value[3] 1 accepted / 2 not seated in the hall / other refused; value[0] time-outs before
//                   auto-play; value[1] low nibble = turn seconds / 2; bytes 16-115 advertisement address
//   3  SeatNames    Seat = the seat; bytes 16-31 its account name (decoded by the link into DecodedNames)
//   20 PlayerInfo   Seat = the seat (0 newcomer, 15 own seat unlocking start); bytes 16-237 the profile;
//                   208 ready; 234-237 the table's wealth value; 238 dice doubling; 255 items disabled
//   23 PlayerReady  value[3] 1 = ready; bytes 16-31 the account name
//   16 TableStatus  value[3] 0 table opening (value[1] 0 round over / 1 random seats, value[2] 1 change seats
//                   now, bytes 16-19 wealth) or 2 game start (Seat = dealer, bytes 268-271 reconnect ticket)
// clang-format on

namespace {

constexpr std::uint32_t kHallLoginAccepted = 771;
constexpr std::uint32_t kHallLoginRefused = 22;
constexpr const char* kOperatorAddress = "www.qimbo.example";
constexpr const char* kVoiceSet = "27";
constexpr const char* kVoiceTones[4] = {"10", "20", "30", "40"};

std::uint8_t OwnSeatNumber(const Client& c) {
  return model::SeatIndex(model::OwnSeatBit(c.table));
}

void ShowInFront(Client& c, scene::Control& control) {
  c.scene.SetVisible(control, true);
  c.scene.BringToFront(control);
}

void SetLine(Client& c, int line, const std::string& text) {
  scene::Control& list = c.scene.At("Sysmsg", line);
  c.scene.ClearLines(list);
  if (!text.empty()) c.scene.AddLine(list, text);
}

void ShowWealth(Client& c, bool on) {
  c.scene.SetVisible(c.scene.At("Imgwealth"), on);
  c.scene.SetVisible(c.scene.At("lbwealth"), on);
}

bool IsSeatBit(std::uint8_t seat) {
  return seat == 1 || seat == 2 || seat == 4 || seat == 8;
}

// Everyone else is ready and a hand has been played: the table is cleared for the next one and the own start
// waits for the server.
void CheckAllReady(Client& c) {
  for (int p = 1; p < 4; ++p) {
    if (!c.scene.At("OK", p).visible) return;
  }
  if (!c.game.HandStarted) return;
  table::LoadGifPicture(c, c.pictures.ButtonPictures[6], c.scene.At("AnNiu", 2));
  c.view.ButtonLocked[2] = -1;
  table::ResetTable(c);
  c.table.TableResetDone = model::kTrue;
}

// The table comes to the front for a game about to start, unless the boss key has hidden it.
void BringTableForward(Client& c) {
  c.scene.SetMinimized(c.scene.At(scene::kMainForm), false);
  shell::MinimizeHallWindow(c);
}

// Position of a profile frame's seat; -1 when there is nowhere to put it.
int ProfilePosition(Client& c, std::uint8_t seat) {
  if (seat == 15) {
    c.view.ButtonLocked[2] = 0;  // the server lets the own seat start
    return 0;
  }
  if (IsSeatBit(seat)) return (OwnSeatNumber(c) - model::SeatIndex(seat)) & 3;
  if (seat != 0) return 0;

  // A newcomer whose seat is not known yet takes the first empty panel.
  int p = 1;
  if (c.game.OthersPresent >= 1) {
    p = -1;
    for (int q = 1; q < 4; ++q) {
      if (c.scene.At("Nid", q).text.empty()) {
        p = q;
        break;
      }
    }
  }
  if (p < 0) return -1;  // three others are seated already: the own panel is never overwritten
  if (c.game.OthersPresent < 3 && ++c.game.OthersPresent == 3 && !c.game.HandStarted) {
    BringTableForward(c);
  }
  return p;
}

void RegisterWithItems(Client& c, int p) {
  if (!c.items.Loaded() || c.table.profiles[static_cast<std::size_t>(p)].coins <= 0) return;
  const model::PlayerProfile& profile = c.table.profiles[static_cast<std::size_t>(p)];
  const model::PositionRecord& r = c.table.custom[static_cast<std::size_t>(p)];
  platform::ItemUser user;
  user.nickname = profile.nickname;
  user.accountName = r.accountName;
  user.seat = r.Seat != 0 ? r.Seat : model::PowerOfTwo(static_cast<std::uint8_t>(p));
  user.position = p;
  user.hasCredit = profile.credit != 0;
  user.sex = profile.sex;
  user.title = profile.title;
  user.avatarCode = profile.avatarCode;
  if (!c.items.plugin->SetUserinfo(user)) {
    items::EndItemGame(c, 0);
    c.items.state = -1;
    return;
  }
  scene::Control& avatar = c.scene.At("Tou", p);
  c.scene.SetVisible(avatar, false);
  c.scene.SetEnabled(avatar, false);
  c.items.plugin->rec_state(2, true, p);
}

void ShowPanel(Client& c, int p) {
  ShowPlayerPanel(c, p, AvatarNumber(c.table.profiles[static_cast<std::size_t>(p)].avatarCode));
}

void UpdateWealth(Client& c, int p, std::int32_t wealth) {
  c.game.WealthValue = wealth;
  if (wealth != 0) {
    c.game.SeatWealth[static_cast<std::size_t>(p)] = wealth;
    table::ShowWealthNumber(c, MinPositiveWealth(c), false);
  }
  ShowWealth(c, wealth != 0);
}

void SeatingAnimation(Client& c) {
  GameState& g = c.game;
  if (!g.SeatingPending || g.FrameGroupCount != 4) return;
  g.SeatingPending = false;
  g.FrameGroupCount = 5;
  DrawSeatTiles(c, OwnSeatNumber(c));
  ShowCompass(c);
  c.view.ButtonLocked[5] = 0;
  c.view.ButtonLocked[6] = 0;
  AssignVoices(c);
}

// Watch mode keeps the four profile frames that rebuild the watched seats; the fourth goes on as a profile.
bool KeepWatchProfile(Client& c) {
  for (std::size_t i = 0; i < c.game.WatchProfileFrames.size(); ++i) {
    net::CommandFrame& slot = c.game.WatchProfileFrames[i];
    if (slot[3] != 0) continue;
    slot = c.link.Msg;
    if (i != 3) return false;
    RebuildWatchedSeats(c);
    return true;
  }
  return false;  // a fifth frame has no place
}

void TableOpening(Client& c, const net::CommandRecord& info) {
  GameState& g = c.game;
  scene::Scene& s = c.scene;
  if (info.value[1] == 0) g.RoundFinished = true;
  if (g.GameStarting) {
    g.GameStarting = false;
    c.shell.InGame = false;
  }
  if (!c.shell.WatchMode) {
    if (info.value[1] == 1) g.RandomSeatMode = true;
    table::PlaceOwnClock(c);
    table::PlaceClockNumber(c);
    scene::Control& shuffle = s.At("ImgShuffle");
    s.Move(shuffle, table::SX(c, 136), table::SY(c, 520));
    s.Move(s.At("LblShuffle"), shuffle.x, shuffle.y + table::SY(c, 6));
    g.SeatChangePrepared = true;
    s.Move(s.At("WebBrowser2"), shuffle.x, shuffle.y + shuffle.h, shuffle.w, 2 * shuffle.h);
    if (info.value[2] == 1) {
      table::ShowSeatChange(c);
      g.SeatChangeAnimating = true;
    }
  }
  if (info.value[2] == 1) return;
  g.WealthValue = Le32(c.link.Msg, 16);
  if (g.WealthValue != 0) table::ShowWealthNumber(c, g.WealthValue, true);
  ShowWealth(c, g.WealthValue != 0);
}

void GameStart(Client& c, const net::CommandRecord& info) {
  GameState& g = c.game;
  scene::Scene& s = c.scene;
  s.SetText(s.At("Zhuang"), DealerWindName(info.Seat));
  for (model::PositionRecord& r : c.table.custom) {
    if (r.Seat == info.Seat) {
      r.isDealer = model::kTrue;
      break;
    }
  }
  if (s.At(scene::kMainForm).minimized && !c.shell.bossFlag) BringTableForward(c);
  for (std::size_t i = 0; i < 3; ++i) g.OtherAccountNames[i] = c.table.custom[i + 1].accountName;
  c.link.ReconnectTicket = Le32(c.link.Msg, net::kTicketOffset);
  for (const char* name : {"ImgShuffle", "LblShuffle", "WebBrowser2"}) s.SetVisible(s.At(name), false);
  g.GameStarting = true;
  // A new game: the reconnect attempts of an earlier loss count no more.
  if (c.link.reconnectAttempts > 0) c.link.reconnectAttempts = 0;
}

}  // namespace

void ShowPlayerPanel(Client& c, int p, int avatar) {
  if (!model::ValidPosition(p)) return;
  const auto pi = static_cast<std::size_t>(p);
  const model::PlayerProfile& profile = c.table.profiles[pi];
  const int n = avatar >= 0 && avatar < static_cast<int>(c.pictures.AvatarPictures.size()) ? avatar : 0;
  table::LoadGifPicture(c, c.pictures.AvatarPictures[static_cast<std::size_t>(n)], c.scene.At("Tou", p));
  c.game.avatarOf[pi] = static_cast<std::int16_t>(n);
  c.game.heroNames[pi] = profile.nickname;
  results::ShowHeroSeat(c, p, profile.nickname, c.pictures.AvatarPictures[static_cast<std::size_t>(n)]);
  c.scene.SetText(c.scene.At("Nid", p), "[" + profile.title + "] " + profile.nickname);
  c.scene.SetText(c.scene.At("Cash", p), table::FormatNumber(profile.coins) + "金币");
  c.scene.SetText(c.scene.At("Level", p), profile.levelName);
}

const char* DealerWindName(std::uint8_t seatBit) {
  static constexpr const char* kDealerWinds[] = {"南", "西", "北", "东"};
  return kDealerWinds[model::SeatIndex(seatBit) & 3];
}

std::int32_t MinPositiveWealth(const Client& c) {
  std::int32_t least = 0;
  for (const std::int32_t w : c.game.SeatWealth) {
    if (w > 0 && (least == 0 || w < least)) least = w;
  }
  return least;
}

void DrawSeatTiles(Client& c, int ownSeatNumber) {
  sound::PlayTableSound(c, sound::kDraw);
  const double w = table::SX(c, table::kHandSizes[0].w);
  const double h = table::SY(c, table::kHandSizes[0].h);
  const double left = (table::TableWidthPx(c) - 4 * w) / 2;
  const double top = (table::TableHeightPx(c) - h) / 2;
  for (int n = 0; n < 4; ++n) {
    c.scene.Move(table::Sprite(c, n), left + n * w, top, w, h);
    table::ShowTilePicture(c, n, table::kStandingBack);
    c.scene.BringToFront(table::Sprite(c, n));
  }
  c.platform.clock.SleepSeconds(0.5);
  // The turned tile names the own wind: east, south, west or north in the big set.
  const int chosen = static_cast<int>(c.game.rng() % 4);
  table::ShowTilePicture(c, chosen, 147 - (ownSeatNumber & 3));
  c.platform.clock.SleepSeconds(0.5);
  for (int n = 0; n < 4; ++n) c.scene.SetVisible(table::Sprite(c, n), false);
}

void ShowCompass(Client& c) {
  if (c.table.custom[0].Seat == 0) c.table.custom[0].Seat = 1;
  scene::Control& compass = c.scene.At("ZhiNan");
  table::LoadGifPicture(c, c.pictures.CompassPictures[OwnSeatNumber(c)], compass);
  c.scene.SetVisible(compass, true);
}

void AssignVoices(Client& c) {
  GameState& g = c.game;
  g.MaleVoiceUsed.fill(false);
  g.FemaleVoiceUsed.fill(false);
  g.rng.seed(static_cast<std::uint32_t>(c.platform.clock.NowMs()) | 1u);
  for (std::size_t p = 0; p < 4; ++p) {
    model::PlayerProfile& profile = c.table.profiles[p];
    if (profile.sex == 0 || profile.sex == 1) {
      std::array<bool, 4>& used = profile.sex == 1 ? g.MaleVoiceUsed : g.FemaleVoiceUsed;
      std::size_t r = g.rng() % 4;
      if (used[r]) {
        for (std::size_t q = 0; q < 4; ++q) {
          if (!used[q]) {
            r = q;
            break;
          }
        }
      }
      used[r] = true;
      profile.voiceSet = kVoiceSet;
      profile.voiceTone = kVoiceTones[r];
    }
    profile.voiceKind = profile.sex != 0 ? 3 : 2;
    g.recordTones[p] = profile.voiceTone;
  }
}

void HandleSeatNames(Client& c, net::CommandRecord&) {
  GameState& g = c.game;
  g.RandomSeatMode = false;
  if (!c.shell.WatchMode) net::SetKeepAlive(c, false);
  for (int p = 0; p < 4; ++p) c.scene.SetVisible(c.scene.At("OK", p), false);
  g.RoundFinished = false;
  const int before = g.FrameGroupCount++;
  g.SeatingPending = true;
  if (before != 3) return;

  g.FrameGroupCount = 0;
  table::LoadGifPicture(c, c.pictures.ButtonPictures[6], c.scene.At("AnNiu", 2));
  c.view.ButtonLocked[2] = -1;
  int own = -1;
  // The server names the seats as the login request named the player: a long name comes back cut.
  const std::string ownName = net::NameAsSent(c.shell.launch.PlayerName);
  for (int s = 3; s >= 0; --s) {
    if (c.link.DecodedNames[static_cast<std::size_t>(s)] == ownName) {
      own = s;
      break;
    }
  }
  if (own >= 0) {
    // Every seat drawn from the own seat's point of view: position p holds seat (own - p) mod 4.
    for (int p = 0; p < 4; ++p) {
      const int seat = (own - p) & 3;
      model::PositionRecord& r = c.table.custom[static_cast<std::size_t>(p)];
      r.Seat = model::PowerOfTwo(static_cast<std::uint8_t>(seat));
      r.accountName = c.link.DecodedNames[static_cast<std::size_t>(seat)];
    }
  }
  if (c.items.Loaded()) {
    for (int p = 1; p < 4; ++p) c.items.plugin->ClearUser(p);
  }
}

void HandleTableStatus(Client& c, net::CommandRecord& info) {
  switch (info.value[3]) {
    case 0:
      TableOpening(c, info);
      break;
    case 1:
      OnPlayersQuit(c, info);
      break;
    case 2:
      GameStart(c, info);
      break;
    default:
      OnCoinsTooLow(c, info);
      break;
  }
}

void HandleLoginResult(Client& c, net::CommandRecord& info) {
  // A (re)login starts clean: nothing of an earlier table's result is held back any more.
  c.link.loginPending = false;
  c.link.deferPlayerLeft = false;
  net::DropItemFrameHolds(c);
  c.game.resultShown = false;
  c.game.HandStarted = false;
  c.game.gameTotals.fill(0);
  net::SetKeepAlive(c, true);

  if (info.value[3] != 1) {
    shell::NotifyHall(c, kHallLoginRefused);
    SetLine(c, 1, "");
    SetLine(c, 0,
            info.value[3] == 2 ? "启动游戏失败，请重新在大厅就座后进入游戏！" : "验证错误，请重新登陆游戏！");
    shell::RestoreHallWindow(c);
    EndProgramOnFault(c, info.value[3] == 2 ? "the game server could not start the game for this seat"
                                            : "the game server refused the login key");
    return;
  }
  c.shell.TableActive = true;
  shell::NotifyHall(c, kHallLoginAccepted);
  c.loop.TimeoutsBeforeAutoPlay = info.value[0];
  c.link.reconnectAllowed = true;
  c.game.loginEstablished = true;
  SetLine(c, 0, "连接服务器成功！");
  SetLine(c, 1, std::string("欢迎进入Qimbo ") + kOperatorAddress);
  c.table.CountdownReset = c.shell.RobotMode ? 1 : static_cast<std::int16_t>((info.value[1] & 15) * 2);
  if (c.shell.robotFromStart) {
    // The seat the computer player takes from the start is switched as the hidden phrase switches it once
    // the player sits at the table: its robot acts at the next second of every turn.
    c.shell.RobotMode = true;
    c.table.CountdownReset = 0;
  }
  c.game.AdAddress = net::DecodeByteText(std::span<const std::uint8_t>(c.link.Msg).subspan(16, 100));
  if (!c.game.AdAddress.empty()) {
    c.game.AdPage = c.game.AdAddress + ".gamead";
    // Once its page has failed, the panel beside the bird stays away for the whole run.
    if (!c.shell.AdPanelFailed) {
      scene::Control& panel = c.scene.At("WebBrowser1");
      c.scene.SetText(panel, c.game.AdAddress);
      c.scene.SetVisible(panel, true);
      shell::NavigateWebPanel(c, shell::kAdPanel, c.game.AdAddress);
    }
  }
}

void HandlePlayerInfo(Client& c, net::CommandRecord& info) {
  GameState& g = c.game;
  const net::CommandFrame& msg = c.link.Msg;
  const std::uint8_t seat = info.Seat & 0x0F;
  c.shell.GameOverFlag = false;
  if (c.shell.WatchMode && !KeepWatchProfile(c)) return;

  if (c.TimerShuffle->Enabled() || c.scene.At("LblShuffle").visible || g.SeatChangePrepared) {
    table::EndSeatChange(c);
  }
  c.scene.SetVisible(c.scene.At("WebBrowser2"), false);

  const std::string account = net::DecodeByteText(std::span<const std::uint8_t>(msg).subspan(168, 16));
  if (g.SeatingPending) ++g.FrameGroupCount;

  if (IsSeatBit(seat) && seat == model::OwnSeatBit(c.table)) {
    // The own profile again: only the item registration and the own wealth change.
    RegisterWithItems(c, 0);
    UpdateWealth(c, 0, Le32(msg, 234));
    SeatingAnimation(c);
    return;
  }
  const int p = ProfilePosition(c, seat);
  if (p >= 0) {
    const auto pi = static_cast<std::size_t>(p);
    c.table.custom[pi].accountName = account;
    if (msg[208] == 1) ShowInFront(c, c.scene.At("OK", p));
    ParseProfile(c.table.profiles[pi], msg);
    items::OnOwnProfileItems(c, msg[255] != 0);
    RegisterWithItems(c, p);
    CheckAllReady(c);
    ShowPanel(c, p);
    if (g.OthersPresent == 3 && !c.table.TableResetDone) {
      table::ResetTable(c);
      c.table.TableResetDone = model::kTrue;
      SetLine(c, 0, "游戏将在15秒内开始");
    }
    c.scene.SetVisible(c.scene.At("lbfont", 0), msg[238] != 0);
    const std::int32_t wealth = Le32(msg, 234);
    c.scene.SetVisible(c.scene.At("lbfont", 1), wealth != 0);
    c.scene.SetVisible(c.scene.At("lbfont", 2), wealth != 0);
    UpdateWealth(c, p, wealth);
  }
  SeatingAnimation(c);
}

void HandlePlayerReady(Client& c, net::CommandRecord& info) {
  const std::string account = net::DecodeByteText(std::span<const std::uint8_t>(c.link.Msg).subspan(16, 16));
  if (info.value[3] == 1) {
    for (int p = 0; p < 4; ++p) {
      if (c.table.custom[static_cast<std::size_t>(p)].accountName == account &&
          !c.scene.At("Nid", p).text.empty()) {
        ShowInFront(c, c.scene.At("OK", p));
      }
    }
  }
  CheckAllReady(c);
}

}  // namespace qimbo::commands
