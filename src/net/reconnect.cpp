#include "net/reconnect.h"

#include "shell/client.h"

namespace qimbo::net {

// Reconnecting comes with its own change.
void LinkWatch(Client&) {}
void OnReconnectStatus(Client&) {}

}  // namespace qimbo::net
