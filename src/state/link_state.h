#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/command_frame.h"
#include "net/ring_buffer.h"

namespace qimbo::net {

// Where arriving bytes go: the frame stream, or the proxy's handshake replies while it runs.
enum class LinkMode { Frame, ProxyHandshake };

// A frame of the item component held back by the send pump until the next hand starts.
struct HeldFrame {
  CommandFrame frame{};
  bool hold = false;
};

// The server link's stores, one each for the whole run.
struct LinkState {
  RingBuffer SendRing;
  RingBuffer ReceiveRing;
  LinkMode mode = LinkMode::Frame;

  CommandFrame Msg{};  // the raw frame last decoded
  CommandRecord info;  // its decoded header
  std::array<std::uint8_t, 2> EchoPair{};
  std::int32_t ReconnectTicket = 0;
  std::string PendingChatText;
  std::array<std::string, 4> DecodedNames;  // by seat number, from the seat-name frames
  CommandFrame ConnectRequest{};            // login request, later the reconnect request

  HeldFrame heldA, heldB;
  bool deferPlayerLeft = false;  // command 21 waits while a hand's result is on screen
  // The departures that arrived while they had to wait, oldest first; the frames after them go on.
  std::array<CommandFrame, 4> deferredLeaves{};
  std::uint8_t deferredLeaveCount = 0;
  // The frame being dispatched is such a departure: its echo pair was taken when it arrived, and the frames
  // after it have moved the pair on since.
  bool dispatchingDeferredLeave = false;
  // The proxy handshake: its state (1 greeting to send ... 6 connect request sent, 7 tunnel ready) and the
  // proxy's reply so far.
  std::uint8_t proxyState = 0;
  std::vector<std::uint8_t> proxyBuffer;
  std::uint32_t proxyConnection = 0;  // counts the handshakes started: one greeting per connection
  bool readingPaused = false;         // the receive ring was full: the socket holds back what followed
  // A frame handed over from a game record, not from the socket: the very next tick's receive stage
  // dispatches it, as the live table did in that tick.
  std::optional<CommandFrame> handedOver;
  bool loginPending = false;
  bool reconnectAllowed = false;
  bool resumed = false;
  std::int16_t reconnectAttempts = 0;
};

}  // namespace qimbo::net
