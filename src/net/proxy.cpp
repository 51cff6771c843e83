#include "net/proxy.h"

#include <cstdio>
#include <string>
#include <vector>

#include "net/transport.h"
#include "shell/client.h"
#include "shell/hall.h"
#include "shell/main_loop.h"

namespace qimbo::net {

namespace {

constexpr const char* kWarningTitle = "警告";
constexpr const char* kRequestFailed = "请求代理失败！";
constexpr const char* kAuthFailed = "代理服务器用户验证失败！";
constexpr const char* kTunnelFailed = "通过代理连接主站失败！";
constexpr const char* kProxyReady = "连接代理服务器成功！";
constexpr std::size_t kProxyBufferSize = 1024;
// Reaching the proxy has a time limit, so a proxy that never answers cannot hold the table for ever.
constexpr int kConnectWaitSteps = 200;  // of 50 ms: 10 s

bool Connected(const Client& c) {
  return c.platform.socket.State() == platform::kSocketConnected;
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

void Fail(Client& c, const char* text) {
  c.platform.messageBox.Show(kWarningTitle, text);
  c.platform.socket.Close();  // the link watch notices the closed socket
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

void TunnelReady(Client& c, std::span<const std::uint8_t> following) {
  c.link.mode = LinkMode::Frame;
  shell::NotifyHall(c, shell::kHallLeave);  // 771: the tunnel stands
  scene::Control& line = c.scene.At("Sysmsg", 0);
  c.scene.ClearLines(line);
  c.scene.AddLine(line, kProxyReady);
  c.platform.socket.Send(c.link.ConnectRequest);
  shell::StartHeartbeat(c);
  // The game server may already have spoken behind the reply: its bytes start the frame stream.
  if (!following.empty()) OnDataArrival(c, following);
}

}  // namespace

void StartProxyHandshake(Client& c) {
  LinkState& link = c.link;
  link.SendRing.Reset();
  link.ReceiveRing.Reset();
  link.readingPaused = false;
  link.mode = LinkMode::ProxyHandshake;
  c.platform.socket.SetRemote(c.shell.launch.ProxyHost, c.shell.launch.ProxyPort);
  c.platform.socket.Connect();
  for (int i = 0; i < kConnectWaitSteps && !Connected(c) && !c.ended; ++i) c.platform.clock.WaitSeconds(0.05);
  if (c.ended) return;
  if (Connected(c)) {
    link.loginPending = true;
    link.proxyState = 1;
    ProxyStep(c);
  }
  c.loop.linkWatch.Arm();
}

void ProxyBytesArrived(Client& c, std::span<const std::uint8_t> bytes) {
  LinkState& link = c.link;
  if (link.proxyBuffer.size() + bytes.size() > kProxyBufferSize) {
    // No proxy reply is that long: this is no SOCKS proxy.
    Fail(c, kRequestFailed);
    return;
  }
  link.proxyBuffer.insert(link.proxyBuffer.end(), bytes.begin(), bytes.end());
  const std::vector<std::uint8_t>& r = link.proxyBuffer;
  if (r.size() < 2) return;  // the rest of the reply is still on its way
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
    case 6: {
      if (r[0] != 5 || r[1] != 0) {
        Fail(c, kTunnelFailed);
        break;
      }
      // The whole reply first, however it is cut into arrivals; what follows it is the game server's.
      const std::size_t length = ConnectReplyLength(r);
      if (length == 0 || r.size() < length) break;
      const std::vector<std::uint8_t> following(r.begin() + static_cast<std::ptrdiff_t>(length), r.end());
      link.proxyBuffer.clear();
      link.proxyState = 7;  // the tunnel stands; nothing more comes from the proxy itself
      TunnelReady(c, following);
      break;
    }
    default:
      break;
  }
}

}  // namespace qimbo::net
