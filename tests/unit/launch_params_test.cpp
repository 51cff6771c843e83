/*
 * Pins down how a launch string is cut at its dollar signs into typed fields, and how the numbers
 * in it are read. Literal text goes into ParseLaunchString, LeadingNumber or ParsePort and only
 * the returned value is checked, so the tests share no state and may run in any order. A dollar
 * closes a field rather than parting two, and the count of closed fields is what fieldsRead
 * reports.
 */
#include <gtest/gtest.h>

#include "state/launch_params.h"

namespace qimbo::shell {
namespace {

TEST(LaunchString, FiveFieldsWithAFinalDollarStartAPlayerWithADirectConnection) {
  const LaunchParams p = ParseLaunchString("  bob$k3y$10.0.0.2$7001$东区 1$  ");
  EXPECT_FALSE(p.WatchMode);
  EXPECT_EQ(p.PlayerName, "bob");
  EXPECT_EQ(p.LoginKey, "k3y");
  EXPECT_EQ(p.ServerHost, "10.0.0.2");
  EXPECT_EQ(p.ServerPort, 7001);
  EXPECT_EQ(p.LocationText, "东区 1");
  EXPECT_EQ(p.ProxyType, 0);
  EXPECT_EQ(p.HallMode, 0);
  EXPECT_EQ(p.ItemsEnabled, 0);
  EXPECT_EQ(p.watchedUserId, 0);
}

// The fifth $ closes Room, so fieldsRead is 5. The trailing 123456 is not taken as a sixth field,
// hence ProxyType stays 0.
TEST(LaunchString, DigitsAfterTheFifthFieldWithoutDollarWatchThatUser) {
  const LaunchParams p = ParseLaunchString("bob$k$h$7001$Room$123456");
  EXPECT_TRUE(p.WatchMode);
  EXPECT_EQ(p.watchedUserId, 123456);
  EXPECT_EQ(p.LocationText, "Room");
  EXPECT_EQ(p.ProxyType, 0);
  EXPECT_EQ(p.fieldsRead, 5);
}

TEST(LaunchString, FieldWithoutItsDollarKeepsItsStartValue) {
  const LaunchParams p = ParseLaunchString("bob$k$h$7001");
  EXPECT_TRUE(p.WatchMode);
  EXPECT_EQ(p.ServerPort, 0);
  EXPECT_EQ(p.fieldsRead, 3);
}

TEST(LaunchString, EverythingAfterTheFifteenthFieldIsIgnored) {
  const LaunchParams p = ParseLaunchString("n$k$h$1$loc$5$ph$1080$u$pw$1$Hall$Cap$1$42$extra$more$");
  EXPECT_EQ(p.fieldsRead, 15);
  EXPECT_EQ(p.ProxyType, 5);
  EXPECT_EQ(p.ProxyHost, "ph");
  EXPECT_EQ(p.ProxyPort, 1080);
  EXPECT_EQ(p.ProxyUser, "u");
  EXPECT_EQ(p.ProxyPassword, "pw");
  EXPECT_EQ(p.HallMode, 1);
  EXPECT_EQ(p.HallWindowTitle, "Hall");
  EXPECT_EQ(p.WindowCaption, "Cap");
  EXPECT_EQ(p.ItemsEnabled, 1);
  EXPECT_EQ(p.ItemGameId, 42);
}

TEST(LaunchString, NumbersAreReadLikeTheHallWritesThem) {
  const struct {
    const char* text;
    long long value;
  } rows[] = {{"42", 42}, {" 42abc", 42}, {"-7", -7},
              {"abc", 0}, {"", 0},        {"99999999999999999999999", 32767}};
  for (const auto& row : rows) EXPECT_EQ(LeadingNumber(row.text, -32768, 32767), row.value) << row.text;
  // 40000 lies above the 32767 limit used in the rows, so the port must not be read with that
  // range.
  EXPECT_EQ(ParseLaunchString("n$k$h$40000$l$").ServerPort, 40000);  // a real port above 32767
}

// Stricter than LeadingNumber: blanks around the number pass, but "80a" gives 0 where " 42abc" was
// read as 42.
TEST(LaunchString, PortIsAWholeNumberFromOneTo65535OrNone) {
  const struct {
    const char* text;
    int port;
  } rows[] = {{"1", 1},  {"65535", 65535}, {" 8000 ", 8000}, {"70000", 0}, {"65536", 0},
              {"-1", 0}, {"0", 0},         {"abc", 0},       {"80a", 0},   {"", 0}};
  for (const auto& row : rows) EXPECT_EQ(ParsePort(row.text), row.port) << '"' << row.text << '"';
}

TEST(LaunchString, EmptyStringReadsNothing) {
  EXPECT_EQ(ParseLaunchString("   ").fieldsRead, 0);
  EXPECT_FALSE(ParseLaunchString("").WatchMode);
}

}  // namespace
}  // namespace qimbo::shell
