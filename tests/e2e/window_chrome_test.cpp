// The table window's own frame and the advertisement panels, on a real X server with a window manager: the
// framed window on a large screen is dragged by its title strip, minimised by its title button (the boss key
// of the window) and brought back; the panel beside the bird shows a page from a web server, and refuses a
// local file without ever loading the web engine.
#include <unistd.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <optional>
#include <ostream>

#include "e2e_table.h"

namespace qimbo::testing {
namespace {

constexpr const char* kLogin = "send 18 seat=1 values=0,5,0,1";

// A web server for the operator's pages: a plain magenta page, and its ".gamead" twin served as a page too.
constexpr const char* kAdServer = R"PY(
import http.server, os, sys
os.chdir(sys.argv[1])
class Pages(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, '.gamead': 'text/html'}
    def log_message(self, fmt, *args):
        sys.stderr.write((fmt % args) + '\n'); sys.stderr.flush()
server = http.server.HTTPServer(('127.0.0.1', 0), Pages)
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";

class WindowChrome : public E2eTable {
 protected:
  explicit WindowChrome(QSize screen = {1280, 1024}) : E2eTable(screen) {}

  QProcessEnvironment Environment() const override {
    QProcessEnvironment env = E2eTable::Environment();
    // Chromium will not run its sandbox as root: switched off for this test's client only. Players keep it.
    if (::geteuid() == 0) env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
    return env;
  }

  bool StartWindowManager() {
    const QString wm = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (wm.isEmpty()) return false;
    openbox_ = std::make_unique<ChildProcess>(QStringLiteral("openbox"));
    if (!openbox_->Start(wm, {QStringLiteral("--sm-disable")}, Environment())) return false;
    SpinUntil([] { return false; }, 1000);
    return true;
  }

  // Starts the web server; the address of its page (a plain magenta one unless given), or an empty string.
  QString StartAdServer(
      const QByteArray& html = "<html><body style='margin:0;background:#ff00ff'></body></html>") {
    QFile page(pages_.filePath(QStringLiteral("ad.html")));
    if (!page.open(QIODevice::WriteOnly)) return {};
    page.write(html);
    page.close();
    QFile::copy(page.fileName(), pages_.filePath(QStringLiteral("ad.html.gamead")));
    adServer_ = std::make_unique<ChildProcess>(QStringLiteral("web server"));
    if (!adServer_->Start(QStringLiteral("python3"),
                          {QStringLiteral("-c"), QString::fromUtf8(kAdServer), pages_.path()},
                          QProcessEnvironment::systemEnvironment()))
      return {};
    if (adServer_->WaitForLine([](const QString&) { return true; }, 10000) < 0) return {};
    return QStringLiteral("http://127.0.0.1:%1/ad.html").arg(adServer_->StdoutLines().first().trimmed());
  }

  void LoginWithAd(const QString& address) {
    scriptEdits_.push_back(
        {QString::fromLatin1(kLogin), QStringLiteral("%1 @16=\"%2\"").arg(kLogin, address)});
  }

  // The table window among the client's windows (the web view has windows of its own): the largest.
  void FindTableWindow() {
    const std::optional<QString> found =
        display_.Xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                      QString::number(ClientPid())});
    if (!found) return;
    int largest = 0;
    for (const QString& id : found->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      const QRect r = WindowPlace(id.trimmed());
      if (r.width() * r.height() > largest) {
        largest = r.width() * r.height();
        window_ = id.trimmed();
      }
    }
  }

  // A window's place on the screen, as the X server has it; the table window's by default.
  QRect WindowPlace(const QString& window = QString()) const {
    const std::optional<QString> out =
        display_.Xdo({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                      window.isEmpty() ? window_ : window});
    QRect r;
    if (!out) return r;
    for (const QString& line : out->split(QLatin1Char('\n'))) {
      const QStringList kv = line.trimmed().split(QLatin1Char('='));
      if (kv.size() != 2) continue;
      if (kv[0] == QLatin1String("X")) r.moveLeft(kv[1].toInt());
      if (kv[0] == QLatin1String("Y")) r.moveTop(kv[1].toInt());
      if (kv[0] == QLatin1String("WIDTH")) r.setWidth(kv[1].toInt());
      if (kv[0] == QLatin1String("HEIGHT")) r.setHeight(kv[1].toInt());
    }
    return r;
  }

