// The reconnect through the proxy on Qt's own event loop and socket: the proxy's port refuses every
// connection, as a stopped proxy's does.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpServer>

#include "desktop/core_events.h"
#include "desktop/qt_clock.h"
#include "desktop/qt_socket.h"
#include "desktop_fixture.h"
#include "net/proxy.h"
#include "shell/main_loop.h"
#include "shell/startup.h"
#include "state/client.h"
#include "support/fake_platform.h"

namespace qimbo::desktop {
namespace {

// A port nothing listens on any more.
int RefusingPort() {
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
  const int port = probe.serverPort();
  probe.close();
  return port;
}

class ProxyReconnectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = RefusingPort();
    ASSERT_GT(port_, 0);
    client_ = std::make_unique<Client>(services_, "/game");
    shell::Startup(*client_, "jane$key$10.1.2.3$8000$Room 1$5$127.0.0.1$" + std::to_string(port_) + "$u$pw$");
  }

  CoreEvents events_;
  QtClock clock_{events_};
  QtSocket socket_{events_};
  qimbo::testing::FakePlatform fake_;
  platform::Services services_{clock_,        socket_,         fake_.hall,     fake_.messageBox,
                               fake_.process, fake_.screen,    fake_.sound,    fake_.files,
                               fake_.windows, fake_.webPanel1, fake_.webPanel2};
  std::unique_ptr<Client> client_;
  int port_ = 0;
};

// The handshake's wait ends as soon as the connection is refused, not at its time limit; nothing is sent
// and nobody is told.
TEST_F(ProxyReconnectTest, TheHandshakeStopsWaitingWhenTheProxyRefuses) {
  QElapsedTimer took;
  took.start();
  net::StartProxyHandshake(*client_);
  EXPECT_LT(took.elapsed(), 2000) << "the wait ran on after the connection was refused";
  EXPECT_NE(socket_.State(), platform::kSocketConnected);
  EXPECT_TRUE(fake_.messageBox.shown.empty());
}

// A player whose tunnel stood loses the proxy: the attempts come every 3 s, each finding the port closed at
// once, and the link watch does not start the count afresh while they run.
TEST_F(ProxyReconnectTest, AttemptsComeThreeSecondsApartAndKeepCounting) {
  client_->link.reconnectAllowed = true;
  client_->shell.TableActive = true;
  client_->link.mode = net::LinkMode::Frame;
  shell::StartHeartbeat(*client_);
  QElapsedTimer took;
  took.start();
  ASSERT_TRUE(testing::WaitUntil([&] { return client_->link.reconnectAttempts >= 4; }, 30000))
      << "attempts so far: " << client_->link.reconnectAttempts;
  // Loss noticed within 2 s, then one attempt every 3 s: about 14 s for four (four 10 s waits before).
  EXPECT_LT(took.elapsed(), 25000);
  EXPECT_FALSE(client_->shell.TableActive);
  EXPECT_TRUE(fake_.messageBox.shown.empty());
  EXPECT_EQ(fake_.process.ended, 0);
}

}  // namespace
}  // namespace qimbo::desktop
