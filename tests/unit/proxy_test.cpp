#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>

#include "net/proxy.h"
#include "net/transport.h"
#include "support/client_fixture.h"
#include "support/param_names.h"

namespace qimbo::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr const char* kRequestFailed = "请求代理失败！";
constexpr const char* kAuthFailed = "代理服务器用户验证失败！";
constexpr const char* kTunnelFailed = "通过代理连接主站失败！";
constexpr const char* kProxyReady = "连接代理服务器成功！";

// The proxy's connect reply with the address it bound for the tunnel: IPv4, a name or IPv6.
Bytes ConnectReply(std::uint8_t code = 0) {
  return {5, code, 0, 1, 127, 0, 0, 1, 0x1F, 0x40};
}
Bytes NameBoundReply() {
  Bytes r{5, 0, 0, 3, 9};
  const std::string name = "localhost";
  r.insert(r.end(), name.begin(), name.end());
  r.insert(r.end(), {0x1F, 0x40});
  return r;
}
Bytes Ipv6BoundReply() {
  Bytes r{5, 0, 0, 4};
  r.insert(r.end(), 16, 0);
  r[19] = 1;  // ::1
  r.insert(r.end(), {0x1F, 0x40});
  return r;
}

// One whole handshake from the proxy's side: its answers in order, and what the player is told when the
// step each answer belongs to goes wrong.
struct Conversation {
  const char* name;
  std::vector<Bytes> answers;
  std::vector<const char*> failures;
};

const Conversation kConversations[] = {
    {"NoAuthentication", {{5, 0}, ConnectReply()}, {kRequestFailed, kTunnelFailed}},
    {"UserAndPassword", {{5, 2}, {1, 0}, ConnectReply()}, {kRequestFailed, kAuthFailed, kTunnelFailed}},
    {"NameBound", {{5, 2}, {1, 0}, NameBoundReply()}, {kRequestFailed, kAuthFailed, kTunnelFailed}},
    {"Ipv6Bound", {{5, 0}, Ipv6BoundReply()}, {kRequestFailed, kTunnelFailed}},
};

void PrintTo(const Conversation& c, std::ostream* os) {
  *os << c.name;
}

// A player behind a SOCKS5 proxy at 127.0.0.1:1080; the game server is 10.1.2.3:8000.
class Proxy : public ClientFixture {
 protected:
  void StartThroughProxy(const std::string& user = "u", const std::string& password = "pw") {
    fake.messageBox.shown.clear();
    fake.socket.sent.clear();
    fake.socket.heldBack.clear();
    Start("alice$secret$10.1.2.3$8000$Room 1$5$127.0.0.1$1080$" + user + "$" + password + "$");
  }
  Bytes LastSent() const { return fake.socket.sent.empty() ? Bytes{} : fake.socket.sent.back(); }

  // The tunnel stands and the login request went through it, once; nobody was told of a failure.
  void ExpectLoggedIn() {
    EXPECT_TRUE(fake.messageBox.shown.empty());
    EXPECT_EQ(client->link.mode, net::LinkMode::Frame);
    ASSERT_EQ(fake.socket.SentWithCommand(18).size(), 1u);
    EXPECT_EQ(LastSent()[3], 18) << "the login request must follow the connect request";
    EXPECT_EQ(client->scene.At("Sysmsg", 0).lines, std::vector<std::string>{kProxyReady});
  }

  // Exactly one message, this one; the socket is closed and no login request left.
  void ExpectFailedWith(const char* message) {
    ASSERT_EQ(fake.messageBox.shown.size(), 1u);
    EXPECT_EQ(fake.messageBox.shown[0].first, "警告");
    EXPECT_EQ(fake.messageBox.shown[0].second, message);
    EXPECT_EQ(fake.socket.state, platform::kSocketClosed);
    EXPECT_TRUE(fake.socket.SentWithCommand(18).empty());
    EXPECT_EQ(client->link.mode, net::LinkMode::ProxyHandshake) << "no frame may be read from a broken proxy";
  }
};

TEST_F(Proxy, NoAuthenticationGoesStraightToTheConnectRequest) {
  StartThroughProxy();
  EXPECT_EQ(fake.socket.host, "127.0.0.1");
  EXPECT_EQ(fake.socket.port, 1080);
  EXPECT_EQ(LastSent(), (Bytes{5, 2, 0, 2}));
  fake.socket.Deliver({5, 0});
  EXPECT_EQ(LastSent(), (Bytes{5, 1, 0, 1, 10, 1, 2, 3, 0x1F, 0x40}));
  EXPECT_EQ(fake.socket.sent.size(), 2u) << "no authentication message when the proxy needs none";
}