  // Moves the pointer to a control on the main window itself (twips), on the screen.
  void PointAtWindowControl(const Shown& control) {
    const QRect place = WindowPlace();
    const int x = place.x() + static_cast<int>((control.x + control.w / 2) / 15);
    const int y = place.y() + static_cast<int>((control.y + control.h / 2) / 15);
    EXPECT_TRUE(display_.Xdo({QStringLiteral("mousemove"), QString::number(x), QString::number(y)}));
  }

  // Holds `button` down on the drag strip and moves the pointer by (dx, dy) in steps.
  void DragStrip(const Shown& strip, int button, int dx, int dy) {
    PointAtWindowControl(strip);
    EXPECT_TRUE(display_.Xdo({QStringLiteral("mousedown"), QString::number(button)}));
    SpinUntil([] { return false; }, 300);
    for (int step = 1; step <= 5; ++step) {
      EXPECT_TRUE(display_.Xdo({QStringLiteral("mousemove_relative"), QStringLiteral("--"),
                                QString::number(dx / 5), QString::number(dy / 5)}));
      SpinUntil([] { return false; }, 100);
    }
    EXPECT_TRUE(display_.Xdo({QStringLiteral("mouseup"), QString::number(button)}));
    SpinUntil([] { return false; }, 500);
  }

  // The colour of the screen's pixel in the middle of a control of the table picture.
  std::optional<QColor> ColourAt(const Shown& control) {
    const QString shot = QDir(DataDir()).filePath(QStringLiteral("panel.png"));
    const QRect place = WindowPlace();
    if (!display_.Screenshot(shot)) return std::nullopt;
    const QImage screen(shot);
    if (screen.isNull()) return std::nullopt;
    return screen.pixelColor(place.x() + static_cast<int>(tableOrigin_.x() + control.x + control.w / 2),
                             place.y() + static_cast<int>(tableOrigin_.y() + control.y + control.h / 2));
  }

  // Whether the client has the web engine in its memory.
  bool EngineLoaded() const {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(ClientPid()));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
  }

  QTemporaryDir pages_;
  std::unique_ptr<ChildProcess> openbox_;
  std::unique_ptr<ChildProcess> adServer_;
};

