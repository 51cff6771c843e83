/*
 * Plays a scripted scenario against the real client on a private X screen and turns the client's
 * diagnostics into scenes a test can query. StartTable joins the scripts, starts the scenario
 * server and the hall, and waits for the client's window; its process id and window id then serve
 * the later calls. Dump signals the client and ReadSceneDump parses the numbered JSON and PNG
 * files, while WaitForScene polls that pair until a condition holds. ExpectScenarioPassed comes
 * last, because it ends the client.
 */
#include "e2e_table.h"

#include <signal.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace qimbo::testing {

namespace {

bool Near(double a, double b) {
  return std::abs(a - b) < 0.01;
}

// A PNG file written to its end (signature first, end chunk last); false while it is still being written.
bool WholePng(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray png = file.readAll();
  // A PNG's last chunk ends with a four-byte type and a four-byte checksum, so the type is the
  // first half of the last eight bytes.
  return png.size() > 45 && png.startsWith("\x89PNG\r\n\x1a\n") && png.right(8).left(4) == "IEND";
}

}  // namespace

const Shown* SceneDump::InWindow(const std::string& window, const std::string& name) const {
  const auto it = popups.find({window, name});
  return it == popups.end() ? nullptr : &it->second;
}

// The pointer leads into this dump's own map. Copy the Shown if it is needed after the dump is
// replaced by a newer one.
const Shown* SceneDump::Find(const std::string& name, int index) const {
  const auto it = controls.find({name, index});
  return it == controls.end() ? nullptr : &it->second;
}

// A control missing from the dump counts as not visible, so waiting for a control to go also
// succeeds when it is no longer listed.
bool SceneDump::Visible(const std::string& name, int index) const {
  const Shown* c = Find(name, index);
  return c && c->visible;
}

std::vector<const Shown*> SceneDump::TilesAt(double x, double y, double w, double h) const {
  std::vector<const Shown*> found;
  for (const auto& [key, c] : controls) {
    if (key.first == "MJ_Image" && c.visible && Near(c.x, x) && Near(c.y, y) && Near(c.w, w) &&
        Near(c.h, h)) {
      found.push_back(&c);
    }
  }
  return found;
}

// Accepts a tile in the hand's row or exactly 10 above it; the 10 is the same at every scale,
// while handY comes already scaled. With several equal tiles the first one met is returned.
const Shown* SceneDump::OwnTileShowing(int picture, double handY) const {
  for (const auto& [key, c] : controls) {
    if (key.first == "MJ_Image" && c.visible && c.picture == picture &&
        (Near(c.y, handY) || Near(c.y, handY - 10))) {
      return &c;
    }
  }
  return nullptr;
}

int ClockPosition(const SceneDump& d, double scale) {
  const Shown* clock = d.Find("Time_Img");
  if (!clock || !clock->visible || !d.Visible("Number")) return -1;
  // Dividing by the scale lets one set of limits serve every screen: at 0.78125 a clock at
  // (78.125, 156.25) becomes (100, 200), which is position 1. A place between the areas gives -1.
  const double x = clock->x / scale, y = clock->y / scale;
  if (y > 550) return 0;
  if (x < 150 && y > 100 && y < 300) return 1;
  if (x > 200 && x < 500 && y < 150) return 2;
  if (x > 700 && y < 300) return 3;
  return -1;
}

int FacePicture(int set, int tile) {
  // The high four bits choose the suit and the low four the rank, counted from 1. Each set takes
  // 36 pictures, nine per suit. In set 4, tile 0x16 gives 201 + 144 + 0 + 6 - 1 = 350 and 0x89
  // gives 201 + 144 + 27 + 9 - 1 = 380. High bits other than 1, 2 or 4 fall into the last suit.
  const int suitBit = (tile >> 4) & 0xF;
  const int suit = suitBit == 1 ? 0 : suitBit == 2 ? 1 : suitBit == 4 ? 2 : 3;
  return 201 + 36 * set + 9 * suit + (tile & 0xF) - 1;
}

