// A game recorded by the real client in robot mode against qimbo-server, then opened with `qimbo --replay`
// on a private X server and worked with the pointer on the replay's control strip: after every click the
// replay's diagnostics dump must stand at the frame the click asked for and show the very table that the
// headless replay (`--at N --dump`) draws at that frame.

#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <map>
#include <optional>
#include <utility>

#include "game_fixture.h"
#include "x_display.h"

namespace qimbo::testing {
namespace {

QJsonObject ReadJson(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(f.readAll()).object();
}

bool WholePng(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray png = file.readAll();
  return png.size() > 45 && png.startsWith("\x89PNG\r\n\x1a\n") && png.right(8).left(4) == "IEND";
}

// Every control of a scene file by window, name and index.
std::map<QString, QJsonObject> ByControl(const QJsonObject& scene) {
  std::map<QString, QJsonObject> out;
  for (const QJsonValue& v : scene.value(QStringLiteral("controls")).toArray()) {
    const QJsonObject o = v.toObject();
    out[o.value(QStringLiteral("window")).toString() + QLatin1Char('/') +
        o.value(QStringLiteral("name")).toString() + QLatin1Char('(') +
        QString::number(o.value(QStringLiteral("index")).toInt()) + QLatin1Char(')')] = o;
  }
  return out;
}

int Field(const QJsonObject& scene, const char* name) {
  return scene.value(QStringLiteral("replay")).toObject().value(QLatin1String(name)).toInt(-1);
}
bool Playing(const QJsonObject& scene) {
  return scene.value(QStringLiteral("replay")).toObject().value(QStringLiteral("playing")).toBool();
}

class ReplayWindowTest : public GameFixture {
 protected:
  ReplayWindowTest() : display_({1280, 1024}) {}

  // One hand in robot mode; the path of the record the client kept of it.
  QString RecordOneHand();
  // Opens the record in the replay window on the X display.
  void OpenReplay(const QString& record);
  // Asks the replay for its next dump and returns the scene file, or an empty object.
  QJsonObject Dump();
  // Dumps until `holds` accepts one; fails the test naming `what` when none does in time.
  QJsonObject WaitFor(const std::function<bool(const QJsonObject&)>& holds, const QString& what);
  // Clicks a button of the strip where the last dump says it is.
  void Click(const QJsonObject& scene, const char* button);
  // The scene the headless replay writes at frame `at`.
  QJsonObject Headless(const QString& record, int at);
  // The replay window's table must be the headless replay's at the same frame, control for control.
  void ExpectTableAt(const QString& record, const QJsonObject& scene, int frame);
  void Screenshot(const QString& name);
  void TearDown() override {
    if (HasFailure() && replay_) std::fprintf(stderr, "%s", qPrintable(replay_->Report()));
    replayOwner_.reset();
    GameFixture::TearDown();
  }

