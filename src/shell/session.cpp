#include "shell/session.h"

#include "items/item_flow.h"
#include "net/reconnect.h"
#include "net/transport.h"
#include "results/hero_board.h"
#include "shell/client.h"
#include "shell/hall.h"
#include "shell/main_loop.h"
#include "table/seat_change.h"

namespace qimbo::shell {

namespace {

bool SocketConnected(const Client& c) {
  return c.platform.socket.State() == platform::kSocketConnected;
}

// How long leaving waits for the socket to close before it gives up waiting; a dead peer must not freeze the
// table.
constexpr double kCloseWaitStep = 0.05;
constexpr int kCloseWaitSteps = 100;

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
}

void ResetSession(Client& c) {
  c.shell.InGame = false;
  c.scene.SetEnabled(c.scene.At("AnNiu", 2), false);
  StopAllStages(c);
  c.loop.ChallengeOffer = 0;
  c.loop.KongVoteOpen = false;
  StopHeartbeat(c);
  net::SetKeepAlive(c, false);
  for (int i = 0; i < 2; ++i) c.scene.ClearLines(c.scene.At("Sysmsg", i));
  net::DropDeferredPlayerLeft(c);
  // The player is off the table: a lost link is no longer worth resuming.
  net::StopReconnect(c);

  c.platform.socket.Close();
  c.link.loginPending = false;
  for (int i = 0; i < kCloseWaitSteps && SocketConnected(c) && !c.ended; ++i) {
    c.platform.clock.WaitSeconds(kCloseWaitStep);
  }

  for (int p = 0; p < model::kPositionCount; ++p) {
    c.table.custom[static_cast<std::size_t>(p)].accountName.clear();
    c.table.custom[static_cast<std::size_t>(p)].Seat = 0;
    c.scene.SetVisible(c.scene.At("OK", p), false);
  }
  // A seat change under way belongs to the table just left.
  table::EndSeatChange(c);
  // The boards and the record belong to the table just left: the next table starts again at hand 1.
  results::ClearBoards(c);
  c.game.HandNumber = 0;
  c.scene.SetMinimized(c.scene.At(scene::kMainForm), true);
  c.loop.ConsecutiveTimeouts = 0;
  c.shell.bossFlag = false;
  c.actions.FreshStart = true;  // the start button shows "start" again on the next table
  items::ShutDownPlugin(c, 0);
}

void UnloadMainWindow(Client& c) {
  if (c.ended) return;
  c.platform.hall.SetMessageHandler(nullptr);
  c.platform.hall.SetClosedHandler(nullptr);
  if (c.sound.SoundOn) c.platform.sound.StopAll();
  items::ShutDownPlugin(c, 1);
  EndProgram(c);
}

void ApplyBossKey(Client& c, bool onTable) {
  c.shell.bossFlag = true;
  c.scene.SetMinimized(c.scene.At(scene::kMainForm), true);
  if (onTable) {
    if (c.items.Loaded()) c.items.plugin->SetKeyDown(112);
    c.table.CountdownReset = 0;  // every later turn times out at once and is played for the player
  }
  MinimizeHallWindow(c);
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
        NotifyHall(c, kHallLeaveNow);
      }
      break;
    case kHallLeaveNow:
      if (SocketConnected(c)) {
        c.loop.linkWatch.Disarm();
        LeaveTable(c);
      }
      ResetSession(c);
      break;
    case kHallConnect: {
      // A fresh connection from the hall is a new login, whatever an earlier reconnect made of the request,
      // and it replaces any reconnect still under way.
      net::StopReconnect(c);
      net::BuildLoginRequest(c);
      c.link.mode = net::LinkMode::Frame;
      c.link.loginPending = true;
      if (c.shell.launch.ProxyType == 0) {
        // A new connection starts with empty rings.
        c.link.SendRing.Reset();
        c.link.ReceiveRing.Reset();
        c.link.readingPaused = false;
        if (c.platform.socket.State() != platform::kSocketClosed) c.platform.socket.Close();
      }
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
