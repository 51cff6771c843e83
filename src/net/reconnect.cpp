#include "net/reconnect.h"

#include "items/item_flow.h"
#include "net/transport.h"
#include "shell/hall.h"
#include "state/client.h"

namespace qimbo::net {

namespace {

constexpr int kMaxAttempts = 21;
constexpr const char* kReconnecting = "正在重新连接服务器...";
constexpr const char* kResumed = "正在重连服务器，请等待...！";
constexpr const char* kGaveUp = "重连失败，请检查您的网络！";
constexpr const char* kRefused = "重连服务器失败，退出后请重新入座！";
constexpr const char* kWarningTitle = "警告";

void ShowTicker(Client& c, const char* line) {
  for (int i = 0; i < 2; ++i) c.scene.ClearLines(c.scene.At("Sysmsg", i));
  c.scene.AddLine(c.scene.At("Sysmsg", 0), line);
}

bool Connected(const Client& c) {
  return c.platform.socket.State() == platform::kSocketConnected;
}

// The game server can be reached again: the socket stands and, through a proxy, the tunnel too. A socket
// connected to the proxy whose handshake is still running, or has failed, is no link yet.
bool LinkStands(const Client& c) {
  return Connected(c) && c.link.mode == LinkMode::Frame;
}

}  // namespace

bool ReconnectRunning(const Client& c) {
  return c.reconnectStart->Enabled() || c.reconnectAttempt->Enabled();
}

void LinkWatch(Client& c) {
  if (Connected(c)) return;
  if (c.items.Loaded()) c.items.plugin->rec_state(3, false, std::nullopt);
  if (!shell::HallWindowExists(c)) {
    shell::EndForMissingHall(c);
    return;
  }
  if (!c.link.reconnectAllowed) return;  // before the first accepted login nothing is resumed
  c.shell.TableActive = false;
  c.loop.linkWatch.Disarm();
  StartReconnect(c);
}

void StartReconnect(Client& c) {
  c.link.reconnectAttempts = 0;
  c.reconnectAttempt->SetEnabled(false);
  c.reconnectStart->SetEnabled(true);
}

void StopReconnect(Client& c) {
  c.reconnectStart->SetEnabled(false);
  c.reconnectAttempt->SetEnabled(false);
}

void ReconnectStartTick(Client& c) {
  c.reconnectStart->SetEnabled(false);
  if (c.ended) return;
  c.reconnectAttempt->SetEnabled(true);
}

void ReconnectAttemptTick(Client& c) {
  if (c.ended) return;
  if (LinkStands(c)) {
    c.reconnectAttempt->SetEnabled(false);
    return;
  }
  if (c.link.reconnectAttempts < kMaxAttempts) {
    ++c.link.reconnectAttempts;
    StartReconnectAttempt(c);
    return;
  }
  c.reconnectAttempt->SetEnabled(false);
  c.platform.messageBox.Show(kWarningTitle, kGaveUp);
  shell::RestoreHallWindow(c);
  EndProgramOnFault(c, "the game server could not be reached again after 21 reconnect attempts");
}

namespace {

// The echo pair the reconnect request names: that of the newest whole frame the table holds. Frames that
// arrived before the loss and still wait in the receive ring (a handler's pause holds the table back for
// seconds) are handled after the reconnect; naming only the last one handled would have the server send them
// again, and the table would handle them twice (a tile drawn twice breaks the hand).
std::array<std::uint8_t, 2> NewestEchoPair(const Client& c) {
  const RingBuffer& ring = c.link.ReceiveRing;
  for (std::uint32_t n = ring.Unread() / kFrameSize; n > 0; --n) {
    const std::uint32_t at = (n - 1) * kFrameSize;
    if (ring.Peek(at + 3) != 29) return {ring.Peek(at + kEchoOffset), ring.Peek(at + kEchoOffset + 1)};
  }
  if (c.link.deferredLeaveCount > 0) {
    const CommandFrame& f = c.link.deferredLeaves[c.link.deferredLeaveCount - 1];
    return {f[kEchoOffset], f[kEchoOffset + 1]};
  }
  return c.link.EchoPair;
}

}  // namespace

void StartReconnectAttempt(Client& c) {
  ShowTicker(c, kReconnecting);
  // The new connection's first byte starts a frame: the tail of a frame the old connection broke off would
  // put every later frame out of step. What the old socket held back is gone with it.
  c.link.ReceiveRing.DropPartialFrame();
  CommandFrame& request = c.link.ConnectRequest;
  request[3] = 28;
  const std::array<std::uint8_t, 2> echo = NewestEchoPair(c);
  request[kEchoOffset] = echo[0];
  request[kEchoOffset + 1] = echo[1];
  const auto ticket = static_cast<std::uint32_t>(c.link.ReconnectTicket);
  for (std::size_t i = 0; i < 4; ++i)
    request[kTicketOffset + i] = static_cast<std::uint8_t>(ticket >> (8 * i));

  c.link.mode = LinkMode::Frame;
  c.platform.socket.Close();
  c.link.readingPaused = false;
  ConnectToServer(c);  // the heartbeat is running already
}

void OnReconnectStatus(Client& c) {
  if (c.link.Msg[15] == 1) {
    c.shell.TableActive = true;
    c.link.resumed = true;
    // The reconnect request went out as the login does; this answer settles it, so the hall may take the
    // player off the table again.
    c.link.loginPending = false;
    ShowTicker(c, kResumed);
    c.loop.send.armed = true;  // what was queued while the link was down goes out now
    if (c.items.Loaded()) c.items.plugin->rec_state(3, true, std::nullopt);
    return;
  }
  items::EndItemGame(c, 0);
  c.platform.messageBox.Show(kWarningTitle, kRefused);
  shell::RestoreHallWindow(c);
  EndProgramOnFault(c, "the game server refused to resume the game after the link was lost");
}

}  // namespace qimbo::net