  XDisplay display_;
  ChildProcess* replay_ = nullptr;
  std::unique_ptr<ChildProcess> replayOwner_;
  QString replayData_;
  int dumps_ = 0;
};

QString ReplayWindowTest::RecordOneHand() {
  const int port =
      StartServer({QStringLiteral("--tables"), QStringLiteral("1"), QStringLiteral("--hands"),
                   QStringLiteral("1"), QStringLiteral("--seed"), QStringLiteral("3"),
                   QStringLiteral("--seat-wait"), QStringLiteral("300"), QStringLiteral("--robot-ms"),
                   QStringLiteral("100"), QStringLiteral("--turn-seconds"), QStringLiteral("2")});
  if (port <= 0) return {};
  Player jane(QStringLiteral("jane"));
  StartPlayer(jane, PlayerLaunch(jane.name, port, 1), QStringLiteral("Qimbo Game Hall 1"), true);
  if (server_->WaitForLine([](const QString& l) { return l.contains(QStringLiteral("table 0 game over")); },
                           300000) < 0)
    return {};
  // The record is flushed as the hand's result comes, before the game's end.
  const QDir games(QDir(jane.dataDir).filePath(QStringLiteral("games")));
  const QStringList names = games.entryList({QStringLiteral("*.qrec")}, QDir::Files);
  return names.size() == 1 ? games.filePath(names[0]) : QString();
}

void ReplayWindowTest::OpenReplay(const QString& record) {
  replayData_ = QDir(root_.path()).filePath(QStringLiteral("replay-data"));
  const QString run = QDir(root_.path()).filePath(QStringLiteral("replay-run"));
  ASSERT_TRUE(QDir().mkpath(replayData_) && QDir().mkpath(run));
  QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QProcessEnvironment env = Environment(nullptr);
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  env.insert(QStringLiteral("DISPLAY"), display_.Name());
  env.insert(QStringLiteral("QIMBO_DATA_DIR"), replayData_);
  env.insert(QStringLiteral("QIMBO_RUNTIME_DIR"), run);
  replayOwner_ = std::make_unique<ChildProcess>(QStringLiteral("qimbo --replay"));
  replay_ = replayOwner_.get();
  ASSERT_TRUE(replay_->Start(QStringLiteral(QIMBO_CLIENT_PATH), {QStringLiteral("--replay"), record}, env));
  // Its strip on the screen: the program stands and answers the bug-report signal from now on.
  ASSERT_TRUE(SpinUntil(
      [this] {
        const std::optional<QString> found =
            display_.Xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                          QStringLiteral("^Qimbo 回放$")});
        return found && !found->trimmed().isEmpty();
      },
      60000, 100))
      << "the replay's strip never showed\n"
      << qPrintable(replay_->Report());
}

QJsonObject ReplayWindowTest::Dump() {
  const QDir diag(QDir(replayData_).filePath(QStringLiteral("diag")));
  const int n = dumps_ + 1;
  QJsonObject scene;
  // A signal that reaches the replay while it rebuilds its table may go unanswered: it is asked again.
  for (int attempt = 0; attempt < 4 && scene.isEmpty(); ++attempt) {
    if (!replay_->Running() || ::kill(static_cast<pid_t>(replay_->Pid()), SIGUSR1) != 0) return {};
    SpinUntil(
        [&] {
          if (!WholePng(diag.filePath(QStringLiteral("table-%1.png").arg(n)))) return false;
          scene = ReadJson(diag.filePath(QStringLiteral("scene-%1.json").arg(n)));
          return !scene.isEmpty();
        },
        5000);
  }
  if (!scene.isEmpty()) dumps_ = n;
  return scene;
}

QJsonObject ReplayWindowTest::WaitFor(const std::function<bool(const QJsonObject&)>& holds,
                                      const QString& what) {
  QJsonObject last;
  const bool held = SpinUntil(
      [&] {
        last = Dump();
        return !last.isEmpty() && holds(last);
      },
      60000, 100);
  if (!held) {
    ADD_FAILURE() << "the replay never showed " << qPrintable(what) << "; last position: "
                  << QJsonDocument(last.value(QStringLiteral("replay")).toObject())
                         .toJson(QJsonDocument::Compact)
                         .constData();
    return {};
  }
  return last;
}

void ReplayWindowTest::Click(const QJsonObject& scene, const char* button) {
  const QJsonArray r = scene.value(QStringLiteral("replay"))
                           .toObject()
                           .value(QStringLiteral("buttons"))
                           .toObject()
                           .value(QLatin1String(button))
                           .toArray();
  ASSERT_EQ(r.size(), 4) << "no button " << button;
  const int x = r[0].toInt() + r[2].toInt() / 2, y = r[1].toInt() + r[3].toInt() / 2;
  ASSERT_TRUE(display_.Xdo({QStringLiteral("mousemove"), QString::number(x), QString::number(y)}));
  ASSERT_TRUE(display_.Xdo({QStringLiteral("click"), QStringLiteral("1")}));
}

