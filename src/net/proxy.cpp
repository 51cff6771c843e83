#include "net/proxy.h"

#include "shell/client.h"

namespace qimbo::net {

// The proxy path comes with its own change; until then a proxy launch stays shown but unconnected.
void StartProxyHandshake(Client&) {}
void ProxyBytesArrived(Client&, std::span<const std::uint8_t>) {}

}  // namespace qimbo::net
