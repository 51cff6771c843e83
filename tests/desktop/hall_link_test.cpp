// The table's side of the hall link, with a local server standing in for the hall's window.
#include "desktop/hall_link_client.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <vector>

#include "desktop/hall_protocol.h"
#include "desktop_fixture.h"

namespace qimbo::desktop {
namespace {

using testing::WaitUntil;

// The hall is a real QLocalServer in a temporary folder, and it listens before a test first calls
// Find. Messages to the table land in `received_`; messages to the hall are read from `peer_`.
// `link_` is built from `runtime_` and `events_`, so it has to stay declared after both.
class HallLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hall_.setSocketOptions(QLocalServer::UserAccessOption);
    ASSERT_TRUE(hall_.listen(HallSocketPath(runtime_.path(), QStringLiteral("游戏大厅 Hall"))));
    link_.SetMessageHandler([this](std::uint32_t m, std::uint32_t w, std::uint32_t l) {
      received_.push_back({m, w, l});
    });
  }
  // The hall's end of the link once the table has connected.
  QLocalSocket* HallEnd() {
    // The connection is accepted once and then kept; the server owns the socket. After 2 seconds
    // without a connection the result is null, so tests assert on it before they use it or call
    // ReadRecords.
    if (!peer_ && WaitUntil([&] { return hall_.hasPendingConnections(); }, 2000)) {
      peer_ = hall_.nextPendingConnection();
    }
    return peer_;
  }
  std::vector<HallRecord> ReadRecords(std::size_t count) {
    std::vector<HallRecord> out;
    QByteArray buffer;
    WaitUntil(
        [&] {
          // Bytes collect across polls, and TakeHallRecord takes whole records off the front, so a
          // record cut in two waits here for its rest. On a timeout the list is shorter than
          // `count`, which is why the caller checks its size before indexing.
          buffer.append(HallEnd()->readAll());
          while (auto r = TakeHallRecord(buffer)) out.push_back(*r);
          return out.size() >= count;
        },
        2000);
    return out;
  }

  QTemporaryDir runtime_;
  QLocalServer hall_;
  QLocalSocket* peer_ = nullptr;
  CoreEvents events_;
  HallLinkClient link_{runtime_.path(), events_};
  std::vector<HallRecord> received_;
  const std::string title_ = "游戏大厅 Hall";
};

TEST_F(HallLinkTest, MessagesTravelBothWaysOnOneConnection) {
  ASSERT_TRUE(link_.Find(title_));
  ASSERT_TRUE(link_.Post(title_, platform::kSysCommand, platform::kScRestore, 0));
  ASSERT_TRUE(link_.Post(title_, 1127, 0, 0));
  ASSERT_NE(HallEnd(), nullptr);
  const std::vector<HallRecord> got = ReadRecords(2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].message, 274u);
  EXPECT_EQ(got[0].wParam, 61728u);
  EXPECT_EQ(got[1].message, 1127u);
  // HallEnd has already taken the first connection, so a second one made by a later Post would
  // still be pending here.
  EXPECT_FALSE(hall_.hasPendingConnections()) << "the link is held, not made again for each message";

  // A record may arrive in pieces; it is handled once whole.
  const QByteArray status = EncodeHallRecord({1125, 0, 0}) + EncodeHallRecord({771, 1, 2});
  // Five bytes are too few for a record, so the handler must stay silent. The second write brings
  // the rest of it together with the whole next record, and both must come out, in order.
  HallEnd()->write(status.left(5));
  HallEnd()->flush();
  QCoreApplication::processEvents();
  EXPECT_TRUE(received_.empty());
  HallEnd()->write(status.mid(5));
  HallEnd()->flush();
  ASSERT_TRUE(WaitUntil([&] { return received_.size() == 2; }));
  EXPECT_EQ(received_[0].message, 1125u);
  EXPECT_EQ(received_[1].message, 771u);
  EXPECT_EQ(received_[1].wParam, 1u);
  EXPECT_EQ(received_[1].lParam, 2u);
}

TEST_F(HallLinkTest, AWindowOfAnotherTitleIsNotFound) {
  EXPECT_FALSE(link_.Find("Selvane"));
  EXPECT_FALSE(link_.Post("Selvane", 22, 0, 0));
  EXPECT_TRUE(link_.Find(title_));
}

TEST_F(HallLinkTest, AHallThatHasGoneIsNotFound) {
  ASSERT_TRUE(link_.Find(title_));
  ASSERT_NE(HallEnd(), nullptr);
  // Both steps are needed: close() stops new connections but leaves the existing one open, and
  // abort() drops that one.
  hall_.close();
  HallEnd()->abort();
  EXPECT_TRUE(WaitUntil([&] { return !link_.Find(title_); }, 2000));
  EXPECT_FALSE(link_.Post(title_, 22, 0, 0));
}

TEST_F(HallLinkTest, NoRuntimeFolderFindsNoHall) {
  HallLinkClient nowhere(QString(), events_);
  EXPECT_FALSE(nowhere.Find(title_));
}

TEST_F(HallLinkTest, TheHallClosingItsEndIsReported) {
  int closes = 0;
  link_.SetClosedHandler([&] { ++closes; });
  ASSERT_TRUE(link_.Find(title_));
  ASSERT_NE(HallEnd(), nullptr);
  HallEnd()->abort();
  EXPECT_TRUE(WaitUntil([&] { return closes == 1; }, 2000));
}

// The hall stops reading: what waits for it stays bounded, however much the table posts.
TEST_F(HallLinkTest, AHallThatDoesNotReadGetsABoundedBacklog) {
  ASSERT_TRUE(link_.Find(title_));
  ASSERT_NE(HallEnd(), nullptr);
  // Post has to keep returning true even while nobody reads at the other end.
  for (int i = 0; i < 200000; ++i) ASSERT_TRUE(link_.Post(title_, 1127, 0, 0));
  // The backlog may pass the limit by one record at most.
  EXPECT_LE(link_.PendingWriteBytes(), HallLinkClient::kMaxPendingBytes + kHallRecordSize);
  EXPECT_TRUE(link_.Find(title_)) << "a slow hall is still there";
}

TEST_F(HallLinkTest, SetUpsThatCanNeverFindAHallSayWhy) {
  EXPECT_FALSE(link_.Find("Hall \xEF\xBF\xBD"));  // what invalid UTF-8 in the launch string becomes
  EXPECT_NE(link_.SetupFault().find("not valid UTF-8"), std::string::npos);

  CoreEvents events;
  // A local socket's path has to fit a fixed field, 108 bytes on Linux, and this folder name alone
  // takes 120.
  HallLinkClient deep(runtime_.path() + QStringLiteral("/") + QString(120, QLatin1Char('d')), events);
  EXPECT_FALSE(deep.Find(title_));
  EXPECT_NE(deep.SetupFault().find("too long"), std::string::npos);

  // The fault belonged to the bad title: the same link still finds the hall by its proper one.
  EXPECT_TRUE(link_.Find(title_));
  // A runtime folder that does not exist is not reported as a set-up fault.
  EXPECT_TRUE(HallLinkClient(runtime_.path() + QStringLiteral("/none"), events).SetupFault().empty());
}

}  // namespace
}  // namespace qimbo::desktop
