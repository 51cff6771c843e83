#pragma once

#include <cstdint>
#include <span>

#include "net/command_frame.h"

namespace qimbo {
struct Client;
}

namespace qimbo::net {

// Encodes a record onto the send ring; the send pump sends it on a later tick. A chat line (command 19) takes
// its text from PendingChatText and is not queued at all when that is empty.
void QueueCommand(Client& c, const CommandRecord& record);

// Appends a ready-made frame (from the item component, or held back earlier) with the current echo pair.
void QueueRawFrame(Client& c, CommandFrame frame);

// Takes the next whole frame off the receive ring into Msg and info, and keeps the payload that belongs to
// the link itself: seat names (command 3, into DecodedNames).
void DecodeFrame(Client& c);

// Socket events: arrival only appends bytes to a ring and returns how many it took; while the receive ring is
// full the rest stays with the socket, which stops reading until the receive stage has made room. Close
// closes our side too.
std::size_t OnDataArrival(Client& c, std::span<const std::uint8_t> bytes);
void OnSocketClose(Client& c);

// Stages of the heartbeat.
void SendPump(Client& c);
// The receive stage's two halves around the main loop's dispatch: the next frame to dispatch into Msg and
// info (a departure that must wait for a hand's result is kept aside instead: false), and, after the
// dispatch, the socket's reading resumed once the ring has room and the stage's next tick.
bool NextFrameToDispatch(Client& c);
void FrameDispatched(Client& c);

// Leaving the table forgets the players' departures still waiting for a hand's result to be seen.
void DropDeferredPlayerLeft(Client& c);
void ConnectStage(Client& c);

// Keep-alive (command 24) every 5 s while its timer runs.
void KeepAliveTick(Client& c);
void SetKeepAlive(Client& c, bool on);

// Frames of the item component held back during a hand's result: empty both and hold (hand result), empty
// both and release the hold (login result), send what was held (next hand).
void HoldItemFrames(Client& c);
void DropItemFrameHolds(Client& c);
void ReleaseHeldFrames(Client& c);

// Opens the link to the game server the launch string names: directly (the connect stage sends the request
// once connected; true) or through the proxy, whose handshake sends it itself. Any other kind of connection
// is unknown and nothing happens.
bool ConnectToServer(Client& c);

// The login request: byte 3 = 18, byte 14 = 1, the player's name from byte 16, the login key from byte 32.
void BuildLoginRequest(Client& c);

}  // namespace qimbo::net
