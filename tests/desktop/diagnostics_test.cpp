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
#include <csignal>

#include "desktop_fixture.h"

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

}  // namespace
}  // namespace qimbo::desktop::testing
