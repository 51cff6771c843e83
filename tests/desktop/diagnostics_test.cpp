// The bug-report dump on SIGUSR1.
#include "desktop/diagnostics.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <string>

#include "desktop_fixture.h"
#include "net/game_record.h"
#include "net/recorder.h"

namespace qimbo::desktop::testing {
namespace {

class DiagnosticsTest : public ::testing::Test {
 protected:
  void SetUp() override { w_.Start("Dump Table"); }
  QString Diag(const QString& name) const {
    return QDir(data_.path()).filePath(QStringLiteral("diag/") + name);
  }

  QTemporaryDir data_;
  TableWindow w_;
  Diagnostics diagnostics_{w_.client, w_.form, data_.path()};
};

TEST_F(DiagnosticsTest, SignalWritesTheSceneAndAPictureOfTheTable) {
  ::raise(SIGUSR1);
  ASSERT_TRUE(WaitUntil([&] { return QFile::exists(Diag(QStringLiteral("table-1.png"))); }));

  QFile json(Diag(QStringLiteral("scene-1.json")));
  ASSERT_TRUE(json.open(QIODevice::ReadOnly));
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(json.readAll(), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  bool sawForm = false;
  for (const QJsonValue& v : doc.object().value(QStringLiteral("controls")).toArray()) {
    const QJsonObject c = v.toObject();
    if (c.value(QStringLiteral("name")).toString() == QStringLiteral("MainForm")) {
      sawForm = true;
      EXPECT_EQ(c.value(QStringLiteral("text")).toString(), QStringLiteral("Dump Table"));
    }
  }
  EXPECT_TRUE(sawForm);

  QImage picture(Diag(QStringLiteral("table-1.png")));
  EXPECT_EQ(picture.size(), w_.form.size());
}

TEST_F(DiagnosticsTest, NumbersGoOnWithoutOverwritingEarlierReports) {
  QDir().mkpath(Diag(QString()));
  QFile old(Diag(QStringLiteral("scene-1.json")));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("earlier run");
  old.close();

  ::raise(SIGUSR1);
  ASSERT_TRUE(WaitUntil([&] { return QFile::exists(Diag(QStringLiteral("table-2.png"))); }));
  ::raise(SIGUSR1);
  ASSERT_TRUE(WaitUntil([&] { return QFile::exists(Diag(QStringLiteral("table-3.png"))); }));
  EXPECT_TRUE(QFile::exists(Diag(QStringLiteral("scene-3.json"))));
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), QByteArray("earlier run"));
}

// The oldest reports of an earlier run are gone: the next one follows the newest, and is kept.
TEST_F(DiagnosticsTest, NumbersGoOnAfterTheNewestWhenTheOldestAreGone) {
  QDir().mkpath(Diag(QString()));
  for (int n = 5; n <= 14; ++n) {
    for (const QString& name : {QStringLiteral("scene-%1.json"), QStringLiteral("table-%1.png")}) {
      QFile file(Diag(name.arg(n)));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
  }
  ASSERT_TRUE(diagnostics_.Dump());
  EXPECT_TRUE(QFile::exists(Diag(QStringLiteral("scene-15.json"))));
  EXPECT_TRUE(QFile::exists(Diag(QStringLiteral("table-15.png"))));
  EXPECT_FALSE(QFile::exists(Diag(QStringLiteral("scene-1.json"))));
  EXPECT_FALSE(QFile::exists(Diag(QStringLiteral("scene-5.json"))));
}

// Reports are for the bug report about to be sent: only the newest ten pairs stay, however many signals came.
TEST_F(DiagnosticsTest, KeepsOnlyTheNewestPairs) {
  QDir().mkpath(Diag(QString()));
  for (int n = 1; n <= 12; ++n) {
    for (const QString& name :
         {QStringLiteral("scene-%1.json"), QStringLiteral("table-%1.png"), QStringLiteral("game-%1.qrec")}) {
      QFile file(Diag(name.arg(n)));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
  }
  QFile other(Diag(QStringLiteral("notes.txt")));  // not a dump: left alone
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  other.close();

  ASSERT_TRUE(diagnostics_.Dump());
  for (int n = 1; n <= 13; ++n) {
    const bool kept = n > 13 - Diagnostics::kKeptDumps;
    EXPECT_EQ(QFile::exists(Diag(QStringLiteral("scene-%1.json").arg(n))), kept) << n;
    EXPECT_EQ(QFile::exists(Diag(QStringLiteral("table-%1.png").arg(n))), kept) << n;
    if (n <= 12) {  // the new dump's table records nothing
      EXPECT_EQ(QFile::exists(Diag(QStringLiteral("game-%1.qrec").arg(n))), kept) << n;
    }
  }
  EXPECT_TRUE(QFile::exists(Diag(QStringLiteral("notes.txt"))));
}

// A table that records its game puts the record so far beside the pair, with the moment of the report marked
// in it; one that records nothing adds nothing.
TEST_F(DiagnosticsTest, TheGamesRecordSoFarGoesBesideThePair) {
  ASSERT_TRUE(diagnostics_.Dump());
  EXPECT_FALSE(QFile::exists(Diag(QStringLiteral("game-1.qrec"))));

  w_.client.record.enabled = true;
  net::RecordDispatched(w_.client, net::CommandFrame{});
  ASSERT_TRUE(diagnostics_.Dump());
  QFile file(Diag(QStringLiteral("game-2.qrec")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  const net::GameRecord r = net::ReadGameRecord(std::string_view(bytes.constData(), bytes.size()));
  ASSERT_EQ(r.problem, "");
  ASSERT_EQ(r.frames.size(), 2u);
  EXPECT_EQ(r.frames[1].kind, net::RecordedKind::Marked);
}

// A folder that cannot take the report (here a file stands where the folder would be; a full disk or a
// read-only folder fail the same way): the player's table goes on, and one line says what happened.
TEST_F(DiagnosticsTest, AReportThatCannotBeWrittenSaysSoOnStandardError) {
  QFile blocker(Diag(QString()).chopped(1));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(diagnostics_.Dump());
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("diagnostic dump not written"), std::string::npos) << err;
}

}  // namespace
}  // namespace qimbo::desktop::testing