TEST_F(Proxy, UserAndPasswordWhenTheProxyAsksForThem) {
  StartThroughProxy();
  fake.socket.Deliver({5, 2});
  EXPECT_EQ(LastSent(), (Bytes{1, 1, 'u', 2, 'p', 'w'}));
  StartThroughProxy("", "");
  fake.socket.Deliver({5, 2});
  EXPECT_EQ(LastSent(), (Bytes{1, 0, 0}));
}

TEST_F(Proxy, AHostNameForTheGameServerCannotBeSentAndFailsTheTunnel) {
  fake.messageBox.shown.clear();
  Start("alice$secret$game.example$8000$Room 1$5$127.0.0.1$1080$u$pw$");
  fake.socket.Deliver({5, 0});
  ExpectFailedWith(kTunnelFailed);
}

// Answers a real proxy may give but the table cannot use. Each is told once, with its step's own words.
struct Refusal {
  const char* name;
  std::vector<Bytes> answers;
  const char* message;
};

void PrintTo(const Refusal& r, std::ostream* os) {
  *os << r.name;
}

class ProxyRefusal : public Proxy, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ProxyRefusal, ShowsItsMessageOnceAndClosesTheSocket) {
  StartThroughProxy();
  for (const Bytes& answer : GetParam().answers) fake.socket.Deliver(answer);
  ExpectFailedWith(GetParam().message);
  // The proxy hangs up behind its refusal and the table goes on ticking: nothing more is said.
  fake.socket.PeerCloses();
  Tick(100);
  EXPECT_EQ(fake.messageBox.shown.size(), 1u);
  EXPECT_TRUE(fake.socket.SentWithCommand(18).empty());
}

std::vector<Refusal> Refusals() {
  std::vector<Refusal> rows = {
      {"NoAcceptableMethod", {{5, 0xFF}}, kRequestFailed},
      {"OtherVersion", {{0x7F, 0}}, kRequestFailed},
      {"OtherVersionAskingForPassword", {{0x7F, 2}}, kRequestFailed},
      {"MethodNotOffered", {{5, 1}}, kRequestFailed},
      {"WrongPassword", {{5, 2}, {1, 1}}, kAuthFailed},
      {"AuthenticationAnswerOfOtherVersion", {{5, 2}, {5, 0}}, kAuthFailed},
      {"ConnectAnswerOfOtherVersion", {{5, 0}, {4, 0, 0, 1, 0, 0, 0, 0, 0, 0}}, kTunnelFailed},
  };
  // Every failure code of the connect answer: general failure, not allowed, network unreachable, host
  // unreachable, refused, TTL expired, command and address type not supported.
  for (std::uint8_t code = 1; code <= 8; ++code)
    rows.push_back({nullptr, {{5, 2}, {1, 0}, ConnectReply(code)}, kTunnelFailed});
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Answers, ProxyRefusal, ::testing::ValuesIn(Refusals()),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                           if (info.param.name != nullptr) return std::string(info.param.name);
                           return "ConnectCode" +
                                  NameOf(static_cast<long long>(info.param.answers.back()[1]));
                         });

// A proxy that hangs up in the middle of an answer: the step it broke off is named, once.
struct Cut {
  const Conversation* conversation;
  std::size_t step;  // the answer that is cut
  std::size_t kept;  // how many of its bytes arrive before the proxy hangs up
};

void PrintTo(const Cut& c, std::ostream* os) {
  *os << c.conversation->name << " answer " << c.step << " cut after " << c.kept;
}

class ProxyHangsUp : public Proxy, public ::testing::WithParamInterface<Cut> {};

TEST_P(ProxyHangsUp, NamesTheStepItBrokeOff) {
  const Cut& cut = GetParam();
  const Conversation& talk = *cut.conversation;
  StartThroughProxy();
  for (std::size_t i = 0; i < cut.step; ++i) fake.socket.Deliver(talk.answers[i]);
  const Bytes& answer = talk.answers[cut.step];
  fake.socket.Deliver(Bytes(answer.begin(), answer.begin() + static_cast<std::ptrdiff_t>(cut.kept)));
  EXPECT_TRUE(fake.messageBox.shown.empty()) << "a part of an answer is no answer yet";
  fake.socket.PeerCloses();
  ExpectFailedWith(talk.failures[cut.step]);
  Tick(100);
  EXPECT_EQ(fake.messageBox.shown.size(), 1u);
}

