#include "commands/leaving.h"

#include <string>
#include <vector>

#include "commands/handlers.h"
#include "commands/seating.h"
#include "items/item_flow.h"
#include "net/reconnect.h"
#include "net/transport.h"
#include "shell/exit_dialogs.h"
#include "shell/main_loop.h"
#include "shell/session.h"
#include "state/client.h"
#include "table/layout.h"
#include "text/gbk.h"

namespace qimbo::commands {

// Players leaving and the end of the game.
//
// Frame layouts (received):
// clang-format off
//   21 PlayerLeft  bytes 16-31 the account name; byte 8 = 1: byte 16 is sent one higher than the character;
//                  value[1] 1 = the next game starts in 10 seconds (else 15)
//   22 GameOver    bytes 16-215 the message (code page 936), empty for the usual one
//   16 TableStatus value[3] 1 players quit, other than 0-2 coins too low: the low nibble of Seat lists the
//                  seats that remain; for coins too low value[1] holds the seats told to change rooms
// clang-format on

namespace {

constexpr const char* kLeftGame = "退出了游戏 ";
constexpr const char* kHistoryBoard = "Hero";

// "9:5:7": the time of day, each part without leading zeros.
std::string TimeStamp(const Client& c) {
  const int s = c.platform.clock.SecondsOfDay();
  return std::to_string(s / 3600 % 24) + ":" + std::to_string(s / 60 % 60) + ":" + std::to_string(s % 60);
}

void SetLine(Client& c, int line, const std::string& text) {
  scene::Control& list = c.scene.At("Sysmsg", line);
  c.scene.ClearLines(list);
  if (!text.empty()) c.scene.AddLine(list, text);
}

// What the table forgets of a player who has left. The account name, the title, the voice and the user id
// stay with the profile; the coins stay too when the game's end keeps the panels as they were.
void ForgetProfile(model::PlayerProfile& p, bool keepCoins) {
  p.nickname.clear();
  p.avatarCode.clear();
  p.location.clear();
  p.levelName.clear();
  p.sex = 0;
  p.points = p.credit = p.reserve1 = p.reserve2 = p.reserve3 = p.reserve4 = 0;
  if (!keepCoins) p.coins = 0;
  p.logins = p.drops = p.wins = p.losses = 0;
}

// Position q (1-3) empty: no ready mark, no avatar, no panel labels (unless kept), no account. The ticker is
// left to the caller, which tells there why the seat is empty.
void ClearPosition(Client& c, int q, bool keepLabels) {
  scene::Scene& s = c.scene;
  s.SetVisible(s.At("OK", q), false);
  s.SetPicture(s.At("Tou", q), -1);
  if (!keepLabels) {
    for (const char* label : {"Nid", "Cash", "Level"}) s.SetText(s.At(label, q), "");
  }
  c.table.custom[static_cast<std::size_t>(q)].accountName.clear();
  ForgetProfile(c.table.profiles[static_cast<std::size_t>(q)], keepLabels);
}

void LoseOtherPlayer(Client& c) {
  if (c.game.OthersPresent > 0) --c.game.OthersPresent;
}

// The wealth display once seat q's wealth has gone with its player.
void DropSeatWealth(Client& c, int q) {
  const bool on = c.game.WealthValue != 0;
  if (on) {
    c.game.SeatWealth[static_cast<std::size_t>(q)] = 0;
    table::ShowWealthNumber(c, MinPositiveWealth(c), false);
  }
  c.scene.SetVisible(c.scene.At("Imgwealth"), on);
  c.scene.SetVisible(c.scene.At("lbwealth"), on);
}

void HideSeatChange(Client& c) {
  for (const char* name : {"ImgShuffle", "LblShuffle", "WebBrowser2"}) {
    c.scene.SetVisible(c.scene.At(name), false);
  }
  c.game.SeatChangePrepared = false;
  c.game.SeatChangeAnimating = false;
}

void ShowWindowCentred(Client& c, std::string_view window) {
  scene::Control* w = c.scene.Find(window, -1, window);
  if (w == nullptr) return;
  shell::CentreOnMainWindow(c, window);
  c.scene.SetVisible(*w, true);
  c.scene.BringToFront(*w);
}

bool MainWindowMinimized(Client& c) {
  return c.scene.At(scene::kMainForm).minimized;
}

// The table of the game that ended is not worth a reconnect: the link is closed on purpose.
void StopWatchingLink(Client& c) {
  c.loop.linkWatch.Disarm();
  c.loop.connect.Disarm();
  c.link.reconnectAllowed = false;
  net::StopReconnect(c);
  c.link.reconnectAttempts = 0;
}

// Drops the last character of a UTF-8 text (the separator after the last name).
void DropLastCharacter(std::string& t) {
  while (!t.empty()) {
    const auto b = static_cast<unsigned char>(t.back());
    t.pop_back();
    if ((b & 0xC0) != 0x80) break;
  }
}

int HighestBit(int bits) {
  int s = -1;
  for (int i = 0; i < 4; ++i) {
    if (bits & (1 << i)) s = i;
  }
  return s;
}

int PositionOfSeatNumber(const Client& c, int seat) {
  return model::PositionOfSeat(c.table, model::PowerOfTwo(static_cast<std::uint8_t>(seat)));
}

}  // namespace

void CloseTableAfterLeave(Client& c) {
  for (int q = 1; q < 4; ++q) ClearPosition(c, q, true);
  SetLine(c, 0, "");
  StopWatchingLink(c);
  c.platform.socket.Close();
  if (!MainWindowMinimized(c)) ShowWindowCentred(c, kHistoryBoard);
  c.platform.clock.SleepSeconds(2);
  c.game.RoundFinished = true;
  c.link.SendRing.Reset();
  c.link.ReceiveRing.Reset();
  c.game.OthersPresent = 0;
  shell::ShowOtherExitDialog(c);
  items::EndItemGameAfterDisplay(c);
}

void HandlePlayerLeft(Client& c, net::CommandRecord& info) {
  GameState& g = c.game;
  const net::CommandFrame& msg = c.link.Msg;
  HideSeatChange(c);

  std::array<std::uint8_t, 16> field{};
  std::copy_n(msg.begin() + 16, field.size(), field.begin());
  if (msg[8] == 1) field[0] = static_cast<std::uint8_t>(field[0] - 1);
  const std::string name = net::DecodeByteText(field);

  if (!name.empty() && name == c.table.custom[0].accountName) {
    // The server has put the own player off the table.
    EndProgram(c, "the game server took this player off the table");
    return;
  }
  for (int q = 1; q < 4 && !name.empty(); ++q) {
    if (c.table.custom[static_cast<std::size_t>(q)].accountName != name) continue;
    LoseOtherPlayer(c);
    c.table.TableResetDone = model::kFalse;
    const std::string nickname = c.table.profiles[static_cast<std::size_t>(q)].nickname;
    ClearPosition(c, q, false);
    SetLine(c, 0, nickname + kLeftGame + TimeStamp(c));
    SetLine(c, 1, "");
    g.OtherAccountNames[static_cast<std::size_t>(q - 1)].clear();
    if (c.items.Loaded()) c.items.plugin->ClearUser(q);
    DropSeatWealth(c, q);
  }

  if (c.items.Loaded() && g.HandStarted && g.ItemsReinitPending) {
    // The first departure after a hand: the item component starts the table afresh.
    g.ItemsReinitPending = false;
    for (int q = 1; q < 4; ++q) {
      c.items.plugin->rec_state(2, false, q);
      c.scene.SetVisible(c.scene.At("Tou", q), true);
    }
    c.items.plugin->Ainit(std::string("newqxp") + ".xml");
  }

  // The seats are drawn again by the next seat names.
  for (model::PositionRecord& r : c.table.custom) r.Seat = 0;

  if (g.GameStarting) {
    // The game about to start waits for a new fourth player: the start countdown runs again.
    g.GameStarting = false;
    c.view.ButtonLocked[2] = 0;
    c.shell.InGame = false;
    c.table.TableResetDone = model::kFalse;
    if (!c.shell.WatchMode) {
      c.loop.startCountdown.Arm();
      c.table.Countdown = c.shell.bossFlag ? 1 : (info.value[1] == 1 ? 10 : 15);
      shell::ShowCountdownNumber(c, c.table.Countdown, false);
      table::ShowClockInFront(c);
    }
  }
  g.GameStarting = true;
  if (!c.TimerKeepAlive->Enabled()) net::SetKeepAlive(c, true);
}

void OnPlayersQuit(Client& c, const net::CommandRecord& info) {
  GameState& g = c.game;
  const int remain = info.Seat & 0x0F;
  if (remain >= 15) return;
  const int left = 15 - remain;
  if (PositionOfSeatNumber(c, HighestBit(left)) == 0) {
    // The own player is the one who left.
    items::EndItemGame(c, 0);
    c.platform.socket.Close();
    shell::UnloadMainWindow(c);
    return;
  }
  c.loop.startCountdown.Disarm();
  c.shell.InGame = false;
  c.shell.GameOverFlag = true;
  c.table.TableResetDone = model::kFalse;

  std::string who = g.RoundFinished ? "玩家" : "一圈未打完，玩家";
  for (int seat = 0; seat < 4; ++seat) {
    if (!(left & (1 << seat))) continue;
    who += c.table.profiles[static_cast<std::size_t>(PositionOfSeatNumber(c, seat))].nickname + "、";
    LoseOtherPlayer(c);
  }
  DropLastCharacter(who);
  for (int q = 1; q < 4; ++q) ClearPosition(c, q, false);

  SetLine(c, 0, "");
  SetLine(c, 1, "");
  ShowWindowCentred(c, kHistoryBoard);
  std::string line;
  if (g.RoundFinished) {
    line = who + "退出了游戏！ ";
    shell::SetOtherExitText(c, who + "退出了游戏！游戏结束！");
  } else {
    line = who + "逃跑，已被扣分！ ";
    shell::SetOtherExitText(c, who + "逃跑，已被扣分，游戏结束！");
  }
  shell::CentreOnMainWindow(c, shell::kOtherExitDialog);
  CloseTableAfterLeave(c);
  // Written after the table is closed, whose clearing empties the ticker: the line says who ended the game.
  SetLine(c, 0, line + TimeStamp(c));
  c.platform.socket.Close();
  shell::LeaveTable(c);
}

void OnCoinsTooLow(Client& c, const net::CommandRecord& info) {
  GameState& g = c.game;
  c.shell.InGame = false;
  HideSeatChange(c);
  c.TimerShuffle->SetEnabled(false);

  const int out = 15 - (info.Seat & 0x0F);
  const std::uint8_t ownBit = model::OwnSeatBit(c.table);
  std::string others;
  for (int seat = 0; seat < 4; ++seat) {
    const std::uint8_t bit = model::PowerOfTwo(static_cast<std::uint8_t>(seat));
    if (!(out & bit) || bit == ownBit) continue;
    if (!others.empty()) others += "，";
    others += c.table.profiles[static_cast<std::size_t>(PositionOfSeatNumber(c, seat))].nickname;
  }
  const bool ownOut = ownBit != 0 && (out & ownBit) != 0;
  const std::string own = ownOut ? c.table.custom[0].accountName : std::string();
  std::string line = "玩家" + others;
  if (!own.empty()) line += (others.empty() ? "" : "，") + own;
  SetLine(c, 0, line + "金币不够，退出游戏！");

  c.loop.startCountdown.Disarm();
  if (!MainWindowMinimized(c)) ShowWindowCentred(c, "Score");

  if (!own.empty()) {
    c.shell.GameOverFlag = true;
    const bool changeRooms = (info.value[1] & ownBit) != 0;
    shell::SetOtherExitText(c, changeRooms ? "您的金币不够，请更换房间或充值后继续游戏！"
                                           : "您的金币不够，请领取低保或充值后继续游戏！");
    shell::ShowOtherExitDialog(c);
    items::EndItemGameAfterDisplay(c);
    StopWatchingLink(c);
    shell::StopHeartbeat(c);
    c.platform.socket.Close();
    for (int q = 1; q < 4; ++q) {
      c.table.TableResetDone = model::kFalse;
      LoseOtherPlayer(c);
      ClearPosition(c, q, false);
      g.OtherAccountNames[static_cast<std::size_t>(q - 1)].clear();
      if (c.items.Loaded()) c.items.plugin->ClearUser(q);
      DropSeatWealth(c, q);
    }
    net::SetKeepAlive(c, false);
    shell::LeaveTable(c);
  }
  c.loop.startCountdown.Disarm();
  c.shell.InGame = false;
  c.table.TableResetDone = model::kFalse;
  if (c.shell.WatchMode) {
    c.platform.messageBox.Show("警告", "有用户退出，旁观结束！");
    EndProgram(c, "a player left the watched table");
  }
}

void HandleGameOver(Client& c, net::CommandRecord&) {
  std::string text = net::DecodeGbkText(std::span<const std::uint8_t>(c.link.Msg).subspan(16, 200));
  if (text.empty()) {
    text = c.game.RoundFinished ? "有用户退出，请退出重新开始游戏!"
                                : "一圈未打完,有用户退出已被扣分，请退出重新开始游戏!";
  }
  shell::SetOtherExitText(c, text);
  c.loop.startCountdown.Disarm();
  net::StopReconnect(c);
  c.link.reconnectAttempts = 0;
  c.shell.InGame = false;
  c.shell.GameOverFlag = true;
  c.table.TableResetDone = model::kFalse;
  CloseTableAfterLeave(c);
}

}  // namespace qimbo::commands
