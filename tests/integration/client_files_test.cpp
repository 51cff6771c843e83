// Files that are not regular files: a FIFO where the client reads one of its files must never hang the table.
// Opened the ordinary way, a FIFO waits for a writer that never comes, and the table's one thread with it:
// the client then answers nothing, not even the SIGUSR1 dump.
#include <signal.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "table_fixture.h"

namespace qimbo::testing {
namespace {

// The table comes up, a hand starts and ends at once: the settlement sheet saves the game record.
constexpr const char* kHandThatEnds = R"(expect 18 @16="jane" timeout=30000
send 18 seat=1 values=0,5,0,1
wait 300
send 3 seat=1 @16="jane"
send 3 seat=2 @16="wang"
send 3 seat=4 @16="mei"
send 3 seat=8 @16="ming"
wait 300
send 4 seat=1 values=1,1,1,1
wait 1000
send 9 seat=1 values=0,1,0,0
send 9 seat=2
send 9 seat=4
send 9 seat=8
send 17 seat=1 values=0,10,0,1
send 17 seat=2 values=0,10,0,1
send 17 seat=4 values=0,10,0,1
send 17 seat=8 values=0,10,0,1
wait 60000
)";

// Every dump must come within this: the client is answering, not stuck.
constexpr int kDumpMs = 2000;

struct FifoCase {
  const char* name;
  bool inGameFolder;  // else in the data folder
  const char* path;
};

void PrintTo(const FifoCase& c, std::ostream* os) {
  *os << c.name;
}

class FifoInPlaceOfAFile : public TableFixture, public ::testing::WithParamInterface<FifoCase> {
 protected:
  QProcessEnvironment Environment() const override {
    QProcessEnvironment env = TableFixture::Environment();
    env.insert(QStringLiteral("QIMBO_HOME"), game_.path());
    return env;
  }

  qint64 ClientPid() const {
    static const QRegularExpression started(QStringLiteral("pid (\\d+)"));
    for (const QString& line : hall_->Stderr().split(QLatin1Char('\n'))) {
      const QRegularExpressionMatch m = started.match(line);
      if (m.hasMatch()) return m.captured(1).toLongLong();
    }
    return 0;
  }

  // Asks for dump n and waits for it as long as a client that is answering needs.
  bool DumpAnswered(int n) {
    const qint64 pid = ClientPid();
    if (pid <= 0 || ::kill(static_cast<pid_t>(pid), SIGUSR1) != 0) return false;
    const QString json = QDir(DataDir()).filePath(QStringLiteral("diag/scene-%1.json").arg(n));
    return SpinUntil(
        [&] {
          QFile file(json);
          return file.open(QIODevice::ReadOnly) && QJsonDocument::fromJson(file.readAll()).isObject();
        },
        kDumpMs);
  }

  QTemporaryDir game_;
};

TEST_P(FifoInPlaceOfAFile, LeavesTheClientAnswering) {
  const FifoCase& f = GetParam();
  ASSERT_TRUE(game_.isValid());
  ASSERT_TRUE(QDir(game_.path()).mkpath(QStringLiteral("pictures")));
  const QString fifo = QDir(f.inGameFolder ? game_.path() : DataDir()).filePath(QLatin1String(f.path));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0) << fifo.toStdString();

  const int port = StartServer(QLatin1String(kHandThatEnds));
  ASSERT_GT(port, 0);
  ChildProcess& hall = StartHall({LaunchString(port)});
  ASSERT_TRUE(hall.WaitForLineCount(QStringLiteral("restore"), 1, kStartMs)) << hall.Stderr().toStdString();
  ASSERT_TRUE(SpinUntil([&] { return ClientPid() > 0; }, kStartMs));
  // The dump draws the whole table, every picture with it: the painted ones and any in the game folder.
  EXPECT_TRUE(DumpAnswered(1)) << "the client hangs with a FIFO at " << fifo.toStdString();

  // The hand ends: its record is saved, in place of whatever stood at the record's name.
  const QString record = QDir(DataDir()).filePath(QStringLiteral("info.qx"));
  ASSERT_TRUE(SpinUntil([&] { return QFileInfo(record).isFile(); }, kStepMs))
      << "the hand's record was never saved";
  EXPECT_TRUE(DumpAnswered(2)) << "the client hangs with a FIFO at " << fifo.toStdString();
  EXPECT_TRUE(hall.Running());
}

INSTANTIATE_TEST_SUITE_P(Paths, FifoInPlaceOfAFile,
                         ::testing::Values(FifoCase{"GameRecord", false, "info.qx"},
                                           FifoCase{"SoundSettings", false, "sound.ini"},
                                           FifoCase{"Picture", true, "pictures/101.png"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qimbo::testing
