// The client's sound on a real machine: with an audio device it plays, without one it plays silently and
// says nothing about it, neither as a message to the player nor on standard error; without its sound module
// it plays silently too, and says so once on standard error.
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#ifdef QIMBO_HAVE_MULTIMEDIA
#include <QAudioDevice>
#include <QMediaDevices>
#endif

#include "table_fixture.h"

namespace qimbo::testing {
namespace {

constexpr int kSwitchOn = 135, kSwitchOff = 134;

// A sound server of the test's own with a sink that plays into nothing, for a machine that has the
// server program but no sound device: the client then plays for real, and the server shows its streams.
class PrivateSoundServer {
 public:
  ~PrivateSoundServer() {
    if (server_.state() == QProcess::NotRunning) return;
    server_.terminate();
    if (!server_.waitForFinished(3000)) server_.kill();
    server_.waitForFinished(3000);
  }

  bool Start() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (program.isEmpty() || !folder_.isValid()) return false;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder_.path());
    env.insert(QStringLiteral("HOME"), folder_.path());
    server_.setProcessEnvironment(env);
    server_.setProcessChannelMode(QProcess::MergedChannels);
    server_.start(
        program,
        {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
         QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=table"), QStringLiteral("-L"),
         QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + Socket()});
    return server_.waitForStarted(5000) && SpinUntil([this] { return QFile::exists(Socket()); }, 10000);
  }

  QString Address() const { return QStringLiteral("unix:") + Socket(); }

  // How many streams play into the server now (-1 when it cannot be asked).
  int Streams() const {
    QProcess pactl;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), Address());
    pactl.setProcessEnvironment(env);
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
    if (!pactl.waitForFinished(5000) || pactl.exitCode() != 0) return -1;
    return static_cast<int>(pactl.readAllStandardOutput().count('\n'));
  }

 private:
  QString Socket() const { return folder_.path() + QStringLiteral("/native"); }

  QTemporaryDir folder_;
  QProcess server_;
};

class ClientSoundTest : public TableFixture {
 protected:
  QProcessEnvironment Environment() const override {
    QProcessEnvironment env = TableFixture::Environment();
    for (auto it = extra_.begin(); it != extra_.end(); ++it) env.insert(it.key(), it.value());
    return env;
  }

  // Seats the client under a hall at a server that waits, lets it play its start music for a moment, and
  // returns the picture of its all-sound switch (-1 when the dump has none).
  int RunAndReadSoundSwitch() {
    const int port = StartServer(QStringLiteral("wait 60000\n"));
    if (port <= 0) return -1;
    ChildProcess& hall = StartHall({LaunchString(port)});
    if (!hall.WaitForLineCount(QStringLiteral("restore"), 1, kStartMs)) return -1;
    SpinUntil([] { return false; }, 1500);  // the start music plays
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(hall.Pid()));
    if (!children.open(QIODevice::ReadOnly)) return -1;
    const qint64 pid = children.readAll().trimmed().split(' ').first().toLongLong();
    if (pid <= 0 || ::kill(static_cast<pid_t>(pid), SIGUSR1) != 0) return -1;
    QJsonDocument doc;
    SpinUntil(
        [&] {
          QFile file(QDir(DataDir()).filePath(QStringLiteral("diag/scene-1.json")));
          if (!file.open(QIODevice::ReadOnly)) return false;
          doc = QJsonDocument::fromJson(file.readAll());
          return doc.isObject();
        },
        kStepMs);
    for (const QJsonValue& v : doc.object().value(QStringLiteral("controls")).toArray()) {
      const QJsonObject o = v.toObject();
      if (o.value(QStringLiteral("window")).toString() == QLatin1String("VosSet") &&
          o.value(QStringLiteral("name")).toString() == QLatin1String("Command2") &&
          o.value(QStringLiteral("index")).toInt() == 2) {
        return o.value(QStringLiteral("picture")).toInt(-1);
      }
    }
    return -1;
  }

  // Whatever the client said on standard error about sound (it runs under the hall, which passes it on).
  QStringList SoundComplaints() const {
    QStringList found;
    for (const QString& line : hall_->Stderr().split(QLatin1Char('\n'))) {
      const QString l = line.toLower();
      for (const char* word : {"audio", "sound", "pulse", "alsa", "multimedia", "wav", "message:"}) {
        if (l.contains(QLatin1String(word))) {
          found << line;
          break;
        }
      }
    }
    return found;
  }

  QMap<QString, QString> extra_;
};

TEST_F(ClientSoundTest, WithoutAnAudioDeviceSoundIsOffWithoutAWord) {
  // No sound server to reach and no sound card to open.
  extra_[QStringLiteral("PULSE_SERVER")] = QStringLiteral("unix:/nonexistent/pulse/native");
  extra_[QStringLiteral("ALSA_CONFIG_PATH")] = QStringLiteral("/nonexistent/alsa.conf");
  EXPECT_EQ(RunAndReadSoundSwitch(), kSwitchOff);
  ASSERT_NE(hall_, nullptr);
  EXPECT_TRUE(hall_->Running()) << "the table plays on";
  EXPECT_TRUE(SoundComplaints().isEmpty()) << SoundComplaints().join(QLatin1Char('\n')).toStdString();
}

// The sound module comes after the window: without it the table plays on with sound off, and says why once.
TEST_F(ClientSoundTest, WithoutTheSoundModuleSoundIsOffAndTheClientSaysSoOnce) {
  extra_[QStringLiteral("QIMBO_SOUND_MODULE")] = QStringLiteral("/nonexistent/libqimbo_sound.so");
  EXPECT_EQ(RunAndReadSoundSwitch(), kSwitchOff);
  ASSERT_NE(hall_, nullptr);
  EXPECT_TRUE(hall_->Running()) << "the table plays on";
  const QStringList complaints = SoundComplaints();
  ASSERT_EQ(complaints.size(), 1) << complaints.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(complaints.first().contains(QLatin1String("sound module"))) << complaints.first().toStdString();
}

TEST_F(ClientSoundTest, WithAnAudioDeviceSoundIsOnAndPlaysWithoutComplaint) {
  PrivateSoundServer server;
  bool ownServer = false;
#ifdef QIMBO_HAVE_MULTIMEDIA
  if (QMediaDevices::defaultAudioOutput().isNull()) {
    if (!server.Start()) {
      GTEST_SKIP() << "this machine has no audio output device and no pulseaudio to make one: only the "
                      "silent half of the sound test can run here";
    }
    extra_[QStringLiteral("PULSE_SERVER")] = server.Address();
    ownServer = true;
  }
#else
  GTEST_SKIP() << "built without Qt Multimedia: the client has no sound output to test";
#endif
  EXPECT_EQ(RunAndReadSoundSwitch(), kSwitchOn);
  ASSERT_NE(hall_, nullptr);
  EXPECT_TRUE(hall_->Running());
  EXPECT_TRUE(SoundComplaints().isEmpty()) << SoundComplaints().join(QLatin1Char('\n')).toStdString();
  // The start music loops for as long as the table waits: its stream is there to be seen.
  if (ownServer) {
    EXPECT_GE(server.Streams(), 1) << "the client's music reaches the sound server";
  }
}

}  // namespace
}  // namespace qimbo::testing