TEST_F(WindowChrome, FramedWindowIsDraggedMinimisedAndBroughtBackAndItsPanelShowsThePage) {
  if (!StartWindowManager()) GTEST_SKIP() << "no window manager (openbox) to move and minimise the window";
  const QString ad = StartAdServer();
  ASSERT_FALSE(ad.isEmpty()) << "the web server did not start";
  LoginWithAd(ad);
  StartTable(QStringLiteral("smoke.txt"));

  // The frame and, once its page has come, the panel beside the bird.
  std::optional<SceneDump> d = WaitForScene(
      [](const SceneDump& s) {
        const Shown* minimise = s.Find("ImgMin", 0);
        return minimise && minimise->visible && s.Visible("WebBrowser1") && s.Visible("Nid", 1);
      },
      "the framed table with its panel");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->Find("ImgClose", 0)->x, 15290);
  EXPECT_FALSE(d->adPanelFailed);
  ASSERT_TRUE(adServer_->WaitForStderr(QStringLiteral("GET /ad.html "), 20000))
      << "the page was never asked for";
  // The page itself on the screen: magenta in the middle of the panel.
  const Shown panel = *d->Find("WebBrowser1");
  const QString shot = QDir(DataDir()).filePath(QStringLiteral("panel.png"));
  FindTableWindow();
  const bool drawn = SpinUntil(
      [&] {
        const QRect place = WindowPlace();
        if (!display_.Screenshot(shot)) return false;
        const QImage screen(shot);
        const QPoint middle(place.x() + static_cast<int>(tableOrigin_.x() + panel.x + panel.w / 2),
                            place.y() + static_cast<int>(tableOrigin_.y() + panel.y + panel.h / 2));
        return !screen.isNull() && screen.pixelColor(middle) == QColor(0xff, 0x00, 0xff);
      },
      30000);
  EXPECT_TRUE(drawn) << "the panel never showed the page";
  SaveScreenshots(QStringLiteral("framed"), *d);

  // A right-button drag on the title strip leaves the window where it is; the left button drags it.
  FindTableWindow();
  const QRect before = WindowPlace();
  ASSERT_EQ(before.size(), QSize(1040, 796)) << "the framed window is 15600 x 11940 twips";
  DragStrip(*d->Find("LbMove"), 3, 100, 60);
  EXPECT_EQ(WindowPlace().topLeft(), before.topLeft()) << "the right button moved the window";
  DragStrip(*d->Find("LbMove"), 1, 100, 60);
  const QRect after = WindowPlace();
  // The window manager's move loop picks the pointer up a moment after the press: the window follows the
  // pointer from there on, in the direction it went.
  EXPECT_GT(after.x(), before.x());
  EXPECT_GT(after.y(), before.y());
  EXPECT_LE(after.x() - before.x(), 100);
  EXPECT_LE(after.y() - before.y(), 60);
  d = WaitForScene(
      [&](const SceneDump& s) {
        const Shown* form = s.Find("MainForm");
        return form && std::abs(form->x - after.x() * 15) < 1 && std::abs(form->y - after.y() * 15) < 1;
      },
      "the window's new place");
  ASSERT_TRUE(d);

  // The minimise title button is the boss key of the window.
  PointAtWindowControl(*d->Find("ImgMin", 0));
  Click(1);
  d = WaitForScene([](const SceneDump& s) { return s.Find("MainForm")->minimized && s.bossFlag; },
                   "the table hidden by its minimise button");
  ASSERT_TRUE(d);

  // Back at the table: the boss flag goes down and the turns get their time again.
  EXPECT_TRUE(display_.Xdo({QStringLiteral("windowactivate"), window_}));
  d = WaitForScene(
      [](const SceneDump& s) {
        return !s.Find("MainForm")->minimized && !s.bossFlag && s.countdownReset == 8;
      },
      "the table back with the boss flag down");
  ASSERT_TRUE(d);
  EXPECT_EQ(WindowPlace().topLeft(), after.topLeft()) << "the window came back where it was dragged";
  ExpectScenarioPassed();
}

// A page that keeps every key it hears from the program (its handler cancels them) and shows how many it
// heard: green one, blue two, red more; cyan once it has the keyboard. Clicked, it takes the keyboard; the
// function keys still go to the table first, as from any other place of the window: F2 to the item component,
// F1 hides the table.
class PanelKeys : public WindowChrome {
 protected:
  PanelKeys() { items_ = true; }
  QProcessEnvironment Environment() const override {
    QProcessEnvironment env = WindowChrome::Environment();
    env.insert(QStringLiteral("QIMBO_HOME"), QStringLiteral(QIMBO_GAME_FOLDER));
    env.insert(QStringLiteral("QIMBO_PROP_LOG"), PropLog());
    return env;
  }
  QString PropLog() const { return QDir(DataDir()).filePath(QStringLiteral("prop.log")); }
  bool LogHas(const QByteArray& line) const {
    QFile log(PropLog());
    return log.open(QIODevice::ReadOnly) && log.readAll().contains(line);
  }
  // Waits until the page's middle shows `colour` on the screen.
  bool PageShows(const Shown& panel, const QColor& colour) {
    return SpinUntil(
        [&] {
          const std::optional<QColor> at = ColourAt(panel);
          return at && *at == colour;
        },
        60000, 250);
  }
};

constexpr const char* kKeyKeepingPage = R"HTML(<html><body style='margin:0;background:#ff00ff'><script>
var heard = 0;
document.addEventListener('keydown', function (e) {
  e.preventDefault();
  e.stopPropagation();
  heard += 1;
  document.body.style.background = heard == 1 ? '#00ff00' : heard == 2 ? '#0000ff' : '#ff0000';
}, true);
window.addEventListener('focus', function () { if (heard == 0) document.body.style.background = '#00ffff'; });
</script></body></html>)HTML";

