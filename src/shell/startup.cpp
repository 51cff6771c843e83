#include "shell/startup.h"

#include "aids/aids.h"
#include "net/transport.h"
#include "shell/chrome.h"
#include "shell/exit_dialogs.h"
#include "shell/hall.h"
#include "shell/main_loop.h"
#include "shell/session.h"
#include "shell/web_panels.h"
#include "sound/sound.h"
#include "state/client.h"
#include "state/pictures.h"
#include "table/controls.h"
#include "table/layout.h"
#include "text/gbk.h"

namespace qimbo::shell {

namespace {

constexpr const char* kWarningTitle = "警告";
constexpr const char* kAlreadyRunning = " Qimbo游戏已经运行！";
constexpr const char* kStartFromHall = "本游戏需从游戏大厅中启动！";
constexpr const char* kBadPort = "启动参数中的端口无效：";
constexpr const char* kConnecting = "正在连接服务器...";
constexpr const char* kProxyUserTooLong = "启动参数中的代理用户名过长：最多255个字节";
constexpr const char* kProxyPasswordTooLong = "启动参数中的代理密码过长：最多255个字节";
// The proxy's user name and password each travel behind a one-byte length.
constexpr std::size_t kProxyCredentialMax = 255;
constexpr const char* kDefaultHallTitle = "Selvane";

// The hall window's title as the launch string names it.
std::string HallTitleOf(const LaunchParams& p) {
  return p.HallMode == 1 ? p.HallWindowTitle : kDefaultHallTitle;
}

void ApplyScreenFit(Client& c) {
  const ScreenFit fit = FitScreen(c.platform.screen.WidthPx(), c.platform.screen.HeightPx());
  scene::Scene& s = c.scene;
  s.Move(s.At(scene::kMainForm), fit.windowLeft, fit.windowTop, fit.windowWidth, fit.windowHeight);
  s.Move(s.At("Pic1"), fit.tableLeft, fit.tableTop, fit.tableWidth, fit.tableHeight);
  s.SetVisible(s.At("Pic1"), true);
  c.shell.frameDrawn = fit.frameDrawn;
  c.shell.ScaleX = c.shell.ScaleY = fit.scale;
  // The frame is painted once for the window's final size: the window keeps what is painted on it.
  c.shell.TitleButtonsNormal = true;
  if (fit.frameDrawn) PaintFrame(c);
  if (fit.scale >= 1.0) return;

  // The small table: its own background and smaller ticker lines.
  scene::Control& small = s.At("Pic2");
  s.Move(small, 0, 0, 800, 600);
  s.SetVisible(small, true);
  s.SendToBack(small);
  s.SendToBack(s.At("Pic1"));
  for (int i = 0; i < 2; ++i) s.SetFontSize(s.At("Sysmsg", i), 8);
}

// The small table's background has the dealer plaque and the clock drawn in the left column at fixed pixel
// places; the marks go onto them. The table layout places the full table's marks first, so this follows it.
// The compass, which stands where the plaque now goes, moves up to just above it in the same column.
void PlaceSmallTableMarks(Client& c) {
  if (c.shell.ScaleX >= 1.0) return;
  scene::Scene& s = c.scene;
  scene::Control& compass = s.At("ZhiNan");
  s.Move(compass, compass.x, 192 - 4 - compass.h);
  s.Move(s.At("Host"), 6, 192);
  s.Move(s.At("Zhuang"), 45, 192);
  s.Move(s.At("Time_Img"), 6, 223);
  s.Move(s.At("Number"), 53, 224);
  table::ReachClockEdge(c);
}

void ShowLocation(Client& c) {
  scene::Control& label = c.scene.At("Location");
  double size = label.fontSize;
  if (c.shell.ScaleX < 1.0) size = 10;
  if (text::CharCount(c.shell.launch.LocationText) > 10) size -= 2;
  c.scene.SetFontSize(label, size);
  c.scene.SetText(label, c.shell.launch.LocationText);
  c.scene.SetVisible(label, true);
  c.scene.BringToFront(label);
}

}  // namespace

ScreenFit FitScreen(int widthPx, int heightPx) {
  ScreenFit f;
  if (heightPx > 768) {
    f.windowHeight = 11940;
    f.tableHeight = f.windowHeight - 420;
    f.tableTop = 300;
    f.frameDrawn = true;
  } else {
    f.windowHeight = heightPx * kTwipsPerPixel;
    f.tableHeight = f.windowHeight;
  }
  if (widthPx > 1024) {
    f.windowWidth = 15600;
    f.tableWidth = f.windowWidth - 240;
    f.tableLeft = 120;
    f.frameDrawn = true;
  } else {
    f.windowWidth = widthPx * kTwipsPerPixel;
    f.tableWidth = f.windowWidth;
  }
  f.scale = heightPx >= 768 && widthPx >= 1024 ? 1.0 : kSmallScale;
  return f;
}

void Startup(Client& c, std::string_view launchString) {
  table::CreateControls(c.scene);
  CreateChromeControls(c.scene);
  CreateExitDialogs(c.scene);
  ConnectWebPanels(c);
  const LaunchParams launch = ParseLaunchString(launchString);

  // 1-2. One table client at a time; the refusal hands the screen back to the hall.
  c.link.SendRing.Reset();
  c.link.ReceiveRing.Reset();
  if (!c.platform.process.AcquireSingleInstance()) {
    c.platform.messageBox.Show(kWarningTitle, kAlreadyRunning);
    c.shell.HallWindowTitle = HallTitleOf(launch);
    if (HallWindowExists(c)) RestoreHallWindow(c);
    EndProgramOnFault(c, "another table client is running already");
    return;
  }

  // 3-5.
  c.shell.RobotMode = false;
  c.table.CountdownReset = 8;
  c.scene.SetVisible(c.scene.At("WebBrowser2"), false);
  ApplyScreenFit(c);
  StopAllStages(c);
  c.loop.claimWordTicks = 0;
  c.shell.chatAllowed = true;
  c.loop.hallSilence = 0;
  c.link.loginPending = false;
  c.sound.SoundOn = true;

  // 6-8.
  sound::StartSound(c);
  aids::LoadAidSwitches(c);
  c.link.reconnectAllowed = false;
  table::BuildPictureTables(c.pictures, c.shell.ScaleX);
  table::LayoutTable(c);
  PlaceSmallTableMarks(c);

  // 9. The launch string.
  if (text::TrimBlanks(launchString).empty()) {
    c.platform.messageBox.Show(kWarningTitle, kStartFromHall);
    EndProgramOnFault(c, "started without a launch string; the game hall starts the table client");
    return;
  }
  c.shell.launch = launch;
  c.shell.WatchMode = launch.WatchMode;
  // A watcher looks from the seat of the player with this user number; the snapshot finds the seat by it.
  if (launch.WatchMode) c.table.profiles[0].userId = static_cast<double>(launch.watchedUserId);
  c.table.custom[0].accountName = net::NameAsSent(launch.PlayerName);
  ShowLocation(c);

  // A port that is no port would send the login key wherever something listens on what it became: refuse.
  const bool viaProxy = launch.ProxyType == 5;
  if ((launch.ProxyType == 0 || viaProxy) &&
      (launch.ServerPort == 0 || (viaProxy && launch.ProxyPort == 0))) {
    const std::string& text = launch.ServerPort == 0 ? launch.serverPortText : launch.proxyPortText;
    c.platform.messageBox.Show(kWarningTitle, std::string(kBadPort) + text);
    c.shell.HallWindowTitle = HallTitleOf(launch);
    if (HallWindowExists(c)) RestoreHallWindow(c);
    EndProgramOnFault(c, "the launch string's " + std::string(launch.ServerPort == 0 ? "server" : "proxy") +
                             " port \"" + text + "\" is not a port from 1 to 65535; nothing was sent");
    return;
  }

  // A longer name or password would go out with its length cut to one byte: the proxy would read part of it
  // as the password, or the password's tail as the next message. Refuse it before anything is sent.
  if (viaProxy &&
      (launch.ProxyUser.size() > kProxyCredentialMax || launch.ProxyPassword.size() > kProxyCredentialMax)) {
    const bool user = launch.ProxyUser.size() > kProxyCredentialMax;
    c.platform.messageBox.Show(kWarningTitle, user ? kProxyUserTooLong : kProxyPasswordTooLong);
    c.shell.HallWindowTitle = HallTitleOf(launch);
    if (HallWindowExists(c)) RestoreHallWindow(c);
    EndProgramOnFault(c, std::string("the launch string's proxy ") + (user ? "user name" : "password") +
                             " is " +
                             std::to_string(user ? launch.ProxyUser.size() : launch.ProxyPassword.size()) +
                             " bytes long; the proxy takes at most 255; nothing was sent");
    return;
  }

  // 10-12.
  scene::Control& line = c.scene.At("Sysmsg", 0);
  c.scene.ClearLines(line);
  c.scene.AddLine(line, kConnecting);
  c.TimerBong->SetEnabled(false);
  c.link.mode = net::LinkMode::Frame;
  net::BuildLoginRequest(c);
  // Directly the heartbeat starts now; through the proxy the handshake starts it once the tunnel stands.
  if (net::ConnectToServer(c)) StartHeartbeat(c);
  if (c.ended) return;

  // 13-14. Caption and the hall window.
  c.shell.HallWindowTitle = HallTitleOf(launch);
  if (launch.HallMode == 1) c.scene.SetText(c.scene.At(scene::kMainForm), launch.WindowCaption);
  c.table.CountdownReset = 8;
  c.shell.RobotMode = false;
  RestoreHallWindow(c);
  if (c.ended) return;

  // 15-16. Show the table and listen to the hall.
  scene::Control& form = c.scene.At(scene::kMainForm);
  c.scene.SetMinimized(form, false);
  c.scene.SetVisible(form, true);
  table::CreateSprites(c);
  c.table.custom[0].Seat = 0;
  c.platform.hall.SetMessageHandler(
      [&c](std::uint32_t message, std::uint32_t, std::uint32_t) { OnHallMessage(c, message); });
  c.platform.hall.SetClosedHandler([&c] { OnHallLinkClosed(c); });
}

}  // namespace qimbo::shell