void E2eTable::SetUp() {
  TableFixture::SetUp();
  QString error;
  ASSERT_TRUE(display_.Start(&error)) << qPrintable(error);
  // Zero means no settings file is written. Otherwise it has to be in the data folder before
  // StartTable launches the client.
  if (tableScale_ != 0) {
    QFile settings(QDir(DataDir()).filePath(QStringLiteral("aids.ini")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(QStringLiteral("[Table]\r\nScale=%1\r\n").arg(tableScale_).toLatin1());
  }
}

void E2eTable::TearDown() {
  if (HasFailure()) std::fprintf(stderr, "%s", qPrintable(display_.Report()));
  TableFixture::TearDown();
}

QProcessEnvironment E2eTable::Environment() const {
  QProcessEnvironment env = TableFixture::Environment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("DISPLAY"), display_.Name());
  // Message boxes go to standard error: nobody would answer them on this screen.
  env.insert(QStringLiteral("QIMBO_HEADLESS"), QStringLiteral("1"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  if (robot_) {
    env.insert(QStringLiteral("QIMBO_ROBOT"), QStringLiteral("1"));
  } else {
    // Removed, not just left unset, so that a value already in the base environment cannot put the
    // client in robot mode.
    env.remove(QStringLiteral("QIMBO_ROBOT"));
  }
  return env;
}

void E2eTable::StartTable(const QString& caseFile) {
  QString script;
  for (const QString& name : {QStringLiteral("table.txt"), caseFile}) {
    QFile file(QDir(QStringLiteral(QIMBO_E2E_SCENARIOS)).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no scenario " << qPrintable(file.fileName());
    script += QString::fromUtf8(file.readAll()) + QLatin1Char('\n');
  }
  // Edits run in order over the joined text and replace each occurrence. An edit whose line is not
  // found changes nothing and reports nothing.
  for (const auto& [line, replacement] : scriptEdits_) script.replace(line, replacement);
  // Closing the client ends the scenario; it must not happen before the client's last frame has been sent.
  const QStringList lines = script.split(QLatin1Char('\n'));
  for (int i = 0; i < lines.size(); ++i) {
    const QString step = lines[i].trimmed();
    if (step.startsWith(QLatin1String("seek ")) || step.startsWith(QLatin1String("expect ")))
      lastCheckLine_ = i + 1;
  }
  const int port = StartServer(script);
  ASSERT_GT(port, 0) << "the scenario server did not start";
  QString launch = LaunchString(port);
  if (items_) launch.replace(QStringLiteral("$0$0$"), QStringLiteral("$1$3$"));
  StartHall({launch});

  // The client's window, once it is mapped: xdotool finds it by the client's process.
  qint64 pid = -1;
  const bool shown = SpinUntil(
      [&] {
        pid = ClientPid();
        if (pid <= 0) return false;
        clientPid_ = pid;
        const std::optional<QString> found =
            display_.Xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                          QString::number(pid)});
        if (!found || found->trimmed().isEmpty()) return false;
        // When the search lists several windows, one id per line, the last is taken.
        window_ = found->trimmed().split(QLatin1Char('\n')).last();
        return true;
      },
      kStartMs, 200);  // each look runs xdotool: a few a second are plenty
  ASSERT_TRUE(shown) << "the table window never showed on " << qPrintable(display_.Name());
}

qint64 E2eTable::ClientPid() const {
  if (clientPid_ > 0) return clientPid_;
  if (!hall_) return -1;
  // The kernel lists the child process ids on one line, separated by spaces. With no children the
  // split yields one empty entry, which the loop skips.
  QFile file(QStringLiteral("/proc/%1/task/%1/children").arg(hall_->Pid()));
  if (!file.open(QIODevice::ReadOnly)) return -1;
  // A hall that runs a table on this machine has started its server too.
  for (const QByteArray& pid : file.readAll().trimmed().split(' ')) {
    QFile comm(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(pid)));
    if (!pid.isEmpty() && comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "qimbo")
      return pid.toLongLong();
  }
  return -1;
}

std::optional<SceneDump> ReadSceneDump(const QString& dataDir, int n) {
  const QDir diag(QDir(dataDir).filePath(QStringLiteral("diag")));
  const QString json = diag.filePath(QStringLiteral("scene-%1.json").arg(n));
  const QString png = diag.filePath(QStringLiteral("table-%1.png").arg(n));
  QJsonDocument doc;
  const bool written = SpinUntil(
      [&] {
        QFile file(json);
        if (!file.open(QIODevice::ReadOnly)) return false;
        doc = QJsonDocument::fromJson(file.readAll());
        // Half-written JSON does not parse to an object, so both files must be complete before the
        // wait ends. The file is opened afresh on each try.
        return doc.isObject() && WholePng(png);
      },
      kStepMs);
  if (!written) return std::nullopt;

  SceneDump dump;
  dump.number = n;
  dump.picture = png;
  for (const QJsonValue& v : doc.object().value(QStringLiteral("controls")).toArray()) {
    const QJsonObject o = v.toObject();
    Shown c;
    c.name = o.value(QStringLiteral("name")).toString().toStdString();
    c.minimized = o.value(QStringLiteral("minimized")).toBool();
    c.index = o.value(QStringLiteral("index")).toInt();
    c.x = o.value(QStringLiteral("x")).toDouble();
    c.y = o.value(QStringLiteral("y")).toDouble();
    c.w = o.value(QStringLiteral("w")).toDouble();
    c.h = o.value(QStringLiteral("h")).toDouble();
    c.visible = o.value(QStringLiteral("visible")).toBool();
    c.enabled = o.value(QStringLiteral("enabled")).toBool();
    const QJsonValue picture = o.value(QStringLiteral("picture"));
    // An explicit null means no picture and becomes -1; a missing key would read as 0.
    c.picture = picture.isNull() ? -1 : picture.toInt();
    c.text = o.value(QStringLiteral("text")).toString().toStdString();
    c.z = o.value(QStringLiteral("z")).toInt();
    // Here -1 marks a property the client did not list for this control, which keeps it apart from
    // a real 0.
    c.opacity = o.value(QStringLiteral("opacity")).toInt(-1);
    c.top = o.value(QStringLiteral("top")).toInt(-1);
    c.selected = o.value(QStringLiteral("selected")).toInt(-1);
    for (const QJsonValue& line : o.value(QStringLiteral("lines")).toArray())
      c.lines.push_back(line.toString().toStdString());
    const std::string window = o.value(QStringLiteral("window")).toString().toStdString();
    if (window != "MainForm") {
      // Popup controls are keyed without their index, so of several with one name in the same
      // window the last listed remains.
      dump.popups[{window, c.name}] = c;
      continue;
    }
    dump.controls[{c.name, c.index}] = c;
  }
  const QJsonObject state = doc.object().value(QStringLiteral("state")).toObject();
  dump.bossFlag = state.value(QStringLiteral("bossFlag")).toBool();
  dump.adPanelFailed = state.value(QStringLiteral("AdPanelFailed")).toBool();
  dump.countdownReset = state.value(QStringLiteral("CountdownReset")).toInt(-1);
  return dump;
}

std::optional<SceneDump> E2eTable::Dump() {
  const qint64 pid = ClientPid();
  // The check also guards the signal: kill treats zero and negative ids as process groups or as
  // every process it may reach.
  if (pid <= 0) return std::nullopt;
  // The number is used up even if the read then times out, so a late file is not taken for the
  // answer to the next request.
  const int n = nextDump_++;
  ::kill(static_cast<pid_t>(pid), SIGUSR1);
  std::optional<SceneDump> dump = ReadSceneDump(DataDir(), n);
  // The table picture's place in the window (twips), for the pointer.
  if (dump) {
    // Scene positions of the picture are in twips, 15 to a pixel: 300 twips give an origin of 20.
    // Without Pic1 the earlier origin stays.
    if (const Shown* pic1 = dump->Find("Pic1")) tableOrigin_ = {pic1->x / 15, pic1->y / 15};
  }
  return dump;
}

std::optional<SceneDump> E2eTable::WaitForScene(const std::function<bool(const SceneDump&)>& holds,
                                                const char* what, int timeoutMs) {
  std::optional<SceneDump> last;
  const bool held = SpinUntil(
      [&] {
        // A step that failed has ended the scenario: nothing more will come.
        if (server_ && !server_->Running()) return true;
        // Each try overwrites last, so a failure message with no dump means the final try brought
        // none, even if earlier ones did.
        last = Dump();
        if (last && holds(*last)) return true;
        // The client draws on a shared machine: give it room between two pictures.
        SpinUntil([] { return false; }, 100);
        return false;
      },
      timeoutMs);
  // Tested before held, which is also true when the wait stopped because the server ended.
  if (server_ && !server_->Running()) {
    ADD_FAILURE() << "the scenario ended before the table showed " << what << ": "
                  << qPrintable(server_->Stderr());
    return std::nullopt;
  }
  if (!held) {
    ADD_FAILURE() << "the table never showed " << what
                  << (last ? " (last dump " + std::to_string(last->number) + ")" : std::string(" (no dump)"));
    return std::nullopt;
  }
  return last;
}

void E2eTable::PointAt(double x, double y) {
  // Origin and offset are both in table pixels, so the factor applies to their sum: origin 20, x
  // 100 and a factor of 2 point at 240.
  const int px = static_cast<int>(std::lround((tableOrigin_.x() + x) * screenPixels_));
  const int py = static_cast<int>(std::lround((tableOrigin_.y() + y) * screenPixels_));
  EXPECT_TRUE(display_.Xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), window_,
                            QString::number(px), QString::number(py)}))
      << "xdotool could not move the pointer";
}

