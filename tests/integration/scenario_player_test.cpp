/*
 * Runs scripts through a ScenarioPlayer over a real loopback connection and checks the bytes the
 * client gets, the log, the errors and the exit code. A test calls Play, which parses the script
 * and starts a listening player, then Connect, and trades 272-byte frames with it. The player's
 * callbacks fill log_, errors_ and exit_ in this same process, so the tests wait with SpinUntil,
 * and Finishes turns true once the Finished signal has set exit_.
 */
#include "server/scenario_player.h"

#include <gtest/gtest.h>

#include <QTcpSocket>
#include <memory>
#include <optional>

#include "child_process.h"

namespace qimbo::server {
namespace {

using qimbo::testing::SpinUntil;

// A scenario played in this process against a socket the test holds as the table client.
class ScenarioPlayerTest : public ::testing::Test {
 protected:
  void Play(const std::string& text) {
    ParsedScript parsed = ParseScenarioScript(text);
    ASSERT_TRUE(parsed.script) << parsed.error.ToString();
    player_ = std::make_unique<ScenarioPlayer>(
        std::move(*parsed.script), [this](const QString& line) { log_ << line; },
        [this](const QString& line) { errors_ << line; });
    QString error;
    // Port 0 lets the system pick a free port; Connect asks the player which one it got.
    ASSERT_TRUE(player_->Listen(0, &error)) << error.toStdString();
    // Connected before Start so that an early finish is not missed.
    QObject::connect(player_.get(), &ScenarioPlayer::Finished, [this](int code) { exit_ = code; });
    player_->Start();
  }

  std::unique_ptr<QTcpSocket> Connect() {
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QStringLiteral("127.0.0.1"), player_->Port());
    EXPECT_TRUE(socket->waitForConnected(5000));
    return socket;
  }

  static void SendFrame(QTcpSocket& socket, int command, int seat = 0) {
    QByteArray frame(272, '\0');
    // Only the low byte of the command is written and byte 2 stays 0, so this helper can send
    // commands up to 255.
    frame[3] = static_cast<char>(command);
    frame[6] = static_cast<char>(seat);
    socket.write(frame);
    socket.flush();
  }

  // Takes everything waiting on each poll, so it may return more than n bytes, and on a timeout
  // returns what has come so far. Callers check the size themselves.
  static QByteArray ReadAtLeast(QTcpSocket& socket, qsizetype n, int timeoutMs = 5000) {
    QByteArray got;
    SpinUntil(
        [&] {
          got += socket.readAll();
          return got.size() >= n;
        },
        timeoutMs);
    return got;
  }

  bool Finishes(int timeoutMs = 5000) {
    return SpinUntil([this] { return exit_.has_value(); }, timeoutMs);
  }

  void TearDown() override {
    if (HasFailure()) {
      for (const QString& line : log_) std::fprintf(stderr, "log: %s\n", qPrintable(line));
    }
  }

