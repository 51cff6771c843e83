#include "net/proxy.h"

#include <cstdio>
#include <string>
#include <vector>

#include "net/reconnect.h"
#include "net/transport.h"
#include "shell/hall.h"
#include "shell/main_loop.h"
#include "state/client.h"

namespace qimbo::net {

namespace {

constexpr const char* kWarningTitle = "警告";
constexpr const char* kRequestFailed = "请求代理失败！";
constexpr const char* kAuthFailed = "代理服务器用户验证失败！";
constexpr const char* kTunnelFailed = "通过代理连接主站失败！";
constexpr const char* kProxyReady = "连接代理服务器成功！";
constexpr std::size_t kProxyBufferSize = 1024;
// Reaching the proxy has a time limit, so a proxy that never answers cannot hold the table for ever. While
// a reconnect runs the limit stays below the 3 s between its attempts, so the attempts keep their rhythm.
constexpr double kConnectWaitStep = 0.05;  // seconds
constexpr int kConnectWaitSteps = 200;     // 10 s
constexpr int kReconnectWaitSteps = 50;    // 2.5 s

bool Connected(const Client& c) {
  return c.platform.socket.State() == platform::kSocketConnected;
}

// The socket is still on its way to the proxy; any other state (connected, refused, closed, failed) ends
// the wait at once.
bool Connecting(const Client& c) {
  switch (c.platform.socket.State()) {
    case platform::kSocketConnectionPending:
    case platform::kSocketResolvingHost:
    case platform::kSocketHostResolved:
    case platform::kSocketConnecting:
      return true;
    default:
      return false;
  }
}

// The four numbers of a dotted IPv4 address; false for anything else (a host name cannot be sent).
bool ParseIpv4(const std::string& host, std::uint8_t out[4]) {
  unsigned a, b, c, d;
  char tail;
  if (std::sscanf(host.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4) return false;
  if (a > 255 || b > 255 || c > 255 || d > 255) return false;
  out[0] = static_cast<std::uint8_t>(a);
  out[1] = static_cast<std::uint8_t>(b);
  out[2] = static_cast<std::uint8_t>(c);
  out[3] = static_cast<std::uint8_t>(d);
  return true;
}

// The handshake is over before the message shows: the proxy hanging up behind its refusal, while the player
// reads the message, is no second failure.
void Fail(Client& c, const char* text) {
  c.link.proxyState = 0;
  c.link.proxyBuffer.clear();
  c.platform.messageBox.Show(kWarningTitle, text);
  c.platform.socket.Close();  // the link watch notices the closed socket
}

// What the player is told when the step waiting for the proxy's answer goes wrong; none when no answer is
// awaited.
const char* StepFailure(std::uint8_t state) {
  switch (state) {
    case 2:
      return kRequestFailed;
    case 4:
      return kAuthFailed;
    case 6:
      return kTunnelFailed;
    default:
      return nullptr;
  }
}

void AppendText(std::vector<std::uint8_t>& m, const std::string& text) {
  m.push_back(static_cast<std::uint8_t>(text.size() & 0xFF));
  m.insert(m.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(text.size() & 0xFF));
}

// Sends the message of the current state and moves to its "sent" state.
void ProxyStep(Client& c) {
  LinkState& link = c.link;
  const shell::LaunchParams& p = c.shell.launch;
  link.proxyBuffer.clear();
  std::vector<std::uint8_t> m;
  switch (link.proxyState) {
    case 1:
      m = {5, 2, 0, 2};  // no authentication, or user name and password
      break;
    case 3:
      m = {1};
      AppendText(m, p.ProxyUser);
      AppendText(m, p.ProxyPassword);
      break;
    case 5: {
      std::uint8_t ip[4];
      if (!ParseIpv4(p.ServerHost, ip)) {
        Fail(c, kTunnelFailed);
        return;
      }
      m = {5,
           1,
           0,
           1,
           ip[0],
           ip[1],
           ip[2],
           ip[3],
           static_cast<std::uint8_t>(p.ServerPort >> 8),
           static_cast<std::uint8_t>(p.ServerPort & 0xFF)};
      break;
    }
    default:
      return;
  }
  ++link.proxyState;
  c.platform.socket.Send(m);
}

// The length of the proxy's whole reply to the connect request, once enough of it is there to tell; 0
// while it is not. Its bound address is IPv4 (4 bytes), a name (a length byte and the name) or IPv6.
std::size_t ConnectReplyLength(const std::vector<std::uint8_t>& r) {
  if (r.size() < 5) return 0;
  switch (r[3]) {
    case 4:
      return 4 + 16 + 2;
    case 3:
      return 4 + 1 + r[4] + 2;
    default:
      return 4 + 4 + 2;
  }
}

void TunnelReady(Client& c) {
  c.link.mode = LinkMode::Frame;
  shell::NotifyHall(c, shell::kHallLeave);  // 771: the tunnel stands
  scene::Control& line = c.scene.At("Sysmsg", 0);
  c.scene.ClearLines(line);
  c.scene.AddLine(line, kProxyReady);
  c.platform.socket.Send(c.link.ConnectRequest);
  c.loop.linkWatch.Arm();  // as the connect stage does once the request is out
  shell::StartHeartbeat(c);
}

// The proxy's answer to the connect request, taken byte by byte and no further than its own end, however it
// is cut into arrivals: the bytes behind it are the game server's and start the frame stream.
std::size_t ConnectReplyArrived(Client& c, std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t>& r = c.link.proxyBuffer;
  std::size_t used = 0;
  while (used < bytes.size()) {
    r.push_back(bytes[used++]);
    if (r.size() == 2 && (r[0] != 5 || r[1] != 0)) {
      Fail(c, kTunnelFailed);
      return bytes.size();
    }
    const std::size_t length = ConnectReplyLength(r);
    if (length != 0 && r.size() == length) break;
  }
  const std::size_t length = ConnectReplyLength(r);
  if (length == 0 || r.size() < length) return used;  // the rest of the reply is still on its way
  r.clear();
  c.link.proxyState = 7;  // the tunnel stands; nothing more comes from the proxy itself
  TunnelReady(c);
  if (used == bytes.size() || c.ended) return bytes.size();
  return used + OnDataArrival(c, bytes.subspan(used));
}

}  // namespace

void StartProxyHandshake(Client& c) {
  // The rings are left as they are: a reconnect through the proxy keeps what waits in them, and a fresh
  // connection has emptied them before it gets here.
  LinkState& link = c.link;
  link.mode = LinkMode::ProxyHandshake;
  link.proxyState = 0;
  link.proxyBuffer.clear();
  const std::uint32_t connection = ++link.proxyConnection;
  const bool reconnecting = ReconnectRunning(c);
  c.platform.socket.SetRemote(c.shell.launch.ProxyHost, c.shell.launch.ProxyPort);
  c.platform.socket.Connect();
  const int steps = reconnecting ? kReconnectWaitSteps : kConnectWaitSteps;
  for (int i = 0; i < steps && Connecting(c) && !c.ended && link.proxyConnection == connection; ++i)
    c.platform.clock.WaitSeconds(kConnectWaitStep);
  if (c.ended) return;
  // Another start took over while this one waited (the hall asked for a new connection): the socket is
  // that start's, and so is its one greeting.
  if (link.proxyConnection != connection) return;
  if (Connected(c)) {
    link.loginPending = true;
    link.proxyState = 1;
    ProxyStep(c);
  } else if (Connecting(c)) {
    c.platform.socket.Close();  // the proxy took too long: this connection never carries a greeting
  }
  // While a reconnect runs it watches the link itself; the link watch comes back once the tunnel stands.
  if (!reconnecting) c.loop.linkWatch.Arm();
}

std::size_t ProxyBytesArrived(Client& c, std::span<const std::uint8_t> bytes) {
  LinkState& link = c.link;
  if (link.proxyState == 6) return ConnectReplyArrived(c, bytes);
  if (link.proxyBuffer.size() + bytes.size() > kProxyBufferSize) {
    // No proxy says that much out of turn: this is no SOCKS proxy.
    Fail(c, kRequestFailed);
    return bytes.size();
  }
  link.proxyBuffer.insert(link.proxyBuffer.end(), bytes.begin(), bytes.end());
  const std::vector<std::uint8_t>& r = link.proxyBuffer;
  if (r.size() < 2) return bytes.size();  // the rest of the reply is still on its way
  switch (link.proxyState) {
    case 2:
      if (r[0] == 5 && (r[1] == 0 || r[1] == 2)) {
        link.proxyState = r[1] == 2 ? 3 : 5;
        ProxyStep(c);
      } else {
        Fail(c, kRequestFailed);
      }
      break;
    case 4:
      if (r[0] == 1 && r[1] == 0) {
        link.proxyState = 5;
        ProxyStep(c);
      } else {
        Fail(c, kAuthFailed);
      }
      break;
    default:
      break;  // nothing was asked: kept until the next message to the proxy empties the buffer
  }
  return bytes.size();
}

void ProxyLinkClosed(Client& c) {
  const char* failure = StepFailure(c.link.proxyState);
  if (failure != nullptr) {
    Fail(c, failure);
  } else {
    c.platform.socket.Close();
  }
}

}  // namespace qimbo::net
