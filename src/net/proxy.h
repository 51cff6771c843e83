#pragma once

#include <cstdint>
#include <span>

namespace qimbo {
struct Client;
}

namespace qimbo::net {

// Connecting through the SOCKS5 proxy: the handshake starts the heartbeat itself once the tunnel stands.
void StartProxyHandshake(Client& c);
// Bytes that arrive while the handshake runs.
void ProxyBytesArrived(Client& c, std::span<const std::uint8_t> bytes);

}  // namespace qimbo::net