QJsonObject ReplayWindowTest::Headless(const QString& record, int at) {
  const QString out = QDir(root_.path()).filePath(QStringLiteral("headless-%1").arg(at));
  if (QFile::exists(QDir(out).filePath(QStringLiteral("scene-1.json"))))
    return ReadJson(QDir(out).filePath(QStringLiteral("scene-1.json")));
  ChildProcess headless(QStringLiteral("qimbo --replay --dump"));
  if (!headless.Start(QStringLiteral(QIMBO_CLIENT_PATH),
                      {QStringLiteral("--replay"), record, QStringLiteral("--at"), QString::number(at),
                       QStringLiteral("--dump"), out},
                      Environment(nullptr)) ||
      !headless.WaitForExit(60000) || headless.ExitCode() != 0) {
    ADD_FAILURE() << "the headless replay at " << at << " failed:\n" << qPrintable(headless.Report());
    return {};
  }
  return ReadJson(QDir(out).filePath(QStringLiteral("scene-1.json")));
}

void ReplayWindowTest::ExpectTableAt(const QString& record, const QJsonObject& scene, int frame) {
  SCOPED_TRACE(qPrintable(QStringLiteral("frame %1").arg(frame)));
  ASSERT_EQ(Field(scene, "frame"), frame);
  const std::map<QString, QJsonObject> want = ByControl(Headless(record, frame));
  const std::map<QString, QJsonObject> got = ByControl(scene);
  ASSERT_FALSE(want.empty());
  ASSERT_EQ(want.size(), got.size());
  int differing = 0;
  for (const auto& [key, control] : want) {
    const auto it = got.find(key);
    ASSERT_NE(it, got.end()) << qPrintable(key) << " missing from the replay window";
    if (it->second == control) continue;
    ADD_FAILURE() << qPrintable(key)
                  << "\n headless: " << QJsonDocument(control).toJson(QJsonDocument::Compact).constData()
                  << "\n window:   " << QJsonDocument(it->second).toJson(QJsonDocument::Compact).constData();
    if (++differing > 10) break;
  }
}

void ReplayWindowTest::Screenshot(const QString& name) {
  QDir().mkpath(QStringLiteral(QIMBO_SCREENSHOT_DIR));
  EXPECT_TRUE(display_.Screenshot(
      QDir(QStringLiteral(QIMBO_SCREENSHOT_DIR)).filePath(QStringLiteral("replay-window-%1.png").arg(name))));
}