std::vector<Cut> Cuts() {
  std::vector<Cut> cuts;
  for (const Conversation& talk : kConversations) {
    for (std::size_t step = 0; step < talk.answers.size(); ++step) {
      for (std::size_t kept = 0; kept < talk.answers[step].size(); ++kept)
        cuts.push_back({&talk, step, kept});
    }
  }
  return cuts;
}

INSTANTIATE_TEST_SUITE_P(EveryPrefix, ProxyHangsUp, ::testing::ValuesIn(Cuts()),
                         [](const ::testing::TestParamInfo<Cut>& info) {
                           return std::string(info.param.conversation->name) + "_Answer" +
                                  NameOf(static_cast<long long>(info.param.step)) + "_Keeps" +
                                  NameOf(static_cast<long long>(info.param.kept));
                         });

class ProxyConversation : public Proxy, public ::testing::WithParamInterface<Conversation> {};

// TCP may cut any answer anywhere: in two at every byte, or one byte at a time. The table logs in all the
// same.
TEST_P(ProxyConversation, AnswersCutAnywhereStillLogIn) {
  const Conversation& talk = GetParam();
  for (std::size_t step = 0; step < talk.answers.size(); ++step) {
    const Bytes& answer = talk.answers[step];
    for (std::size_t at = 1; at < answer.size(); ++at) {
      SCOPED_TRACE("answer " + std::to_string(step) + " cut at byte " + std::to_string(at));
      StartThroughProxy();
      for (std::size_t i = 0; i < talk.answers.size(); ++i) {
        if (i != step) {
          fake.socket.Deliver(talk.answers[i]);
          continue;
        }
        fake.socket.Deliver(Bytes(answer.begin(), answer.begin() + static_cast<std::ptrdiff_t>(at)));
        EXPECT_TRUE(fake.socket.SentWithCommand(18).empty()) << "the tunnel was taken as ready too early";
        fake.socket.Deliver(Bytes(answer.begin() + static_cast<std::ptrdiff_t>(at), answer.end()));
      }
      ExpectLoggedIn();
    }
  }
  SCOPED_TRACE("one byte at a time");
  StartThroughProxy();
  for (const Bytes& answer : talk.answers) {
    for (const std::uint8_t b : answer) fake.socket.Deliver({b});
  }
  ExpectLoggedIn();
}

