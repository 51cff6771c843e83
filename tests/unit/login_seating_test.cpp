/*
 * Checks how the client reacts to the frames that take a player from login to a seated table. The
 * tests feed frames through Dispatch and then read the client's state, its scene controls, and
 * what the fake hall, socket and clock recorded. The usual order is an accepted login (command 18
 * with result 1), one seat name per seat (command 3), then the profiles, and SeatTable brings a
 * test to the seated state in one call. Seats travel as single bits, 1 << seat, while panels are
 * numbered by position, with the own seat at position 0.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <set>

#include "commands/profile.h"
#include "support/param_names.h"
#include "unit/table_fixture.h"

namespace qimbo::testing {
namespace {

// Start runs before each test body, so these tests begin with the login still unanswered. Tests
// that need other start arguments derive from TableFixture and call Start themselves.
class LoginSeating : public TableFixture {
 protected:
  void SetUp() override { Start(); }
};

struct RefusalCase {
  int result;
  const char* message;
};

// GoogleTest finds this by argument-dependent lookup and prints it for a failing case; without it
// the parameter would appear as raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << "result " << c.result;
}

class LoginRefused : public LoginSeating, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(LoginRefused, ShowsTheReasonHandsBackToTheHallAndEnds) {
  // Counted before the frame, so that only the message sent because of the refusal is compared,
  // whatever start-up sent.
  const int connects = fake.hall.Count(22);
  Dispatch(Frame(18, 0, {0, 0, 0, GetParam().result}));
  EXPECT_EQ(c().scene.At("Sysmsg", 0).lines, std::vector<std::string>{GetParam().message});
  EXPECT_EQ(fake.hall.Count(22) - connects, 1);
  EXPECT_EQ(fake.hall.Count(274, 61728), 2);  // start-up restored it once already
  EXPECT_TRUE(c().ended);
  EXPECT_FALSE(c().shell.TableActive);
}

// Results 0 and 3 share one text, so the test names are built from the result number, which is
// distinct in each case and valid in an identifier.
INSTANTIATE_TEST_SUITE_P(Results, LoginRefused,
                         ::testing::Values(RefusalCase{2, "启动游戏失败，请重新在大厅就座后进入游戏！"},
                                           RefusalCase{0, "验证错误，请重新登陆游戏！"},
                                           RefusalCase{3, "验证错误，请重新登陆游戏！"}),
                         [](const auto& info) { return "Result" + std::to_string(info.param.result); });

TEST_F(LoginSeating, AcceptedLoginOpensTheTable) {
  // The first value becomes the number of time-outs before automatic play, the second holds the
  // turn time, and the last is the result. 0x17 & 0x0F is 7, and the reset value is twice that,
  // 14; with the high bits left in, 23 would give 46.
  net::CommandFrame f = Frame(18, 0, {3, 0x17, 0, 1});
  PutText(f, 16, "http://ads.example/x");
  Dispatch(f);
  EXPECT_TRUE(c().shell.TableActive);
  EXPECT_EQ(fake.hall.Count(771), 1);
  EXPECT_EQ(c().table.CountdownReset, 14);  // only the low four bits count
  EXPECT_EQ(c().loop.TimeoutsBeforeAutoPlay, 3);
  EXPECT_TRUE(c().link.reconnectAllowed);
  EXPECT_EQ(c().scene.At("Sysmsg", 0).lines, std::vector<std::string>{"连接服务器成功！"});
  // The page is the text sent at byte 16 with a suffix added by the client, not the bare text.
  EXPECT_EQ(c().game.AdPage, "http://ads.example/x.gamead");
  EXPECT_TRUE(c().scene.At("WebBrowser1").visible);
  EXPECT_TRUE(c().TimerKeepAlive->Enabled());
  EXPECT_FALSE(c().ended);
}

TEST_F(LoginSeating, RobotModeTimesOutAtOnce) {
  c().shell.RobotMode = true;
  // The same 0x17 gives 14 in the accepted login above, so the 1 expected here can only come from
  // robot mode.
  Dispatch(Frame(18, 0, {0, 0x17, 0, 1}));
  EXPECT_EQ(c().table.CountdownReset, 1);
}

TEST_F(LoginSeating, FourthSeatNameSeatsEveryPositionFromTheOwnSeat) {
  SeatTable(2);
  // These are seat bits, not seat numbers: position 3 is seat (2 - 3) mod 4 = 3, which is bit 8.
  const int seats[4] = {4, 2, 1, 8};  // own seat 2, then (2 - p) mod 4
  const char* names[4] = {"alice", "carol", "bob", "erin"};
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(Pos(p).Seat, seats[p]) << p;
    EXPECT_EQ(Pos(p).accountName, names[p]) << p;
  }
  EXPECT_EQ(c().table.profiles[1].nickname, "nick-carol");
  EXPECT_EQ(c().scene.At("Nid", 3).text, "[] nick-erin");
  EXPECT_EQ(c().scene.At("Cash", 3).text, "500金币");
  EXPECT_EQ(c().scene.At("ZhiNan").picture, 128);  // the compass of seat 2
  EXPECT_EQ(c().game.FrameGroupCount, 0);          // the start reset after seating
}

// The own position is found by comparing names. When all four seats carry a foreign name there is
// no seat to count from, so the seat values must stay 0 instead of being filled by a guess.
TEST_F(LoginSeating, SeatNamesWithoutTheOwnNameLeaveTheSeatingAlone) {
  Dispatch(Frame(18, 0, {0, 0, 0, 1}));
  for (int s = 0; s < 4; ++s) {
    net::CommandFrame f = Frame(3, 1 << s);
    PutText(f, 16, "stranger");
    Dispatch(f);
  }
  for (int p = 0; p < 4; ++p) EXPECT_EQ(Pos(p).Seat, 0);
}

// A name longer than the 16-byte field whose 16th byte would be the first half of a Chinese character: the
// login request cuts before that character, and the server's echo of the field still finds the own seat.
using LongNameLogin = TableFixture;

TEST_F(LongNameLogin, IsCutAtACharacterAndStillFindsTheOwnSeat) {
  Start(1024, 768, "abcdefghijklmno张三$key$127.0.0.1$9000$Room 1$");
  const auto logins = fake.socket.SentWithCommand(18);
  ASSERT_EQ(logins.size(), 1u);
  // The name field is the 16 bytes from 16 to 31. The fifteen letters fill its first fifteen
  // bytes, which leaves one byte, too few for the two-byte character that follows.
  const std::vector<std::uint8_t> field(logins[0].begin() + 16, logins[0].begin() + 32);
  EXPECT_EQ(std::string(field.begin(), field.begin() + 15), "abcdefghijklmno");
  EXPECT_EQ(field[15], 0) << "half a character in the name field";

  Dispatch(Frame(18, 0, {0, 0x17, 0, 1}));
  const char* others[4] = {"bob", "carol", "", "erin"};
  for (int s = 0; s < 4; ++s) {
    net::CommandFrame f = Frame(3, 1 << s);
    if (s == 2) {
      // Copied as raw bytes, so the zero in the last byte comes back too and the comparison is
      // made on exactly what the client sent.
      std::copy(field.begin(), field.end(), f.begin() + 16);  // the server echoes the field as it came
    } else {
      PutText(f, 16, others[s]);
    }
    Dispatch(f);
  }
  // The echo came under 1 << 2, so the own seat bit is 4, and position 1 is seat (2 - 1) = 1, bit
  // 2.
  EXPECT_EQ(Pos(0).Seat, 4);
  EXPECT_EQ(Pos(1).Seat, 2);
}

TEST_F(LoginSeating, SeatingAnimationTurnsUpTheOwnWindThenClears) {
  Dispatch(Frame(18, 0, {0, 0, 0, 1}));
  const char* names[4] = {"alice", "bob", "carol", "dave"};
  for (int s = 0; s < 4; ++s) {
    net::CommandFrame f = Frame(3, 1 << s);
    PutText(f, 16, names[s]);
    Dispatch(f);
  }
  // Three of the four profiles arrive, and the seating has to stay pending; the fourth, sent
  // below, is what starts the animation.
  for (int s = 0; s < 3; ++s) Dispatch(Profile(1 << s, names[s], names[s]));
  EXPECT_TRUE(c().game.SeatingPending);
  // The animation runs inside the Dispatch of the last profile and waits on the fake clock, so the
  // time that passed can be read off exactly.
  const long long before = fake.clock.NowMs();
  Dispatch(Profile(8, "dave", "dave"));
  EXPECT_FALSE(c().game.SeatingPending);
  EXPECT_EQ(c().game.FrameGroupCount, 5);
  EXPECT_EQ(fake.clock.NowMs() - before, 1000);
  for (int n = 0; n < 4; ++n) EXPECT_FALSE(Sprite(n).visible);
  EXPECT_EQ(c().view.ButtonLocked[5], 0);
}

TEST_F(LoginSeating, FourMenGetTheFourVoicesOnceEach) {
  SeatTable(0);
  std::set<std::string> tones;
  for (const auto& profile : c().table.profiles) {
    EXPECT_EQ(profile.voiceSet, "27");
    EXPECT_EQ(profile.voiceKind, 3);
    tones.insert(profile.voiceTone);
  }
  // The set drops repeats, so four entries from four profiles prove that no tone was given twice.
  EXPECT_EQ(tones, (std::set<std::string>{"10", "20", "30", "40"}));
}

// The cases show the rule: "m" codes count from picture 0 and "w" codes from picture 10, each with
// number - 1 added, so m3 is 2 and w3 is 10 + 3 - 1 = 12. A missing, unreadable or out-of-range
// number falls back to the first picture of its letter, as w12 and wxyz do with 10; an empty code
// gives 0.
struct AvatarCase {
  const char* code;
  int avatar;
};

void PrintTo(const AvatarCase& c, std::ostream* os) {
  *os << "code \"" << c.code << "\"";
}

class Avatars : public LoginSeating, public ::testing::WithParamInterface<AvatarCase> {};

TEST_P(Avatars, CodeChoosesThePicture) {
  SeatTable(0);
  // Seat bit 8 is seat 3, and with the own seat 0 that is position (0 - 3) mod 4 = 1, hence index
  // 1 in the checks.
  Dispatch(Profile(8, "erin", "erin", 0, GetParam().code));
  EXPECT_EQ(commands::AvatarNumber(c().table.profiles[1].avatarCode), GetParam().avatar);
  EXPECT_EQ(c().scene.At("Tou", 1).picture,
            c().pictures.AvatarPictures[static_cast<std::size_t>(GetParam().avatar)]);
}

INSTANTIATE_TEST_SUITE_P(Codes, Avatars,
                         ::testing::Values(AvatarCase{"w12", 10}, AvatarCase{"m3", 2}, AvatarCase{"w3", 12},
                                           AvatarCase{"", 0}, AvatarCase{"m0", 0}, AvatarCase{"m", 0},
                                           AvatarCase{"wxyz", 10}, AvatarCase{"m99", 0}),
                         [](const auto& info) {
                           const std::string code = qimbo::testing::NameOf(info.param.code);
                           // A test name needs something to tell it from the others, so the empty
                           // code is spelled out as a word.
                           return "Code" + (code.empty() ? std::string("Empty") : code);
                         });

TEST_F(LoginSeating, ProfileFieldsAreReadFromTheirBytes) {
  // ParseProfile is called directly on a fresh record, so the byte offsets are checked apart from
  // seating and display.
  net::CommandFrame f = Profile(2, "bob", "Bob");
  PutText(f, 72, "BJ");
  f[74] = 'X';  // a lone single-byte character in its pair
  PutLe(f, 80, 1234, 8);
  PutLe(f, 88, 7, 8);
  PutLe(f, 152, 10, 4);
  // All bits set must be read as a signed 32-bit number, giving -1 and not 4294967295.
  PutLe(f, 164, 0xFFFFFFFF, 4);
  PutText(f, 184, "Hero");
  model::PlayerProfile p;
  commands::ParseProfile(p, f);
  EXPECT_EQ(p.location, "BJX");
  EXPECT_EQ(p.points, 1234);
  EXPECT_EQ(p.credit, 7);
  EXPECT_EQ(p.logins, 10);
  EXPECT_EQ(p.losses, -1);
  EXPECT_EQ(p.title, "Hero");
  EXPECT_EQ(p.accountName, "bob");
}

TEST_F(LoginSeating, NewcomersTakeEmptyPanelsAndNeverTheOwn) {
  Dispatch(Frame(18, 0, {0, 0, 0, 1}));
  // Minimized on purpose, since otherwise the restore by the third newcomer could not be seen.
  c().scene.SetMinimized(c().scene.At(scene::kMainForm), true);
  // Seat value 0 names no seat, so each newcomer takes the next free panel in the order 1, 2, 3.
  for (const char* name : {"x1", "x2", "x3"}) Dispatch(Profile(0, name, name));
  EXPECT_EQ(Pos(1).accountName, "x1");
  EXPECT_EQ(Pos(2).accountName, "x2");
  EXPECT_EQ(Pos(3).accountName, "x3");
  EXPECT_EQ(c().game.OthersPresent, 3);
  // The third newcomer before any hand brings the table forward.
  EXPECT_FALSE(c().scene.At(scene::kMainForm).minimized);
  EXPECT_EQ(c().scene.At("Sysmsg", 0).lines, std::vector<std::string>{"游戏将在15秒内开始"});
  Dispatch(Profile(0, "x4", "x4"));  // no free panel: the own record is not overwritten
  EXPECT_EQ(Pos(0).accountName, "alice");
  EXPECT_EQ(c().game.OthersPresent, 3);
}

TEST_F(LoginSeating, OddSeatValuesLandOnTheOwnPanel) {
  Dispatch(Frame(18, 0, {0, 0, 0, 1}));
  // 5 has two bits set and 15 has four, so neither names one seat, and both end up at position 0.
  Dispatch(Profile(5, "odd", "odd"));
  EXPECT_EQ(c().table.profiles[0].nickname, "odd");
  Dispatch(Profile(15, "me", "me"));
  EXPECT_EQ(c().view.ButtonLocked[2], 0);  // the own seat may start
}

TEST_F(LoginSeating, ReadyMarksAndTheNextHandsReset) {
  SeatTable(0);
  net::CommandFrame ready = Frame(23, 0, {0, 0, 0, 1});
  PutText(ready, 16, "carol");
  Dispatch(ready);
  EXPECT_TRUE(c().scene.At("OK", 3).visible);  // carol is seat 1: position 3
  // A name that nobody at the table has must add no mark, so the count below stays at the one
  // carol got.
  ready = Frame(23, 0, {0, 0, 0, 1});
  PutText(ready, 16, "nobody");
  Dispatch(ready);
  int shown = 0;
  for (int p = 0; p < 4; ++p) shown += c().scene.At("OK", p).visible;
  EXPECT_EQ(shown, 1);
}

TEST_F(LoginSeating, GameStartMarksTheDealerAndKeepsTheTicket) {
  SeatTable(0);
  // Bit 4 is seat 2, which is position (0 - 2) mod 4 = 2 as seen from seat 0.
  net::CommandFrame f = Frame(16, 4, {0, 0, 0, 2});
  // Four different bytes, so a ticket read in the wrong byte order would not match.
  PutLe(f, net::kTicketOffset, 0x01020304, 4);
  c().link.reconnectAttempts = 5;  // left from a reconnect earlier in the session
  Dispatch(f);
  EXPECT_EQ(c().link.reconnectAttempts, 0);
  EXPECT_EQ(Pos(2).isDealer, -1);
  EXPECT_EQ(c().scene.At("Zhuang").text, "北");
  EXPECT_EQ(c().link.ReconnectTicket, 0x01020304);
  // The own name is left out of this list, so entry 0 belongs to position 1.
  EXPECT_EQ(c().game.OtherAccountNames[0], "erin");
  EXPECT_TRUE(c().game.GameStarting);
}

TEST_F(LoginSeating, TableOpeningShowsTheWealthOrTheSeatChange) {
  SeatTable(0);
  // Sets GameStarting first, so that the opening frame has something to clear.
  Dispatch(Frame(16, 4, {0, 0, 0, 2}));
  net::CommandFrame f = Frame(16, 0, {0, 1, 0, 0});
  PutLe(f, 16, 150, 4);
  Dispatch(f);
  EXPECT_FALSE(c().game.GameStarting);
  EXPECT_TRUE(c().game.RandomSeatMode);
  EXPECT_EQ(c().scene.At("lbwealth").text, "150");
  EXPECT_DOUBLE_EQ(c().scene.At("lbwealth").fontSize, 13);
  EXPECT_DOUBLE_EQ(c().scene.At("lbwealth").y, 619);
  EXPECT_TRUE(c().scene.At("Imgwealth").visible);

  Dispatch(Frame(16, 0, {0, 0, 1, 0}));
  EXPECT_TRUE(c().scene.At("LblShuffle").visible);
  // The caption's dots grow one every 300 ms, up to five, and start again.
  const char* dots[] = {"正在随机换座中..", "正在随机换座中...", "正在随机换座中....", "正在随机换座中.....",
                        "正在随机换座中.."};
  for (const char* text : dots) {
    EXPECT_EQ(c().scene.At("LblShuffle").text, text);
    fake.clock.Advance(300);
  }
  Dispatch(Profile(2, "bob", "nick-bob"));  // a profile ends the seat change
  EXPECT_FALSE(c().scene.At("LblShuffle").visible);
  EXPECT_FALSE(c().TimerShuffle->Enabled());
  // The 900 ms that follow would be three more steps of the caption if its timer were still
  // running.
  const std::string stopped = c().scene.At("LblShuffle").text;
  fake.clock.Advance(900);
  EXPECT_EQ(c().scene.At("LblShuffle").text, stopped);
}

}  // namespace
}  // namespace qimbo::testing
