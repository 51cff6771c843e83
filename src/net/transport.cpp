#include "net/transport.h"

#include <algorithm>
#include <vector>

#include "net/proxy.h"
#include "net/recorder.h"
#include "shell/hall.h"
#include "state/client.h"
#include "text/gbk.h"

namespace qimbo::net {

namespace {

constexpr std::uint8_t kItemFrameCommand = 45;

void PushToSendRing(Client& c, const CommandFrame& frame) {
  if (c.link.SendRing.PushFrame(frame)) {
    RecordSent(c, frame);
  } else {
    // The pump sends one frame a tick; a ring full of waiting frames means the link has been down a long
    // while. What waits is kept in order and this frame is refused, never the other way round.
    c.platform.process.Warn("send queue full (" + std::to_string(c.link.SendRing.Unread() / kFrameSize) +
                            " frames waiting): command " + std::to_string(frame[3]) + " not sent");
  }
  c.loop.send.Arm();
}

}  // namespace

void QueueCommand(Client& c, const CommandRecord& record) {
  CommandFrame frame{};
  EncodeHeader(record, frame);
  if (record.command == 19) {
    if (c.link.PendingChatText.empty()) return;
    EncodeChatText(c.link.PendingChatText, frame);
    c.link.PendingChatText.clear();
  }
  PushToSendRing(c, frame);
}

void QueueRawFrame(Client& c, CommandFrame frame) {
  frame[kEchoOffset] = c.link.EchoPair[0];
  frame[kEchoOffset + 1] = c.link.EchoPair[1];
  PushToSendRing(c, frame);
}

void DecodeFrame(Client& c) {
  LinkState& link = c.link;
  link.ReceiveRing.TakeFrame(link.Msg);
  link.info = DecodeHeader(link.Msg);
  if (link.info.command == 3) {
    // A seat's account name: 16 bytes, no terminator when all 16 are used.
    std::string& name = link.DecodedNames[model::SeatIndex(link.info.Seat) & 3];
    name = DecodeByteText(std::span<const std::uint8_t>(link.Msg).subspan(kPayloadOffset, 16));
  }
}

std::size_t OnDataArrival(Client& c, std::span<const std::uint8_t> bytes) {
  if (c.ended) return bytes.size();
  if (c.link.mode == LinkMode::ProxyHandshake) return ProxyBytesArrived(c, bytes);
  // The table follows the server at one frame a tick. A server that runs ahead of it fills the ring; what
  // does not fit waits with the socket and in the network until frames have been taken off.
  RingBuffer& ring = c.link.ReceiveRing;
  const std::size_t take = std::min<std::size_t>(bytes.size(), ring.Room());
  ring.Append(bytes.data(), take);
  if (take < bytes.size()) c.link.readingPaused = true;
  // Only the first arrival after a quiet spell starts the two-tick wait: a steady stream of small arrivals
  // must not put decoding off for as long as it lasts.
  if (take > 0 && !c.loop.receive.armed) c.loop.receive.Arm();
  return take;
}

void OnSocketClose(Client& c) {
  if (c.link.mode == LinkMode::ProxyHandshake) {
    ProxyLinkClosed(c);  // the player hears which step the proxy broke off
    return;
  }
  // The link watch notices the closed socket and reconnects when that is allowed.
  c.platform.socket.Close();
}

void SendPump(Client& c) {
  LinkState& link = c.link;
  // While the proxy is still being asked for the tunnel the socket is connected to the proxy, not to the game
  // server: a game frame sent then would be read as a broken handshake. The frames wait in the ring until the
  // server has answered the login or the reconnect request, as they do while the link is down.
  const bool toServer =
      c.platform.socket.State() == platform::kSocketConnected && link.mode == LinkMode::Frame;
  if (link.SendRing.Unread() >= kFrameSize && toServer) {
    CommandFrame frame;
    link.SendRing.TakeFrame(frame);
    bool held = false;
    if (frame[3] == kItemFrameCommand) {
      // The item component's frames of the hand's result wait for the next hand.
      const int v = (frame[8] * 256 + frame[9]) / 8;
      if (v == 129 && link.heldA.hold) {
        link.heldA.frame = frame;
        link.heldA.hold = false;
        held = true;
      } else if (v == 386 && link.heldB.hold && !c.shell.InGame) {
        link.heldB.frame = frame;
        link.heldB.hold = false;
        held = true;
      }
    }
    if (!held) c.platform.socket.Send(frame);
  } else {
    c.loop.send.armed = false;
  }
  c.loop.send.ticks = 0;
}

namespace {

// A player leaving while a hand's result is on screen is kept aside until the result has been seen; the
// frames behind it still flow, so a departure never freezes the table. One place per seat is enough: a seat
// leaves once, and departures beyond four seats' are not kept.
void DeferPlayerLeft(Client& c) {
  LinkState& link = c.link;
  if (link.deferredLeaveCount < link.deferredLeaves.size())
    link.deferredLeaves[link.deferredLeaveCount++] = link.Msg;
  FollowEchoPair(link.EchoPair, link.Msg);
  if (link.info.Seat != model::OwnSeatBit(c.table) && !c.TimerKeepAlive->Enabled()) SetKeepAlive(c, true);
}

// The oldest departure kept aside becomes the frame being dispatched.
void TakeDeferredPlayerLeft(Client& c) {
  LinkState& link = c.link;
  link.Msg = link.deferredLeaves[0];
  for (std::size_t i = 1; i < link.deferredLeaveCount; ++i)
    link.deferredLeaves[i - 1] = link.deferredLeaves[i];
  --link.deferredLeaveCount;
  link.info = DecodeHeader(link.Msg);
}

bool DeferredLeaveDue(const LinkState& link) {
  return !link.deferPlayerLeft && link.deferredLeaveCount > 0;
}

}  // namespace

bool NextFrameToDispatch(Client& c) {
  LinkState& link = c.link;
  if (link.handedOver) {
    // Through the decoder as it came in: the decoder keeps the seat names and chat texts the handlers read.
    link.ReceiveRing.Reset();
    link.ReceiveRing.PushFrame(*link.handedOver);
    link.handedOver.reset();
    link.dispatchingDeferredLeave = false;
    DecodeFrame(c);
    return true;
  }
  if (DeferredLeaveDue(link)) {
    // The result has been seen: the departures that waited come first, in the order they arrived. Their
    // handler knows it from the flag (their echo pair was taken when they arrived).
    TakeDeferredPlayerLeft(c);
    link.dispatchingDeferredLeave = true;
    return true;
  }
  link.dispatchingDeferredLeave = false;
  if (link.ReceiveRing.Unread() < kFrameSize) return false;
  DecodeFrame(c);
  if (link.deferPlayerLeft && link.info.command == 21) {
    DeferPlayerLeft(c);
    return false;
  }
  return true;
}

void FrameDispatched(Client& c) {
  LinkState& link = c.link;
  link.dispatchingDeferredLeave = false;
  if (link.readingPaused && link.ReceiveRing.Room() >= kFrameSize) {
    link.readingPaused = false;
    c.platform.socket.ResumeReading();
  }
  c.loop.receive.ticks = link.ReceiveRing.Unread() >= kFrameSize || DeferredLeaveDue(link) ? 1 : 0;
}

void DropDeferredPlayerLeft(Client& c) {
  c.link.deferPlayerLeft = false;
  c.link.deferredLeaveCount = 0;
}

void ConnectStage(Client& c) {
  shell::NotifyHall(c, shell::kHallConnect);
  if (c.platform.socket.State() == platform::kSocketConnected) {
    c.platform.socket.Send(c.link.ConnectRequest);
    c.link.loginPending = true;
    c.loop.linkWatch.Arm();
    c.loop.connect.Disarm();
    if (c.items.Loaded()) c.items.plugin->rec_state(3, true, std::nullopt);
  }
}

void KeepAliveTick(Client& c) {
  if (c.ended) return;
  CommandRecord r;
  r.command = 24;
  r.Seat = model::OwnSeatBit(c.table);
  QueueCommand(c, r);
}

void SetKeepAlive(Client& c, bool on) {
  c.TimerKeepAlive->SetEnabled(on);
}

void HoldItemFrames(Client& c) {
  c.link.heldA = HeldFrame{};
  c.link.heldB = HeldFrame{};
  c.link.heldA.hold = c.link.heldB.hold = true;
}

void DropItemFrameHolds(Client& c) {
  c.link.heldA = HeldFrame{};
  c.link.heldB = HeldFrame{};
}

void ReleaseHeldFrames(Client& c) {
  for (HeldFrame* held : {&c.link.heldA, &c.link.heldB}) {
    if (held->frame[3] != 0 && !held->hold) {
      held->frame[6] = model::OwnSeatBit(c.table);
      QueueRawFrame(c, held->frame);
      held->frame[3] = 0;
    }
  }
  c.link.heldA.hold = false;
}

bool ConnectToServer(Client& c) {
  const shell::LaunchParams& p = c.shell.launch;
  if (p.ProxyType == 0) {
    c.platform.socket.SetRemote(p.ServerHost, p.ServerPort);
    c.platform.socket.Connect();
    c.loop.connect.Arm();
    return true;
  }
  if (p.ProxyType == 5) {
    c.loop.connect.Disarm();
    StartProxyHandshake(c);
  }
  return false;
}

void BuildLoginRequest(Client& c) {
  CommandFrame& f = c.link.ConnectRequest;
  f.fill(0);
  f[3] = 18;
  f[14] = 1;
  // The name field holds 16 bytes and the key runs to the end of the frame; longer texts are cut, never
  // spilled, and a name only after a whole character.
  const std::vector<std::uint8_t> name = NameField(c.shell.launch.PlayerName);
  const std::vector<std::uint8_t> key = text::Utf8ToGbk(c.shell.launch.LoginKey);
  std::copy(name.begin(), name.end(), f.begin() + kPayloadOffset);
  std::copy_n(key.begin(), std::min<std::size_t>(key.size(), kFrameSize - 32), f.begin() + 32);
}

}  // namespace qimbo::net