TEST_F(PanelKeys, FunctionKeysGoToTheTableWhileThePageHasTheKeyboard) {
  const QString ad = StartAdServer(kKeyKeepingPage);
  ASSERT_FALSE(ad.isEmpty()) << "the web server did not start";
  LoginWithAd(ad);
  // The component asks the bank through the table's link as the hand starts.
  const QString handStart = QStringLiteral("send 4 seat=8 values=2,3,4,4");
  scriptEdits_.push_back({handStart, handStart + QStringLiteral("\nseek 19 @16=\"BANK\" timeout=30000")});
  StartTable(QStringLiteral("smoke.txt"));
  std::optional<SceneDump> d = WaitForScene(
      [](const SceneDump& s) { return s.Visible("WebBrowser1") && s.Visible("Nid", 1); }, "the panel");
  ASSERT_TRUE(d);
  const Shown panel = *d->Find("WebBrowser1");
  FindTableWindow();
  ASSERT_TRUE(PageShows(panel, QColor(0xff, 0x00, 0xff))) << "the panel never showed the page";
  ASSERT_TRUE(SpinUntil([&] { return LogHas("Initdll "); }, kStepMs)) << "the component was never started";

  // A click on the page gives it the keyboard (the engine hands it on to the page a moment later): it hears a
  // letter.
  PointAt(panel);
  Click(1);
  ASSERT_TRUE(PageShows(panel, QColor(0x00, 0xff, 0xff))) << "the page never took the keyboard";
  PressKey(QStringLiteral("x"));
  ASSERT_TRUE(PageShows(panel, QColor(0x00, 0xff, 0x00))) << "the page never had the keyboard";

  // F2 reaches the component; the page never hears it: the next letter is its second key.
  PressKey(QStringLiteral("F2"));
  EXPECT_TRUE(SpinUntil([&] { return LogHas("SetKeyDown 113"); }, kStepMs))
      << "the component never heard of F2";
  PressKey(QStringLiteral("z"));
  EXPECT_TRUE(PageShows(panel, QColor(0x00, 0x00, 0xff))) << "the page heard F2, or never heard z";
  d = Dump();
  ASSERT_TRUE(d);
  SaveScreenshots(QStringLiteral("panel-keys"), *d);

  // F1, the boss key, hides the table.
  PressKey(QStringLiteral("F1"));
  d = WaitForScene([](const SceneDump& s) { return s.bossFlag; }, "the table hidden by the boss key");
  ASSERT_TRUE(d);
  ExpectScenarioPassed();
}

struct Screen {
  int width, height;
  friend void PrintTo(const Screen& s, std::ostream* os) { *os << s.width << "x" << s.height; }
};

class SmallScreens : public WindowChrome, public ::testing::WithParamInterface<Screen> {
 protected:
  SmallScreens() : WindowChrome(QSize(GetParam().width, GetParam().height)) {}
};

// On the screens the table fills there is no frame; a local file as the panel's page is refused, and the web
// engine is never loaded for it.
TEST_P(SmallScreens, NoFrameAndALocalFilePageIsRefused) {
  LoginWithAd(QStringLiteral("file:///etc/hostname"));
  StartTable(QStringLiteral("smoke.txt"));
  std::optional<SceneDump> d = WaitForScene(
      [](const SceneDump& s) { return s.adPanelFailed && s.Visible("Nid", 1); }, "the refused page");
  ASSERT_TRUE(d);
  EXPECT_FALSE(d->Visible("WebBrowser1"));
  EXPECT_FALSE(d->Visible("ImgMin", 0));
  EXPECT_FALSE(d->Visible("LbMove"));
  EXPECT_FALSE(EngineLoaded());
  SaveScreenshots(QStringLiteral("unframed"), *d);
  ExpectScenarioPassed();
}

INSTANTIATE_TEST_SUITE_P(Screens, SmallScreens, ::testing::Values(Screen{1024, 768}, Screen{800, 600}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace qimbo::testing