// The game server may speak at once: its first frames can share an arrival with the end of the connect reply.
// They are the frame stream, in order, and none of their bytes is taken for the proxy's.
TEST_P(ProxyConversation, TheServersFirstFramesBehindTheReplyAreHandled) {
  const Conversation& talk = GetParam();
  StartThroughProxy();
  UsePlugin();
  for (std::size_t i = 0; i + 1 < talk.answers.size(); ++i) fake.socket.Deliver(talk.answers[i]);
  Bytes joined = talk.answers.back();
  for (int n = 1; n <= 3; ++n) {
    net::CommandFrame f = Frame(200);
    f[16] = static_cast<std::uint8_t>(n);
    joined.insert(joined.end(), f.begin(), f.end());
  }
  fake.socket.Deliver(joined);
  ExpectLoggedIn();
  Tick(8);
  ASSERT_EQ(plugin.received.size(), 3u);
  for (std::uint8_t n = 1; n <= 3; ++n) {
    EXPECT_EQ(plugin.received[n - 1][3], 200);
    EXPECT_EQ(plugin.received[n - 1][16], n);
  }
  EXPECT_EQ(client->link.ReceiveRing.Unread(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Proxies, ProxyConversation, ::testing::ValuesIn(kConversations),
                         [](const ::testing::TestParamInfo<Conversation>& info) { return info.param.name; });

// The reply's tail and the first frame of the game server in pieces: only what follows the whole reply is
// the frame stream.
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
  EXPECT_EQ(client->scene.At("Sysmsg", 0).lines, std::vector<std::string>{kProxyReady});
  EXPECT_EQ(fake.hall.Count(771), 1);
  fake.socket.Deliver(Bytes(first.begin() + 100, first.end()));

  UsePlugin();
  Tick(3);
  ASSERT_EQ(plugin.received.size(), 1u);
  EXPECT_EQ(plugin.received[0][3], 200);
  EXPECT_EQ(plugin.received[0][16], 0xAB);
  EXPECT_EQ(client->link.ReceiveRing.Unread(), 0u);
}

// A server far ahead of the table sends more behind the reply than the receive ring holds: what does not fit
// waits with the socket, and every frame is handled in turn.
TEST_F(Proxy, MoreFramesBehindTheReplyThanTheRingHoldsAreAllHandled) {
  StartThroughProxy();
  UsePlugin();
  fake.socket.Deliver({5, 0});
  Bytes joined = ConnectReply();
  constexpr int kFrames = 300;  // more than twice the 128 frames of the ring
  for (int n = 0; n < kFrames; ++n) {
    net::CommandFrame f = Frame(200);
    f[16] = static_cast<std::uint8_t>(n & 0xFF);
    f[17] = static_cast<std::uint8_t>(n >> 8);
    joined.insert(joined.end(), f.begin(), f.end());
  }
  fake.socket.Deliver(joined);
  ExpectLoggedIn();
  EXPECT_FALSE(fake.socket.heldBack.empty()) << "the ring cannot have taken all of it";
  Tick(2 * kFrames + 10);
  ASSERT_EQ(plugin.received.size(), static_cast<std::size_t>(kFrames));
  for (int n = 0; n < kFrames; ++n) {
    ASSERT_EQ(plugin.received[n][16] | plugin.received[n][17] << 8, n) << "frame " << n << " out of order";
  }
  EXPECT_TRUE(fake.socket.heldBack.empty());
  EXPECT_EQ(fake.process.ended, 0);
}

// A second handshake (the hall's reconnect, a reconnect attempt) starts from scratch: a proxy that hangs up
// before the socket is even connected again is no failure of the old tunnel.
TEST_F(Proxy, EachStartRunsTheWholeHandshakeAgain) {
  StartThroughProxy();
  fake.socket.Deliver({5, 0});
  fake.socket.Deliver(ConnectReply());
  ExpectLoggedIn();
  fake.socket.sent.clear();
  net::StartProxyHandshake(*client);
  EXPECT_EQ(client->link.mode, net::LinkMode::ProxyHandshake);
  EXPECT_EQ(LastSent(), (Bytes{5, 2, 0, 2}));
  fake.socket.Deliver({5, 2});
  fake.socket.Deliver({1, 1});
  ASSERT_EQ(fake.messageBox.shown.size(), 1u);
  EXPECT_EQ(fake.messageBox.shown[0].second, kAuthFailed);
}

// A reconnect attempt goes through the proxy too. What the player did while the link was down (frames queued
// on the send ring) still goes out once the server has taken the reconnect request.
TEST_F(Proxy, AReconnectThroughTheProxyKeepsTheFramesQueuedWhileTheLinkWasDown) {
  StartThroughProxy();
  fake.socket.Deliver({5, 0});
  fake.socket.Deliver(ConnectReply());
  ExpectLoggedIn();
  client->link.reconnectAllowed = true;  // the server had accepted the login
  client->shell.TableActive = true;

  fake.socket.PeerCloses();
  net::CommandRecord pass;
  pass.command = 7;
  pass.value[0] = 1;
  net::QueueCommand(*client, pass);
  for (int i = 0; i < 40 && client->shell.TableActive; ++i) Tick();
  ASSERT_FALSE(client->shell.TableActive) << "the link watch never noticed the loss";
  fake.socket.sent.clear();
  fake.clock.Advance(3010);  // the first attempt: the handshake again
  ASSERT_EQ(LastSent(), (Bytes{5, 2, 0, 2}));
  fake.socket.Deliver({5, 0});
  fake.socket.Deliver(ConnectReply());
  ASSERT_EQ(fake.socket.SentWithCommand(28).size(), 1u);
  EXPECT_TRUE(fake.socket.SentWithCommand(7).empty()) << "nothing goes before the reconnect request";

  net::CommandFrame ok = Frame(29);
  ok[15] = 1;
  Deliver(ok);
  Tick(4);
  ASSERT_EQ(fake.socket.SentWithCommand(7).size(), 1u) << "the pass queued while the link was down was lost";
  EXPECT_EQ(fake.socket.SentWithCommand(7)[0][9], 1);
}

// A frame queued while the proxy is being asked again for the tunnel (a keep-alive, say) must not go into
// the handshake: the proxy would take it for a broken request and refuse the reconnect.
TEST_F(Proxy, AFrameQueuedDuringTheHandshakeWaitsForTheServersAnswer) {
  StartThroughProxy();
  fake.socket.Deliver({5, 0});
  fake.socket.Deliver(ConnectReply());
  ExpectLoggedIn();
  client->link.reconnectAllowed = true;
  client->shell.TableActive = true;
  fake.socket.PeerCloses();
  for (int i = 0; i < 40 && client->shell.TableActive; ++i) Tick();
  ASSERT_FALSE(client->shell.TableActive) << "the link watch never noticed the loss";
  fake.socket.sent.clear();
  fake.clock.Advance(3010);
  ASSERT_EQ(LastSent(), (Bytes{5, 2, 0, 2}));

  net::CommandRecord pass;
  pass.command = 7;
  net::QueueCommand(*client, pass);
  Tick(4);
  ASSERT_EQ(fake.socket.sent.size(), 1u) << "a game frame went to the proxy in the middle of its handshake";
  fake.socket.Deliver({5, 0});
  fake.socket.Deliver(ConnectReply());
  ASSERT_EQ(fake.socket.SentWithCommand(28).size(), 1u);
  EXPECT_EQ(fake.socket.sent[2][3], 28) << "the reconnect request must be the first frame through the tunnel";

  net::CommandFrame ok = Frame(29);
  ok[15] = 1;
  Deliver(ok);
  Tick(4);
  EXPECT_EQ(fake.socket.SentWithCommand(7).size(), 1u) << "the frame queued during the handshake was lost";
}

// The hall's request for a new connection is a new login: nothing of the old link is sent on the new one.
TEST_F(Proxy, ANewConnectionFromTheHallStartsWithEmptyRings) {
  StartThroughProxy();
  fake.socket.Deliver({5, 0});
  fake.socket.Deliver(ConnectReply());
  fake.socket.PeerCloses();
  net::CommandRecord pass;
  pass.command = 7;
  net::QueueCommand(*client, pass);
  fake.socket.sent.clear();
  fake.hall.handler(22, 0, 0);
  ASSERT_EQ(LastSent(), (Bytes{5, 2, 0, 2}));
  fake.socket.Deliver({5, 0});
  fake.socket.Deliver(ConnectReply());
  Tick(10);
  EXPECT_EQ(fake.socket.SentWithCommand(18).size(), 1u);
  EXPECT_TRUE(fake.socket.SentWithCommand(7).empty()) << "a frame of the old connection went out";
}

// ---- The proxy going away while the table plays ----------------------------------------------------------

const Bytes kGreeting{5, 2, 0, 2};

// A player logged in through the proxy, then the proxy goes down: the link watch notices the loss and the
// reconnect attempts begin.
class ProxyGoesDown : public Proxy {
 protected:
  void SetUp() override {
    StartThroughProxy("jane", "s3cret");
    fake.socket.Deliver({5, 2});
    fake.socket.Deliver({1, 0});
    fake.socket.Deliver(ConnectReply());
    ExpectLoggedIn();
    client->link.reconnectAllowed = true;  // the server had accepted the login
    client->shell.TableActive = true;
    fake.socket.connectRefused = true;
    fake.socket.PeerCloses();
    for (int i = 0; i < 40 && client->shell.TableActive; ++i) Tick();
    ASSERT_FALSE(client->shell.TableActive) << "the link watch never noticed the loss";
    fake.socket.sent.clear();
    fake.socket.sentOn.clear();
    lostAt = fake.clock.NowMs();
    connectsAtLoss = fake.socket.connects;
  }

  // Lets the clock run in steps of 100 ms until `until` ms after the loss, noting when each attempt was made.
  void RunUntil(long long until) {
    while (fake.clock.NowMs() - lostAt < until && fake.process.ended == 0) {
      const int before = fake.socket.connects;
      Tick(2);
      for (int n = before; n < fake.socket.connects; ++n) attempts.push_back(fake.clock.NowMs() - lostAt);
    }
  }

  // Every block sent on each connection since the loss, by connection.
  std::map<int, std::vector<Bytes>> ByConnection() const {
    std::map<int, std::vector<Bytes>> out;
    for (std::size_t i = 0; i < fake.socket.sent.size(); ++i)
      out[fake.socket.sentOn[i]].push_back(fake.socket.sent[i]);
    return out;
  }

  long long lostAt = 0;
  int connectsAtLoss = 0;
  std::vector<long long> attempts;  // ms after the loss
};

// Nothing listens where the proxy was: each attempt fails at once, the attempts come every 3 s, and after
// the 21st the player is told and the program ends, as on a direct link.
TEST_F(ProxyGoesDown, ForGoodGivesUpAfterTwentyOneAttemptsThreeSecondsApart) {
  RunUntil(90000);
  ASSERT_EQ(attempts.size(), 21u);
  for (std::size_t i = 1; i < attempts.size(); ++i)
    EXPECT_NEAR(attempts[i] - attempts[i - 1], 3000, 100) << "attempt " << i + 1;
  EXPECT_TRUE(fake.socket.sent.empty()) << "something was sent on a connection that never stood";
  ASSERT_EQ(fake.messageBox.shown.size(), 1u);
  EXPECT_EQ(fake.messageBox.shown[0].second, "重连失败，请检查您的网络！");
  EXPECT_EQ(fake.process.ended, 1);
  EXPECT_NEAR(fake.clock.NowMs() - lostAt - attempts.back(), 3000, 200) << "the message comes 3 s later";
  EXPECT_LT(fake.clock.NowMs() - lostAt, 70000);
}

// The proxy is back after 30 s: the attempt that reaches it greets it once, authenticates once with the
// player's name and password, and the session is resumed; the player is told of nothing.
TEST_F(ProxyGoesDown, ForThirtySecondsGreetsOncePerConnectionAndResumes) {
  RunUntil(30000);
  const std::size_t failed = attempts.size();
  ASSERT_GE(failed, 9u);
  EXPECT_TRUE(fake.socket.sent.empty());
  fake.socket.connectRefused = false;  // the proxy is back
  for (long long until = 30000; fake.socket.sent.empty() && until < 34000; until += 100) RunUntil(until);
  ASSERT_EQ(attempts.size(), failed + 1) << "one attempt reaches the proxy";
  EXPECT_EQ(ByConnection()[fake.socket.connects], std::vector<Bytes>{kGreeting});
  fake.socket.Deliver({5, 2});
  fake.socket.Deliver({1, 0});
  fake.socket.Deliver(ConnectReply());
  ASSERT_EQ(fake.socket.SentWithCommand(28).size(), 1u);
  net::CommandFrame ok = Frame(29);
  ok[15] = 1;
  Deliver(ok);
  RunUntil(30000 + 20000);
  EXPECT_TRUE(client->shell.TableActive);
  EXPECT_EQ(attempts.size(), failed + 1) << "no attempt after the session was resumed";
  const std::map<int, std::vector<Bytes>> sent = ByConnection();
  ASSERT_EQ(sent.size(), 1u);
  const std::vector<Bytes>& talk = sent.begin()->second;
  ASSERT_GE(talk.size(), 4u);
  EXPECT_EQ(talk[0], kGreeting);
  EXPECT_EQ(talk[1], (Bytes{1, 4, 'j', 'a', 'n', 'e', 6, 's', '3', 'c', 'r', 'e', 't'}));
  EXPECT_EQ(talk[2], (Bytes{5, 1, 0, 1, 10, 1, 2, 3, 0x1F, 0x40}));
  EXPECT_EQ(talk[3][3], 28);
  EXPECT_EQ(std::count(talk.begin(), talk.end(), kGreeting), 1);
  EXPECT_TRUE(fake.messageBox.shown.empty()) << fake.messageBox.shown[0].second;
  EXPECT_EQ(fake.process.ended, 0);
}

// The proxy's connection is refused at once or never answered: the wait ends when the socket stops
// connecting, and a connection that does not stand within the limit is closed, never greeted later.
TEST_F(Proxy, TheHandshakesWaitEndsWhenTheSocketStopsConnecting) {
  struct Case {
    const char* name;
    bool refused;
    long long waitedMs;
  };
  for (const Case& tc : {Case{"refused", true, 0}, Case{"never answered", false, 10000}}) {
    SCOPED_TRACE(tc.name);
    fake.socket.connectRefused = tc.refused;
    fake.socket.connectSucceeds = false;
    const long long before = fake.clock.NowMs();
    const int closes = fake.socket.closes;
    StartThroughProxy();
    EXPECT_EQ(fake.clock.NowMs() - before, tc.waitedMs);
    EXPECT_TRUE(fake.socket.sent.empty());
    EXPECT_TRUE(fake.messageBox.shown.empty());
    if (!tc.refused) {
      EXPECT_EQ(fake.socket.closes, closes + 1);
      EXPECT_EQ(fake.socket.state, platform::kSocketClosed);
    }
  }
}

}  // namespace
}  // namespace qimbo::testing
