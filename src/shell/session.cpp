#include "shell/session.h"

#include "chat/chat_input.h"
#include "items/item_flow.h"
#include "net/reconnect.h"
#include "net/transport.h"
#include "results/hero_board.h"
#include "shell/exit_dialogs.h"
#include "shell/hall.h"
#include "shell/main_loop.h"
#include "state/client.h"
#include "table/seat_bubble.h"
#include "table/seat_change.h"
#include "table/table_reset.h"

namespace qimbo::shell {

namespace {

bool SocketConnected(const Client& c) {
  return c.platform.socket.State() == platform::kSocketConnected;
}

// How long leaving waits for the socket to close before it gives up waiting; a dead peer must not freeze the
// table.
constexpr double kCloseWaitStep = 0.05;
constexpr int kCloseWaitSteps = 100;

void HideWindow(Client& c, std::string_view window) {
  if (scene::Control* w = c.scene.Find(window, -1, window)) c.scene.SetVisible(*w, false);
}

void Hide(Client& c, std::string_view name, int index = -1) {
  c.scene.SetVisible(c.scene.At(name, index), false);
}

// The windows over the table that the boss key and the hide button take away with it.
void HideTableWindows(Client& c, bool boards) {
  HideWindow(c, "Information");
  HideWindow(c, "Talk");   // chat log
  HideWindow(c, "huifu");  // quick phrases
  if (!boards) return;
  HideWindow(c, "VosSet");  // sound settings
  HideWindow(c, "Hero");
  HideWindow(c, "Score");
}

}  // namespace

void StopAllStages(Client& c) {
  for (Stage* s : {&c.loop.send, &c.loop.receive, &c.loop.connect, &c.loop.blink, &c.loop.linkWatch,
                   &c.loop.turnCountdown, &c.loop.startCountdown}) {
    s->Disarm();
  }
}

void LeaveTable(Client& c) {
  net::CommandFrame leave{};
  leave[3] = 16;
  leave[6] = model::OwnSeatBit(c.table);
  StopAllStages(c);
  StopHeartbeat(c);
  net::SetKeepAlive(c, false);
  if (SocketConnected(c)) c.platform.socket.Send(leave);
  c.platform.clock.WaitSeconds(c.link.resumed ? 0.8 : 0.4);
  c.link.reconnectAllowed = false;
  // A random seat change under way belongs to the table just left.
  Hide(c, "ImgShuffle");
  Hide(c, "LblShuffle");
  c.TimerShuffle->SetEnabled(false);
  c.game.SeatChangePrepared = false;
  c.game.SeatChangeAnimating = false;
  Hide(c, "WebBrowser2");
}

void ResetSession(Client& c) {
  scene::Scene& s = c.scene;
  // 1. Nothing runs any more.
  c.shell.InGame = false;
  scene::Control& start = s.At("AnNiu", 2);
  s.SetEnabled(start, false);
  StopAllStages(c);
  c.loop.ChallengeOffer = 0;
  c.loop.KongVoteOpen = false;
  StopHeartbeat(c);
  net::SetKeepAlive(c, false);
  for (int i = 0; i < 2; ++i) s.ClearLines(s.At("Sysmsg", i));
  net::DropDeferredPlayerLeft(c);
  // The player is off the table: a lost link is no longer worth resuming.
  net::StopReconnect(c);

  // 2. The link closed.
  c.platform.socket.Close();
  c.link.loginPending = false;
  c.link.resumed = false;  // the next table is a session of its own
  for (int i = 0; i < kCloseWaitSteps && SocketConnected(c) && !c.ended; ++i) {
    c.platform.clock.WaitSeconds(kCloseWaitStep);
  }

  // 3. Nobody is seated any more: panels, names, profiles, boards and ready marks.
  for (int p = 0; p < model::kPositionCount; ++p) {
    const auto pi = static_cast<std::size_t>(p);
    s.SetPicture(s.At("Tou", p), -1);
    for (const char* label : {"Nid", "Cash", "Level"}) s.SetText(s.At(label, p), "");
    c.table.custom[pi].accountName.clear();
    c.table.custom[pi].Seat = 0;
    c.table.profiles[pi] = model::PlayerProfile{};
    Hide(c, "OK", p);
  }
  c.game.OthersPresent = 0;
  for (std::string& name : c.game.OtherAccountNames) name.clear();
  // A seat change under way belongs to the table just left.
  table::EndSeatChange(c);
  // The boards and the record belong to the table just left: the next table starts again at hand 1.
  results::ClearBoards(c);

  // 5. Prompts, bubbles, the chat and the wild tile of the last hand.
  for (const char* vote : {"imgHuangGang", "imgBuHuangGang"}) {
    Hide(c, vote);
    s.SetEnabled(s.At(vote), false);
  }
  for (int i = 0; i < 3; ++i) {
    Hide(c, "operZ", i);
    s.SetEnabled(s.At("operZ", i), false);
  }
  c.loop.claimWordShown = false;
  c.game.BubbleShown = false;
  for (const char* indicator : {"HunFrame", "Hun_Image", "HunPi_Image"}) Hide(c, indicator);
  s.SetMinimized(s.At(scene::kMainForm), true);
  c.loop.ConsecutiveTimeouts = 0;
  c.shell.bossFlag = false;
  CloseExitDialogs(c);
  c.game.HandNumber = 0;
  c.actions.FreshStart = true;  // the start button shows "start" again on the next table
  s.SetPicture(start, c.pictures.ButtonPictures[4]);
  chat::ResetChat(c);                               // the log, the input, the phrase window and every bubble
  for (int i = 3; i < 6; ++i) Hide(c, "Speak", i);  // the announcement bubbles

  // 6. The item component's game ends with the table.
  items::EndItemGame(c, 0);

  // 7. No wealth and no drawn-hand kong rule shown.
  scene::Control& wealth = s.At("lbwealth");
  s.SetText(wealth, "0");
  s.SetVisible(wealth, false);
  Hide(c, "Imgwealth");
  c.game.SeatWealth.fill(0);
  Hide(c, "imgShowHuangGang");
}

void UnloadMainWindow(Client& c) {
  if (c.ended) return;
  c.platform.hall.SetMessageHandler(nullptr);
  c.platform.hall.SetClosedHandler(nullptr);
  if (c.sound.SoundOn) c.platform.sound.StopAll();
  items::EndItemGame(c, 1);
  EndProgram(c);
}

void ApplyBossKey(Client& c, bool onTable, bool tellItems) {
  c.shell.bossFlag = true;
  HideTableWindows(c, onTable);
  if (onTable) HideWindow(c, kExitDialog);
  OnMainWindowResized(c, true);
  if (onTable) {
    if (tellItems && c.items.Loaded()) c.items.plugin->SetKeyDown(kBossKey);
    c.table.CountdownReset = 0;  // every later turn times out at once and is played for the player
  }
  MinimizeHallWindow(c);
}

void HideTable(Client& c) {
  OnMainWindowResized(c, true);
  HideTableWindows(c, true);
  CloseExitDialogs(c);
  // The hide button is the boss key of the window itself.
  OnMainWindowKey(c, kBossKey, false);
}

void TellItemsOfKey(Client& c, int key, bool chatHasFocus) {
  if (key < kBossKey || key > kBossKey + 5) return;
  if (c.items.Loaded() && (key == kBossKey || !chatHasFocus)) c.items.plugin->SetKeyDown(key);
}

void OnMainWindowKey(Client& c, int key, bool chatHasFocus) {
  TellItemsOfKey(c, key, chatHasFocus);
  if (key == kBossKey) ApplyBossKey(c, false);
}

void OnMainWindowResized(Client& c, bool minimized) {
  scene::Scene& s = c.scene;
  scene::Control& form = s.At(scene::kMainForm);
  if (form.minimized != minimized) s.SetMinimized(form, minimized);
  if (minimized) {
    table::CloseSpeechBubbles(c);
    return;
  }
  // The player is back at the table: turns get their full time again, or the robot's at once.
  if (c.shell.bossFlag) {
    c.shell.bossFlag = false;
    c.table.CountdownReset = c.shell.RobotMode ? 0 : 8;
  }
  MinimizeHallWindow(c);
  if (c.ended) return;
  c.loop.ConsecutiveTimeouts = 0;
  if (c.items.Loaded()) c.items.plugin->FixBuffPos();
  if (c.game.HandNumber > 0) table::CloseSpeechBubbles(c);
}

void HandleHallRequest(Client& c, std::uint32_t message) {
  switch (message) {
    case kHallStatus:
      if (HallWindowExists(c)) NotifyHall(c, c.shell.InGame ? kHallStatus : kHallLeaveNow);
      break;
    case kHallLeave:
      if (!HallWindowExists(c)) break;
      if (c.link.loginPending) {
        NotifyHall(c, kHallLoginPending);
      } else if (c.shell.InGame) {
        NotifyHall(c, kHallStatus);
      } else {
        if (SocketConnected(c)) {
          c.loop.linkWatch.Disarm();
          LeaveTable(c);
        }
        ResetSession(c);
        table::LeaveReset(c);
        NotifyHall(c, kHallLeaveNow);
      }
      break;
    case kHallLeaveNow:
      if (SocketConnected(c)) {
        c.loop.linkWatch.Disarm();
        LeaveTable(c);
      }
      ResetSession(c);
      table::LeaveReset(c);
      break;
    case kHallConnect: {
      // A fresh connection from the hall is a new login, whatever an earlier reconnect made of the request,
      // and it replaces any reconnect still under way.
      net::StopReconnect(c);
      net::BuildLoginRequest(c);
      c.link.mode = net::LinkMode::Frame;
      c.link.loginPending = true;
      // A new connection starts with empty rings, directly or through the proxy.
      c.link.SendRing.Reset();
      c.link.ReceiveRing.Reset();
      c.link.readingPaused = false;
      if (c.shell.launch.ProxyType == 0 && c.platform.socket.State() != platform::kSocketClosed)
        c.platform.socket.Close();
      if (net::ConnectToServer(c)) StartHeartbeat(c);
      scene::Control& start = c.scene.At("AnNiu", 2);
      c.scene.SetEnabled(start, true);
      c.scene.SetPicture(start, c.pictures.ButtonPictures[4]);
      c.scene.SetVisible(c.scene.At("Time_Img"), false);
      c.scene.SetVisible(c.scene.At("Number"), false);
      break;
    }
    default:
      break;
  }
}

}  // namespace qimbo::shell
