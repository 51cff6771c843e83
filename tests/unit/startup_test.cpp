/*
 * Checks how the client starts up. A parameterized table first tests the screen-fitting function
 * on its own. The other tests set up the fakes for hall, process, socket, sound and screen, pass a
 * launch string to Start, and then read the client's state and what the fakes recorded. The launch
 * string is a list of fields separated by $, and its sixth field chooses the link. Fake settings
 * must be in place before Start, because the startup code reads them while it runs.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "shell/startup.h"
#include "support/client_fixture.h"
#include "support/param_names.h"

namespace qimbo::testing {
namespace {

struct FitCase {
  int width, height;
  shell::ScreenFit expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FitCase; without it a failure would print the raw bytes of the case.
void PrintTo(const FitCase& c, std::ostream* os) {
  *os << c.width << "x" << c.height;
}

class ScreenFitting : public ::testing::TestWithParam<FitCase> {};

TEST_P(ScreenFitting, PlacesWindowAndTableForTheScreen) {
  const FitCase& c = GetParam();
  const shell::ScreenFit f = shell::FitScreen(c.width, c.height);
  const shell::ScreenFit& e = c.expected;
  // Fields are compared one by one so that a failure names the one that differs.
  EXPECT_EQ(f.windowLeft, e.windowLeft);
  EXPECT_EQ(f.windowTop, e.windowTop);
  EXPECT_EQ(f.windowWidth, e.windowWidth);
  EXPECT_EQ(f.windowHeight, e.windowHeight);
  EXPECT_EQ(f.tableLeft, e.tableLeft);
  EXPECT_EQ(f.tableTop, e.tableTop);
  EXPECT_EQ(f.tableWidth, e.tableWidth);
  EXPECT_EQ(f.tableHeight, e.tableHeight);
  EXPECT_EQ(f.frameDrawn, e.frameDrawn);
  EXPECT_DOUBLE_EQ(f.scale, e.scale);
}

// Measures are 15 units per pixel: 1024 * 15 = 15360. The scale falls to 0.78125 (800 / 1024) as
// soon as one side is too small, as with 1280x720 and 1023x900. A frame is drawn when either side
// has room to spare: at 1280 wide the window is 15600 and the table 15360, which leaves 120 on
// each side.
INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenFitting,
    ::testing::Values(FitCase{1024, 768, {0, 0, 15360, 11520, 0, 0, 15360, 11520, false, 1.0}},
                      FitCase{1280, 1024, {0, 0, 15600, 11940, 120, 300, 15360, 11520, true, 1.0}},
                      FitCase{800, 600, {0, 0, 12000, 9000, 0, 0, 12000, 9000, false, 0.78125}},
                      FitCase{1280, 720, {0, 0, 15600, 10800, 120, 0, 15360, 10800, true, 0.78125}},
                      FitCase{1023, 900, {0, 0, 15345, 11940, 0, 300, 15345, 11520, true, 0.78125}}),
    [](const auto& info) {
      return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
    });

class Startup : public ClientFixture {};

TEST_F(Startup, PlayerConnectsDirectlyAndRestoresTheHall) {
  // The fields are user, key, host, port and room. The string stops before the connection kind,
  // and the client then connects directly.
  Start("alice$secret$10.1.2.3$9000$Room 1$");
  EXPECT_FALSE(client->shell.WatchMode);
  EXPECT_EQ(fake.socket.host, "10.1.2.3");
  EXPECT_EQ(fake.socket.port, 9000);
  EXPECT_EQ(fake.socket.connects, 1);
  EXPECT_TRUE(client->TimerBong->Enabled());
  EXPECT_TRUE(client->loop.connect.armed);
  EXPECT_EQ(client->shell.HallWindowTitle, "Selvane");
  // Exactly one restore is expected; a second one would fail here too.
  EXPECT_EQ(fake.hall.Count(platform::kSysCommand, platform::kScRestore), 1);
  const scene::Control& form = client->scene.At(scene::kMainForm);
  EXPECT_EQ(form.text, "zorb");
  EXPECT_TRUE(form.visible);
  EXPECT_FALSE(form.minimized);
  EXPECT_EQ(client->scene.At("Sysmsg", 0).lines, std::vector<std::string>{"正在连接服务器..."});
  EXPECT_TRUE(fake.hall.handler != nullptr);
  EXPECT_EQ(fake.sound.CountEffect("/game/../common/music/majiang.wav"), 1);
  EXPECT_TRUE(fake.sound.effects[0].second);  // looped
}

TEST_F(Startup, HallModeTakesTitleAndCaptionFromTheLaunchString) {
  fake.hall.hallTitle = "Qimbo Hall";
  // Fields six to ten are the connection kind and the proxy's host, port, user and password; the
  // hall's title and the table's caption are the twelfth and thirteenth. The proxy port 0 does no
  // harm, since kind 0 is a direct link.
  Start("a$k$h$1$l$0$$0$$$1$Qimbo Hall$Table 7$");
  EXPECT_EQ(client->shell.HallWindowTitle, "Qimbo Hall");
  EXPECT_EQ(client->scene.At(scene::kMainForm).text, "Table 7");
  EXPECT_EQ(fake.process.ended, 0);
}

TEST_F(Startup, WatchingClientKeepsTheWatchedUser) {
  // The sixth field, the connection kind in a player's string, here carries the id of the watched
  // user.
  Start("bob$k$h$7001$Room$123456");
  EXPECT_TRUE(client->shell.WatchMode);
  EXPECT_EQ(client->shell.launch.watchedUserId, 123456);
  EXPECT_EQ(fake.socket.connects, 1);
}

TEST_F(Startup, UnknownConnectionKindShowsTheTableButNeverConnects) {
  // Kind 3 is neither the direct link (0) nor the proxy (5) used in the other tests.
  Start("a$k$h$1$l$3$");
  EXPECT_EQ(fake.socket.connects, 0);
  EXPECT_FALSE(client->TimerBong->Enabled());
  EXPECT_TRUE(client->scene.At(scene::kMainForm).visible);
  EXPECT_EQ(fake.process.ended, 0);
}

// Whatever listens on what a bad port would become must never see the login key.
TEST_F(Startup, PortOutsideOneTo65535IsRefusedBeforeAnythingIsSent) {
  // Too large, negative and not a number, then a valid server port with a bad proxy port. Cut to
  // 16 bits, 70000 would become 4464, a port that exists.
  for (const char* launch :
       {"alice$secret$127.0.0.1$70000$Room 1$", "alice$secret$127.0.0.1$-1$Room 1$",
        "alice$secret$127.0.0.1$abc$Room 1$", "alice$secret$10.0.0.1$9000$Room 1$5$127.0.0.1$99999$$$"}) {
    SCOPED_TRACE(launch);
    // The fakes keep their records from one launch to the next within a test, so the counts are
    // reset before each Start.
    fake.messageBox.shown.clear();
    fake.process.ended = 0;
    fake.socket.connects = 0;
    Start(launch);
    // Gives the timed stages a chance to run, so that a late connect or send would show up below.
    fake.clock.Advance(1000);
    ASSERT_EQ(fake.messageBox.shown.size(), 1u);
    EXPECT_EQ(fake.messageBox.shown[0].first, "警告");
    // rfind with position 0 tests for a prefix; the rest of the message is left open.
    EXPECT_EQ(fake.messageBox.shown[0].second.rfind("启动参数中的端口无效：", 0), 0u);
    EXPECT_EQ(fake.process.ended, 1);
    EXPECT_NE(fake.process.status, 0);
    EXPECT_FALSE(fake.process.why.empty());
    EXPECT_EQ(fake.socket.connects, 0);
    EXPECT_TRUE(fake.socket.sent.empty());
  }
}

// The proxy reads each of them behind a one-byte length: a longer one would arrive cut, its tail taken for
// the next message.
TEST_F(Startup, ProxyCredentialsLongerThan255BytesAreRefusedBeforeAnythingIsSent) {
  // 255 is the largest length one byte can hold; 256 would be written as 0.
  const std::string longest(255, 'u');
  const std::string tooLong(256, 'u');
  // Shows that the limit counts bytes, not characters: at 3 bytes each, 85 of these would still
  // fit.
  const std::string chinese = [] {
    std::string s;
    for (int i = 0; i < 86; ++i) s += "龙";  // 258 bytes in 86 characters
    return s;
  }();
  struct Case {
    std::string user, password;
    const char* refusal;  // nullptr: accepted
  };
  const Case cases[] = {
      {longest, longest, nullptr},
      {tooLong, "pw", "启动参数中的代理用户名过长：最多255个字节"},
      {"u", tooLong, "启动参数中的代理密码过长：最多255个字节"},
      {chinese, "pw", "启动参数中的代理用户名过长：最多255个字节"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(std::to_string(tc.user.size()) + "/" + std::to_string(tc.password.size()));
    fake.messageBox.shown.clear();
    fake.process.ended = 0;
    fake.socket.connects = 0;
    // The accepted case runs first and does connect, so its traffic must not count against the
    // refusals that follow.
    fake.socket.sent.clear();
    Start("alice$secret$10.0.0.1$9000$Room 1$5$127.0.0.1$1080$" + tc.user + "$" + tc.password + "$");
    if (tc.refusal == nullptr) {
      EXPECT_TRUE(fake.messageBox.shown.empty());
      EXPECT_EQ(fake.process.ended, 0);
      ASSERT_EQ(fake.socket.connects, 1);
      continue;
    }
    ASSERT_EQ(fake.messageBox.shown.size(), 1u);
    EXPECT_EQ(fake.messageBox.shown[0].first, "警告");
    EXPECT_EQ(fake.messageBox.shown[0].second, tc.refusal);
    EXPECT_EQ(fake.process.ended, 1);
    EXPECT_NE(fake.process.status, 0);
    EXPECT_EQ(fake.socket.connects, 0);
    EXPECT_TRUE(fake.socket.sent.empty());
  }
}

// A direct link sends no proxy credentials: their length does not matter.
TEST_F(Startup, LongProxyCredentialsDoNotMatterForADirectLink) {
  Start("alice$secret$127.0.0.1$9000$Room 1$0$127.0.0.1$1080$" + std::string(300, 'u') + "$$");
  EXPECT_TRUE(fake.messageBox.shown.empty());
  EXPECT_EQ(fake.process.ended, 0);
}

TEST_F(Startup, EmptyLaunchStringIsRefused) {
  // A string of nothing but spaces counts as empty.
  Start("   ");
  ASSERT_EQ(fake.messageBox.shown.size(), 1u);
  EXPECT_EQ(fake.messageBox.shown[0],
            std::make_pair(std::string("警告"), std::string("本游戏需从游戏大厅中启动！")));
  EXPECT_EQ(fake.process.ended, 1);
  EXPECT_EQ(fake.socket.connects, 0);
}

TEST_F(Startup, SecondInstanceIsRefusedAndHandsTheScreenBackToTheHall) {
  fake.process.otherInstance = true;
  Start();
  ASSERT_EQ(fake.messageBox.shown.size(), 1u);
  EXPECT_EQ(fake.messageBox.shown[0].first, "警告");
  EXPECT_EQ(fake.messageBox.shown[0].second, " Qimbo游戏已经运行！");
  // The hall is restored even though this instance is refused, so the player is not left without a
  // window.
  EXPECT_EQ(fake.hall.Count(platform::kSysCommand, platform::kScRestore), 1);
  EXPECT_EQ(fake.process.ended, 1);
  EXPECT_EQ(fake.socket.connects, 0);
}

TEST_F(Startup, MissingHallWindowEndsTheClientAtItsFirstRestore) {
  // The client ends without a message box and before its main form is shown.
  fake.hall.present = false;
  Start();
  EXPECT_EQ(fake.process.ended, 1);
  EXPECT_TRUE(fake.messageBox.shown.empty());
  EXPECT_FALSE(client->scene.At(scene::kMainForm).visible);
}

TEST_F(Startup, NoSoundOutputMeansSilence) {
  fake.sound.opens = false;
  Start();
  EXPECT_FALSE(client->sound.SoundOn);
  EXPECT_TRUE(fake.sound.effects.empty());
}

struct LocationCase {
  int width, height;
  const char* text;
  double fontSize;
};

void PrintTo(const LocationCase& c, std::ostream* os) {
  *os << c.width << "x" << c.height << " " << c.text;
}

// ClientFixture is already a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class LocationFont : public ClientFixture, public ::testing::WithParamInterface<LocationCase> {};

TEST_P(LocationFont, ShrinksOnTheSmallTableAndForLongNames) {
  const LocationCase& c = GetParam();
  fake.screen.width = c.width;
  fake.screen.height = c.height;
  Start(std::string("a$k$h$1$") + c.text + "$");
  const scene::Control& label = client->scene.At("Location");
  EXPECT_DOUBLE_EQ(label.fontSize, c.fontSize);
  EXPECT_EQ(label.text, c.text);
  EXPECT_TRUE(label.visible);  // the player sees the room's name
}

// The size starts at 12 and loses 2 on the small table and 2 more for names over 10 characters, so
// 800x600 with 11 characters gives 8. Ten Chinese characters take 30 bytes and still get 12, so
// characters are what counts.
INSTANTIATE_TEST_SUITE_P(
    Rows, LocationFont,
    ::testing::Values(LocationCase{1024, 768, "Room 1", 12}, LocationCase{1024, 768, "01234567890", 10},
                      LocationCase{800, 600, "Room 1", 10}, LocationCase{800, 600, "01234567890", 8},
                      LocationCase{1024, 768, "一二三四五六七八九十", 12},
                      LocationCase{1024, 768, "一二三四五六七八九十一", 10}),
    [](const auto& info) {
      // Chinese names have no letters a name can hold: they are named by their length.
      std::string text = qimbo::testing::NameOf(info.param.text);
      // Test names must be unique and not clash, and both Chinese rows would otherwise end in the
      // same empty text.
      if (text.empty()) {
        int characters = 0;
        // Skips UTF-8 continuation bytes (10xxxxxx), so each character counts once: 30 bytes give
        // "10Chinese".
        for (const char ch : std::string_view(info.param.text))
          characters += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
        text = std::to_string(characters) + "Chinese";
      }
      return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "_" + text;
    });

TEST_F(Startup, SmallScreenScalesTheTable) {
  fake.screen.width = 800;
  fake.screen.height = 600;
  Start();
  EXPECT_DOUBLE_EQ(client->shell.ScaleX, 0.78125);
  EXPECT_TRUE(client->scene.At("Pic2").visible);
  EXPECT_DOUBLE_EQ(client->scene.At("Sysmsg", 1).fontSize, 8);
  // The dealer marks stand on the small background's fixed places; the clock is then placed from the
  // dealer plaque (the compass's x on the small table), its seconds 48 scaled and 2 more pixels right of it.
  scene::Scene& s = client->scene;
  EXPECT_DOUBLE_EQ(s.At("Host").x, 6);
  EXPECT_DOUBLE_EQ(s.At("Host").y, 192);
  EXPECT_DOUBLE_EQ(s.At("Zhuang").x, 45);
  EXPECT_DOUBLE_EQ(s.At("Zhuang").y, 192);
  const scene::Control& compass = s.At("ZhiNan");
  EXPECT_LE(compass.y + compass.h, 192) << "the compass stands clear of the plaque";
  EXPECT_GT(compass.y, s.At("Tou", 1).y + s.At("Tou", 1).h) << "and of the left seat's avatar";
  // The clock hangs 10 design pixels, 7.8125 scaled, below the plaque's lower edge.
  const double clockY = 192 + s.At("Host").h + 10 * 0.78125;
  EXPECT_DOUBLE_EQ(s.At("Time_Img").x, s.At("ZhiNan").x);
  EXPECT_DOUBLE_EQ(s.At("Time_Img").y, clockY);
  // Only the 48 is scaled: 37.5 + 2 puts the seconds 39.5 pixels to the right.
  EXPECT_DOUBLE_EQ(s.At("Number").x, s.At("ZhiNan").x + 48 * 0.78125 + 2);
  EXPECT_DOUBLE_EQ(s.At("Number").y, clockY + 5 * 0.78125);
  EXPECT_EQ(client->pictures.ButtonPictures[2], 381);  // small buttons
  // This entry is not switched to a small picture.
  EXPECT_EQ(client->pictures.ButtonPictures[1], 102);
}

TEST_F(Startup, LoginRequestCutsOverlongFieldsInsteadOfSpilling) {
  Start(std::string(20, 'n') + "$" + std::string(300, 'k') + "$h$1$l$");
  const net::CommandFrame& f = client->link.ConnectRequest;
  // The 20-character name ends at byte 31 and the key begins at byte 32, so the name's surplus is
  // dropped. Byte 271 is the key's 240th.
  EXPECT_EQ(f[31], 'n');
  EXPECT_EQ(f[32], 'k');
  EXPECT_EQ(f[271], 'k');
}

}  // namespace
}  // namespace qimbo::testing
