// The table client's link to the server under real loopback conditions: the keep-alive, frames that share a
// TCP write or straddle two, and input a sane server never sends.

#include <QElapsedTimer>
#include <QString>
#include <cstdio>
#include <ostream>
#include <string>

#include "table_fixture.h"

namespace qimbo::testing {
namespace {

using ClientLinkTest = TableFixture;

// "ok line N" in the scenario server's log: step N has passed.
std::function<bool(const QString&)> StepPassed(int line) {
  return [line](const QString& l) { return l.contains(QStringLiteral("ok line %1:").arg(line)); };
}

std::function<bool(const QString&)> Received(int command) {
  return [command](const QString& l) { return l.contains(QStringLiteral("] recv %1 ").arg(command)); };
}

TEST_F(ClientLinkTest, KeepAliveEveryFiveSecondsOnceTheResultsAreIn) {
  const int port = StartServer(
      QStringLiteral("expect 18 timeout=%1\n"
                     "send 18 seat=1 values=0,3,0,1\n"  // login accepted
                     "send 9 seat=1\n"  // a hand's result: the table waits, and keeps the link alive
                     "seek 24 timeout=20000\n"
                     "seek 24 timeout=20000\n"
                     "wait 60000\n")
          .arg(kStartMs));
  ASSERT_GT(port, 0);
  StartHall({LaunchString(port)});
  const int first = server_->WaitForLine(Received(24), kStartMs + 20000);
  ASSERT_GE(first, 0);
  const int second = server_->WaitForLine(Received(24), 20000, first + 1);
  ASSERT_GE(second, 0);
  const long long apart =
      LogMillis(server_->StdoutLines()[second]) - LogMillis(server_->StdoutLines()[first]);
  EXPECT_GT(apart, 2500);
  EXPECT_LT(apart, 10000);
  EXPECT_TRUE(server_->StdoutLines()[first].contains(QStringLiteral("values=0,0,0,0")));
}

TEST_F(ClientLinkTest, TwoFramesInOneWriteAreBothHandled) {
  const int port = StartServer(
      QStringLiteral("expect 18 timeout=%1\n"
                     "batch\n"
                     "send 18 seat=1 values=0,3,0,1\n"  // the login reply: the login is no longer pending
                     "send 9 seat=1\n"                  // a hand's result: the keep-alive starts
                     "flush\n"
                     "seek 24 timeout=20000\n"
                     "seek 16 timeout=20000\n"
                     "wait 60000\n")
          .arg(kStartMs));
  ASSERT_GT(port, 0);
  ChildProcess& hall = StartHall({LaunchString(port)});
  ASSERT_GE(server_->WaitForLine(StepPassed(6), kStartMs + 20000), 0) << "the second frame was lost";

  // With the login answered, the hall's leave request makes the table leave (frame 16) and report 1024;
  // a table still waiting for its login reply would answer 1126 instead.
  hall.Write("send 771\n");
  EXPECT_TRUE(hall.WaitForLineCount(QStringLiteral("1024"), 1, kStepMs)) << "the first frame was lost";
  EXPECT_EQ(hall.StdoutLines().count(QStringLiteral("1126")), 0);
  EXPECT_GE(server_->WaitForLine(StepPassed(7), kStepMs), 0);
}

TEST_F(ClientLinkTest, FrameSplitOverTwoWritesIsHandledOnceComplete) {
  const int port = StartServer(
      QStringLiteral("expect 18 timeout=%1\n"
                     "send 9 seat=1 split=100 gap=1000\n"  // only a whole hand result starts the keep-alive
                     "seek 24 timeout=20000\n"
                     "wait 60000\n")
          .arg(kStartMs));
  ASSERT_GT(port, 0);
  StartHall({LaunchString(port)});
  ASSERT_GE(server_->WaitForLine(StepPassed(3), kStartMs + 25000), 0);
}

// A server far ahead of the table: a thousand frames in one write, eight times what the receive ring holds.
// The client keeps reading at its own pace of one frame a tick; the refused login behind the flood, seen only
// once every frame before it has been handled, ends the client with its failing status.
TEST_F(ClientLinkTest, AThousandFramesInOneWriteAreAllHandled) {
  const int port = StartServer(QStringLiteral("expect 18 timeout=%1\n"
                                              "send 18 seat=1 values=0,3,0,1\n"
                                              "batch\n"
                                              "flood 1000 200 seat=1\n"
                                              "send 18 seat=1 values=0,3,0,0\n"
                                              "flush\n"
                                              "wait 120000\n")
                                   .arg(kStartMs));
  ASSERT_GT(port, 0);
  ChildProcess& hall = StartHall({LaunchString(port)});
  ASSERT_GE(server_->WaitForLine([](const QString& l) { return l.contains(QStringLiteral("in one write")); },
                                 kStartMs + 20000),
            0);
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(hall.WaitForExit(120000)) << "frames were lost: the refused login never came";
  const long long ms = clock.elapsed();
  std::printf("1001 frames in one write handled in %lld ms\n", ms);
  EXPECT_EQ(hall.ExitCode(), 1) << "the refused login ends the client with a failing status";
  EXPECT_TRUE(hall.Stderr().contains(QStringLiteral("refused the login"))) << qPrintable(hall.Stderr());
  EXPECT_GT(ms, 1001 * 50 - 2000) << "faster than one frame a tick";
  EXPECT_LT(ms, 1001 * 50 + 20000);
}

// Input no sane server sends. The client may end through one of its own exits, but it never crashes; while
// it runs it still answers the hall.
struct BadInputCase {
  const char* name;
  const char* scenario;    // played after the login reply
  const char* serverSays;  // in the server's log once the bad input is out
  bool ends;               // the client is expected to end
};

class ClientBadInputTest : public TableFixture, public ::testing::WithParamInterface<BadInputCase> {};

TEST_P(ClientBadInputTest, NeverCrashes) {
  const BadInputCase& c = GetParam();
  const int port = StartServer(QStringLiteral("expect 18 timeout=%1\nsend 18 seat=1 values=0,3,0,1\n%2\n"
                                              "wait 60000\n")
                                   .arg(kStartMs)
                                   .arg(QLatin1String(c.scenario)));
  ASSERT_GT(port, 0);
  ChildProcess& hall = StartHall({LaunchString(port)});
  ASSERT_GE(server_->WaitForLine(StepPassed(1), kStartMs), 0);

  if (c.ends) {
    // One of the client's own exits: it restores the hall and ends, cleanly.
    ASSERT_TRUE(hall.WaitForExit(kStepMs));
    EXPECT_EQ(hall.ExitCode(), 0);
    EXPECT_GE(hall.StdoutLines().count(QStringLiteral("restore")), 2);
    return;
  }
  // Let the client chew on it for a while.
  const QString says = QLatin1String(c.serverSays);
  ASSERT_GE(server_->WaitForLine([&](const QString& l) { return l.contains(says); }, kStepMs), 0);
  hall.WaitForExit(4000);
  if (!hall.Running()) {
    EXPECT_LT(hall.ExitCode(), 128) << "the client died of a signal";
    return;
  }
  const int answersBefore =
      hall.StdoutLines().count(QStringLiteral("1024")) + hall.StdoutLines().count(QStringLiteral("1125"));
  hall.Write("send 1125\n");
  EXPECT_TRUE(SpinUntil(
      [&] {
        return hall.StdoutLines().count(QStringLiteral("1024")) +
                   hall.StdoutLines().count(QStringLiteral("1125")) >
               answersBefore;
      },
      kStepMs))
      << "the client no longer answers the hall";
}

void PrintTo(const BadInputCase& c, std::ostream* os) {
  *os << c.name;
}

std::string CaseName(const ::testing::TestParamInfo<BadInputCase>& info) {
  return info.param.name;
}

// Every command a server sends, each frame with all its bytes but the command 0xFF: every seat, index, count
// and text taken from the frame is as far out of range as it gets. The refused login (18) ends the client,
// so it comes last.
const std::string kAllOnes = [] {
  const int commands[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  14, 15, 16, 17,  19,
                          20, 21, 22, 23, 26, 27, 29, 40, 41, 46, 91, 92, 200, 18};
  const std::string ones(2 * 256, 'f');
  std::string scenario = "batch\n";
  for (const int c : commands) {
    scenario +=
        "send " + std::to_string(c) + " seat=255 extra=255 detail=255 values=-1,-1,-1,-1 @16=" + ones + "\n";
  }
  return scenario + "flush";
}();

INSTANTIATE_TEST_SUITE_P(
    Inputs, ClientBadInputTest,
    ::testing::Values(BadInputCase{"Garbage", "garbage 6000 seed=11", "sent 6000 garbage bytes", false},
                      BadInputCase{
                          "CloseMidFrame",
                          "raw 0000000900010000000000000000000000000000000000000000000000000000\nclose",
                          "listening again", false},
                      BadInputCase{"EveryCommandAllOnes", kAllOnes.c_str(), "in one write", false},
                      BadInputCase{"Flood", "flood 2000 8 seat=1", "sent 2000 x 8", false}),
    CaseName);

}  // namespace
}  // namespace qimbo::testing
