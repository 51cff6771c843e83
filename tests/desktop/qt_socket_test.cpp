// The game server's connection on QTcpSocket, seen through the state numbers and events the game uses.
#include "desktop/qt_socket.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTcpServer>

#include "desktop_fixture.h"

namespace qimbo::desktop {
namespace {

using testing::WaitUntil;

// Drives the game's socket against a real server on the loopback address. The data handler gathers
// bytes in received_ for as long as room_ lasts, and the close handler counts in closes_. Results
// arrive through the event loop, so the tests wait for them with WaitUntil.
class QtSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.listen(QHostAddress::LocalHost));
    socket_.SetHandlers(
        [this](std::span<const std::uint8_t> bytes) {
          // The return value tells the socket how many bytes were taken. With room_ at 100 the
          // handler takes 100 bytes in all, then returns 0 until a test raises room_ again.
          const std::size_t take = std::min(bytes.size(), room_);
          received_.append(
              QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(take)));
          room_ -= take;
          return take;
        },
        [this] { ++closes_; });
  }
  // Connects to the test server and returns the server's end.
  QTcpSocket* ConnectToServer() {
    socket_.SetRemote("127.0.0.1", server_.serverPort());
    socket_.Connect();
    // Both ends must be ready: the client may count as connected before the server has the
    // connection in its queue, and nextPendingConnection would then give null.
    if (!WaitUntil(
            [&] { return socket_.State() == platform::kSocketConnected && server_.hasPendingConnections(); }))
      return nullptr;
    // The server owns the returned socket, so tests must not delete it.
    return server_.nextPendingConnection();
  }

  QTcpServer server_;
  CoreEvents events_;
  QtSocket socket_{events_};
  QByteArray received_;
  std::size_t room_ = SIZE_MAX;  // how much more the game takes
  int closes_ = 0;
};

TEST_F(QtSocketTest, BytesTravelBothWays) {
  EXPECT_EQ(socket_.State(), platform::kSocketClosed);
  QTcpSocket* peer = ConnectToServer();
  ASSERT_NE(peer, nullptr);

  const std::uint8_t frame[4] = {0, 0, 0, 18};
  socket_.Send(frame);
  ASSERT_TRUE(WaitUntil([&] { return peer->bytesAvailable() >= 4; }));
  // The length is given because the text starts with zero bytes; \x12 is the 18 sent above.
  EXPECT_EQ(peer->readAll(), QByteArray("\0\0\0\x12", 4));

  peer->write("abc");
  peer->flush();
  EXPECT_TRUE(WaitUntil([&] { return received_ == "abc"; }));
}

// The game's ring is full: what it does not take waits in the socket, in order, until it asks again.
TEST_F(QtSocketTest, BytesTheGameCannotTakeYetWaitForResume) {
  QTcpSocket* peer = ConnectToServer();
  ASSERT_NE(peer, nullptr);
  room_ = 100;
  QByteArray sent;
  // The pattern repeats every 251 bytes, so a lost or swapped block of, say, 256 bytes shows up in
  // the comparison.
  for (int i = 0; i < 1000; ++i) sent.append(static_cast<char>(i % 251));
  peer->write(sent);
  peer->flush();
  ASSERT_TRUE(WaitUntil([&] { return socket_.HeldBackBytes() == 900; }));
  EXPECT_EQ(received_, sent.left(100));

  // Room comes first, since a handler still at 0 would take nothing on resuming.
  room_ = SIZE_MAX;
  socket_.ResumeReading();
  EXPECT_TRUE(WaitUntil([&] { return received_.size() == 1000; }));
  EXPECT_EQ(received_, sent);
}

TEST_F(QtSocketTest, PeerHangingUpRaisesTheCloseEvent) {
  QTcpSocket* peer = ConnectToServer();
  ASSERT_NE(peer, nullptr);
  peer->disconnectFromHost();
  EXPECT_TRUE(WaitUntil([&] { return closes_ == 1; }));
  EXPECT_EQ(socket_.State(), platform::kSocketClosed);
}

TEST_F(QtSocketTest, ClosingOurselvesRaisesNoCloseEventButStillSendsWhatWasWritten) {
  QTcpSocket* peer = ConnectToServer();
  ASSERT_NE(peer, nullptr);
  const std::uint8_t leave[272] = {0, 0, 0, 16};
  socket_.Send(leave);
  socket_.Close();
  EXPECT_TRUE(WaitUntil([&] { return peer->bytesAvailable() >= 272; }));
  EXPECT_TRUE(WaitUntil([&] { return socket_.State() == platform::kSocketClosed; }));
  // One more round of events, so that a late close event would be counted before the check.
  QCoreApplication::processEvents();
  EXPECT_EQ(closes_, 0);
}

TEST_F(QtSocketTest, RefusedConnectionIsAnErrorUntilClosed) {
  // Read before closing, because a server that no longer listens reports port 0.
  const quint16 port = server_.serverPort();
  server_.close();  // nobody listens there any more
  socket_.SetRemote("127.0.0.1", port);
  socket_.Connect();
  EXPECT_TRUE(WaitUntil([&] { return socket_.State() == platform::kSocketError; }));
  EXPECT_EQ(closes_, 0);
  socket_.Close();
  EXPECT_EQ(socket_.State(), platform::kSocketClosed);
}

TEST_F(QtSocketTest, ConnectingAgainReplacesTheOldConnection) {
  QTcpSocket* first = ConnectToServer();
  ASSERT_NE(first, nullptr);
  QTcpSocket* second = ConnectToServer();
  ASSERT_NE(second, nullptr);
  // This is the server's end of the first connection, so the state shows that the drop reached the
  // peer.
  EXPECT_TRUE(WaitUntil([&] { return first->state() == QAbstractSocket::UnconnectedState; }));
  EXPECT_EQ(closes_, 0) << "dropping our own old connection is no hang-up by the server";
}

}  // namespace
}  // namespace qimbo::desktop