  std::unique_ptr<ScenarioPlayer> player_;
  QStringList log_, errors_;
  std::optional<int> exit_;
};

TEST_F(ScenarioPlayerTest, PlaysFramesBothWaysAndLogsWhatArrives) {
  Play(
      "expect 18 seat=0\n"
      "send 18 seat=1 values=0,3,0,1\n"
      "recv\n"
      "seek 24\n"
      "end\n");
  auto client = Connect();
  SendFrame(*client, 18);
  const QByteArray reply = ReadAtLeast(*client, 272);
  ASSERT_EQ(reply.size(), 272);
  EXPECT_EQ(reply[3], 18);
  // Values start at byte 8, two bytes each, high byte first, so byte 15 is the low half of the
  // fourth value.
  EXPECT_EQ(reply[15], 1);
  SendFrame(*client, 7, 4);  // taken by recv
  SendFrame(*client, 2, 4);  // skipped by seek
  SendFrame(*client, 24, 4);
  ASSERT_TRUE(Finishes());
  EXPECT_EQ(*exit_, 0);
  EXPECT_EQ(log_.filter(QStringLiteral("] recv 24 KeepAlive seat=4")).size(), 1);
  // Each arrival is logged, 18, 7, 2 and 24, including the frame that seek passed over.
  EXPECT_EQ(log_.filter(QStringLiteral("] recv ")).size(), 4);
}

TEST_F(ScenarioPlayerTest, MismatchFailsTheRunWithTheLineAndTheReason) {
  Play("expect 18\nexpect 24 seat=1\nend\n");
  auto client = Connect();
  SendFrame(*client, 18);
  SendFrame(*client, 24, 2);
  ASSERT_TRUE(Finishes());
  EXPECT_EQ(*exit_, 1);
  ASSERT_EQ(errors_.size(), 1);
  EXPECT_TRUE(errors_[0].contains(QStringLiteral("line 2: expect 24 seat=1"))) << errors_[0].toStdString();
  EXPECT_TRUE(errors_[0].contains(QStringLiteral("seat is 2, expected 1"))) << errors_[0].toStdString();
}

TEST_F(ScenarioPlayerTest, TimeoutAndClientCloseFailTheWaitingStep) {
  Play("expect 18 timeout=300\n");
  // Kept open and silent until the run ends, so the step fails by its 300 ms timeout and not by a
  // closed connection.
  auto quiet = Connect();
  ASSERT_TRUE(Finishes());
  EXPECT_EQ(*exit_, 1);
  EXPECT_TRUE(errors_.join('\n').contains(QStringLiteral("within 300 ms")));

  // A leftover exit code would make the next Finishes return at once, before the second run has
  // ended.
  exit_.reset();
  errors_.clear();
  Play("expect 18\n");
  auto leaving = Connect();
  leaving->disconnectFromHost();
  ASSERT_TRUE(Finishes());
  EXPECT_EQ(*exit_, 1);
  EXPECT_TRUE(errors_.join('\n').contains(QStringLiteral("the client closed the connection")));
}

TEST_F(ScenarioPlayerTest, SplitFrameArrivesInTwoPartsAndBatchInOne) {
  Play(
      "send 9 split=100 gap=1000\n"
      "batch\n"
      "send 18\n"
      "send 19\n"
      "flush\n"
      "expect-close\n");
  auto client = Connect();
  QByteArray got = ReadAtLeast(*client, 100);
  EXPECT_EQ(got.size(), 100) << "the second part came without the pause";
  got += ReadAtLeast(*client, 272 * 3 - got.size());
  ASSERT_EQ(got.size(), 272 * 3);
  EXPECT_EQ(got[3], 9);
  EXPECT_EQ(got[272 + 3], 18);
  EXPECT_EQ(got[544 + 3], 19);
  // TCP does not preserve write boundaries, so the bytes read cannot show that both frames, 2 *
  // 272 = 544 bytes, left together; the log line does.
  EXPECT_EQ(log_.filter(QStringLiteral("sent 544 bytes (2 frames) in one write")).size(), 1);
  client->disconnectFromHost();
  ASSERT_TRUE(Finishes());
  EXPECT_EQ(*exit_, 0);
}

TEST_F(ScenarioPlayerTest, CloseListensAgainForTheNextClient) {
  Play(
      "expect 18\n"
      "close\n"
      "expect 28\n"
      "send 29 seat=1\n"
      "end\n");
  auto first = Connect();
  SendFrame(*first, 18);
  // Connecting before this line is logged could find the port not yet listening.
  ASSERT_TRUE(SpinUntil([&] { return !log_.filter(QStringLiteral("listening again")).isEmpty(); }, 5000));
  auto second = Connect();
  SendFrame(*second, 28);
  const QByteArray reply = ReadAtLeast(*second, 272);
  ASSERT_EQ(reply.size(), 272);
  EXPECT_EQ(reply[3], 29);
  ASSERT_TRUE(Finishes());
  EXPECT_EQ(*exit_, 0);
}

}  // namespace
}  // namespace qimbo::server
