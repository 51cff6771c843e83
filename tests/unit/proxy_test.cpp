#include <gtest/gtest.h>

#include "support/client_fixture.h"

namespace qimbo::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A player behind a SOCKS5 proxy at 127.0.0.1:1080; the game server is 10.1.2.3:8000.
class Proxy : public ClientFixture {
 protected:
  void StartThroughProxy(const std::string& user = "u", const std::string& password = "pw") {
    Start("alice$secret$10.1.2.3$8000$Room 1$5$127.0.0.1$1080$" + user + "$" + password + "$");
  }
  Bytes LastSent() const { return fake.socket.sent.empty() ? Bytes{} : fake.socket.sent.back(); }
};

TEST_F(Proxy, NoAuthenticationGoesStraightToTheConnectRequest) {
  StartThroughProxy();
  EXPECT_EQ(fake.socket.host, "127.0.0.1");
  EXPECT_EQ(fake.socket.port, 1080);
  EXPECT_EQ(LastSent(), (Bytes{5, 2, 0, 2}));
  fake.socket.Deliver({5, 0});
  EXPECT_EQ(LastSent(), (Bytes{5, 1, 0, 1, 10, 1, 2, 3, 0x1F, 0x40}));
}

TEST_F(Proxy, UserAndPasswordWhenTheProxyAsksForThem) {
  StartThroughProxy();
  fake.socket.Deliver({5, 2});
  EXPECT_EQ(LastSent(), (Bytes{1, 1, 'u', 2, 'p', 'w'}));
  fake.socket.Deliver({1, 1});
  ASSERT_EQ(fake.messageBox.shown.size(), 1u);
  EXPECT_EQ(fake.messageBox.shown[0].second, "代理服务器用户验证失败！");
  EXPECT_EQ(fake.socket.state, platform::kSocketClosed);
}

// The connect reply is ten bytes; it may come in pieces, and the game server's first bytes may share an
// arrival with its tail. Only what follows the whole reply is the frame stream.
TEST_F(Proxy, ConnectReplyInPiecesAndTheServersFirstBytesBehindIt) {
  StartThroughProxy();
  fake.socket.Deliver({5, 0});
  fake.socket.sent.clear();
  fake.socket.Deliver({5, 0, 0});
  EXPECT_TRUE(fake.socket.sent.empty()) << "the tunnel was taken as ready before the whole reply came";
  net::CommandFrame first = Frame(200);
  first[16] = 0xAB;
  Bytes rest{1, 127, 0, 0, 1, 0x1F, 0x40};
  rest.insert(rest.end(), first.begin(), first.begin() + 100);
  fake.socket.Deliver(rest);
  ASSERT_EQ(fake.socket.SentWithCommand(18).size(), 1u);
  EXPECT_EQ(client->scene.At("Sysmsg", 0).lines, std::vector<std::string>{"连接代理服务器成功！"});
  EXPECT_EQ(fake.hall.Count(771), 1);
  fake.socket.Deliver(Bytes(first.begin() + 100, first.end()));

  UsePlugin();
  Tick(3);
  ASSERT_EQ(plugin.received.size(), 1u);
  EXPECT_EQ(plugin.received[0][3], 200);
  EXPECT_EQ(plugin.received[0][16], 0xAB);
  EXPECT_EQ(client->link.ReceiveRing.Unread(), 0u);
}

TEST_F(Proxy, RefusalsShowTheirMessageAndCloseTheSocket) {
  const struct {
    Bytes greetingReply, connectReply;
    const char* message;
  } rows[] = {{{4, 0}, {}, "请求代理失败！"},
              {{5, 0xFF}, {}, "请求代理失败！"},
              {{5, 0}, {5, 5}, "通过代理连接主站失败！"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.message);
    fake.messageBox.shown.clear();
    StartThroughProxy();
    fake.socket.Deliver(row.greetingReply);
    if (!row.connectReply.empty()) fake.socket.Deliver(row.connectReply);
    ASSERT_EQ(fake.messageBox.shown.size(), 1u);
    EXPECT_EQ(fake.messageBox.shown[0].second, row.message);
    EXPECT_EQ(fake.socket.state, platform::kSocketClosed);
    EXPECT_TRUE(fake.socket.SentWithCommand(18).empty());
  }
}

}  // namespace
}  // namespace qimbo::testing
