// The client's sound on a real machine: with an audio device it plays, without one it plays silently and
// says nothing about it, neither as a message to the player nor on standard error.
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#ifdef QIMBO_HAVE_MULTIMEDIA
#include <QAudioDevice>
#include <QMediaDevices>
#endif

#include "table_fixture.h"

namespace qimbo::testing {
namespace {

constexpr int kSwitchOn = 135, kSwitchOff = 134;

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

TEST_F(ClientSoundTest, WithAnAudioDeviceSoundIsOnAndPlaysWithoutComplaint) {
#ifdef QIMBO_HAVE_MULTIMEDIA
  if (QMediaDevices::defaultAudioOutput().isNull()) {
    GTEST_SKIP() << "this machine has no audio output device (no sound server or card): only the silent "
                    "half of the sound test can run here";
  }
#else
  GTEST_SKIP() << "built without Qt Multimedia: the client has no sound output to test";
#endif
  EXPECT_EQ(RunAndReadSoundSwitch(), kSwitchOn);
  ASSERT_NE(hall_, nullptr);
  EXPECT_TRUE(hall_->Running());
  EXPECT_TRUE(SoundComplaints().isEmpty()) << SoundComplaints().join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace qimbo::testing
