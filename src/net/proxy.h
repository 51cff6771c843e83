#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qimbo {
struct Client;
}

namespace qimbo::net {

// Connecting through the SOCKS5 proxy: the handshake starts the heartbeat itself once the tunnel stands.
void StartProxyHandshake(Client& c);
// Bytes that arrive while the handshake runs; returns how many were taken. Behind the proxy's last reply the
// game server's own bytes may follow in the same arrival: they go on to the receive ring, as far as it has
// room, and what it cannot take yet stays with the socket.
std::size_t ProxyBytesArrived(Client& c, std::span<const std::uint8_t> bytes);
// The proxy hung up before the tunnel stood: the player learns which step of the handshake went wrong.
void ProxyLinkClosed(Client& c);

}  // namespace qimbo::net