TEST_F(ReplayWindowTest, PlayPauseStepAndStepBackWithThePointer) {
  const QString record = RecordOneHand();
  ASSERT_FALSE(record.isEmpty()) << "no record of the hand";
  QString error;
  ASSERT_TRUE(display_.Start(&error)) << qPrintable(error);
  OpenReplay(record);

  // It opens paused before the first frame, the strip beside the table and not over it.
  QJsonObject scene = WaitFor([](const QJsonObject& s) { return Field(s, "frame") == 0; }, "frame 0");
  ASSERT_FALSE(scene.isEmpty());
  const int frames = Field(scene, "frames");
  ASSERT_GT(frames, 20);
  EXPECT_EQ(Field(scene, "hands"), 1);
  EXPECT_FALSE(Playing(scene));
  // The table window's place and size are in twips, 15 to the pixel.
  const QJsonObject form = ByControl(scene)[QStringLiteral("MainForm/MainForm(-1)")];
  const int tableBottom =
      (form.value(QStringLiteral("y")).toInt() + form.value(QStringLiteral("h")).toInt()) / 15;
  for (const QJsonValue& button :
       scene.value(QStringLiteral("replay")).toObject().value(QStringLiteral("buttons")).toObject())
    EXPECT_GE(button.toArray()[1].toInt(), tableBottom) << "the strip lies over the table";

  // One frame on, three times.
  for (int frame = 1; frame <= 3; ++frame) {
    Click(scene, "step");
    scene = WaitFor([frame](const QJsonObject& s) { return Field(s, "frame") == frame; },
                    QStringLiteral("frame %1").arg(frame));
    ASSERT_FALSE(scene.isEmpty());
    ExpectTableAt(record, scene, frame);
  }
  Screenshot(QStringLiteral("step"));

  // The next hand: just after the deal, in hand 1.
  Click(scene, "nextHand");
  scene = WaitFor([](const QJsonObject& s) { return Field(s, "hand") == 1 && Field(s, "frame") > 3; },
                  "the first hand's start");
  ASSERT_FALSE(scene.isEmpty());
  const int dealt = Field(scene, "frame");
  ExpectTableAt(record, scene, dealt);

  // One turn on: as far as the next discarded tile.
  Click(scene, "turn");
  scene = WaitFor([dealt](const QJsonObject& s) { return Field(s, "frame") > dealt; }, "a turn on");
  ASSERT_FALSE(scene.isEmpty());
  ExpectTableAt(record, scene, Field(scene, "frame"));

  // Play at 2x, then pause somewhere later.
  Click(scene, "speed2");
  Click(scene, "play");
  const int before = Field(scene, "frame");
  scene = WaitFor([before](const QJsonObject& s) { return Playing(s) && Field(s, "frame") >= before + 3; },
                  "frames played");
  ASSERT_FALSE(scene.isEmpty());
  EXPECT_EQ(Field(scene, "speed"), 2);
  Screenshot(QStringLiteral("playing"));
  Click(scene, "play");  // the same button pauses
  scene = WaitFor([](const QJsonObject& s) { return !Playing(s); }, "the pause");
  ASSERT_FALSE(scene.isEmpty());
  const int paused = Field(scene, "frame");
  ASSERT_LT(paused, frames) << "the hand played to its end before the pause";
  Screenshot(QStringLiteral("paused"));

  // A step on from the pause, then back: a fresh table replayed to the frame before.
  Click(scene, "step");
  scene = WaitFor([paused](const QJsonObject& s) { return Field(s, "frame") == paused + 1; }, "a step on");
  ASSERT_FALSE(scene.isEmpty());
  ExpectTableAt(record, scene, paused + 1);
  Click(scene, "back");
  scene = WaitFor([paused](const QJsonObject& s) { return Field(s, "frame") == paused; }, "a step back");
  ASSERT_FALSE(scene.isEmpty());
  ExpectTableAt(record, scene, paused);
  Screenshot(QStringLiteral("back"));

  // At 8x to the end, where it stops by itself and shows the table of the last frame.
  Click(scene, "speed8");
  Click(scene, "play");
  scene = WaitFor([frames](const QJsonObject& s) { return !Playing(s) && Field(s, "frame") == frames; },
                  "the end of the record");
  ASSERT_FALSE(scene.isEmpty());
  ExpectTableAt(record, scene, frames);
  Screenshot(QStringLiteral("end"));

  // The previous hand from the end is the start of the record.
  Click(scene, "previousHand");
  scene = WaitFor([](const QJsonObject& s) { return Field(s, "frame") == 0; }, "the start");
  ASSERT_FALSE(scene.isEmpty());
  ExpectTableAt(record, scene, 0);

  // The keys, with the pointer over the strip (the window under it has the keyboard): Right one frame on,
  // Left one back, Space plays.
  Click(scene, "speed1");
  for (const auto& [key, frame] : {std::pair{"Right", 1}, std::pair{"Right", 2}, std::pair{"Left", 1}}) {
    ASSERT_TRUE(display_.Xdo({QStringLiteral("key"), QLatin1String(key)}));
    scene = WaitFor([frame](const QJsonObject& s) { return Field(s, "frame") == frame; },
                    QStringLiteral("frame %1 by the key %2").arg(frame).arg(QLatin1String(key)));
    ASSERT_FALSE(scene.isEmpty());
  }
  ASSERT_TRUE(display_.Xdo({QStringLiteral("key"), QStringLiteral("space")}));
  scene = WaitFor([](const QJsonObject& s) { return Playing(s); }, "playing by the space bar");
  ASSERT_FALSE(scene.isEmpty());
}

}  // namespace
}  // namespace qimbo::testing