void E2eTable::Click(int button) {
  EXPECT_TRUE(display_.Xdo({QStringLiteral("click"), QString::number(button)})) << "xdotool could not click";
}

void E2eTable::TypeText(const QString& text) {
  EXPECT_TRUE(display_.Xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text}))
      << "xdotool could not type";
}

void E2eTable::PressKey(const QString& key) {
  EXPECT_TRUE(display_.Xdo({QStringLiteral("key"), key})) << "xdotool could not press " << qPrintable(key);
}

void E2eTable::ExpectScenarioPassed() {
  const QString lastCheck = QStringLiteral("] ok line %1:").arg(lastCheckLine_);
  // A scenario that has ended already has said why on standard error, which the exit code below reports.
  const int at = server_->WaitForLine([&](const QString& l) { return l.contains(lastCheck); }, kStepMs);
  EXPECT_TRUE(at >= 0 || !server_->Running())
      << "the client never sent the frame of script line " << lastCheckLine_;
  // The order matters: the last checked frame is confirmed first, then the client is ended, which
  // lets the scenario finish and give its exit code.
  if (clientPid_ > 0) ::kill(static_cast<pid_t>(clientPid_), SIGTERM);
  ASSERT_TRUE(server_->WaitForExit(kStepMs + 30000)) << "the scenario never ended";
  EXPECT_EQ(server_->ExitCode(), 0) << qPrintable(server_->Stderr());
}

void SaveScreenshotPair(const XDisplay& display, const QString& name, const SceneDump& dump) {
  const QDir dir(QStringLiteral(QIMBO_SCREENSHOT_DIR));
  QDir().mkpath(dir.path());
  const QString stem =
      QStringLiteral("%1-%2x%3").arg(name).arg(display.Screen().width()).arg(display.Screen().height());
  const QString screen = dir.filePath(stem + QStringLiteral("-screen.png"));
  const QString window = dir.filePath(stem + QStringLiteral("-window.png"));
  // QFile::copy refuses to overwrite, so a picture from an earlier run has to go first. Removing
  // the screen picture too keeps an old one from standing in for a failed capture.
  QFile::remove(screen);
  QFile::remove(window);
  EXPECT_TRUE(display.Screenshot(screen)) << "no picture of the X screen";
  EXPECT_TRUE(QFile::copy(dump.picture, window));
}

void E2eTable::SaveScreenshots(const QString& name, const SceneDump& dump) {
  SaveScreenshotPair(display_, name, dump);
}

}  // namespace qimbo::testing
