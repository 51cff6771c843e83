#include "desktop/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace qimbo::desktop {

namespace {

// An environment variable that is set and not blank.
QString EnvPath(const char* name) {
  const QString value = qEnvironmentVariable(name).trimmed();
  return value;
}

void SetError(QString* error, const QString& text) {
  if (error) *error = text;
}

QString ProgramFolder() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

// `<prefix>/<sub>` when the program lies in `<prefix>/bin` and that folder exists: the program is installed.
QString InstalledFolder(const char* sub) {
  const QDir bin(ProgramFolder());
  if (bin.dirName() != QLatin1String("bin")) return {};
  const QString folder = QDir::cleanPath(bin.filePath(QStringLiteral("../") + QLatin1String(sub)));
  return QFileInfo(folder).isDir() ? folder : QString();
}

}  // namespace

QString ModuleFolder() {
  const QString installed = InstalledFolder("lib/qimbo");
  return installed.isEmpty() ? ProgramFolder() : installed;
}

QString BuiltSoundsFolder() {
  const QString installed = InstalledFolder("share/qimbo/common");
  return installed.isEmpty() ? ProgramFolder() : installed;
}

QString GameFolder() {
  const QString home = EnvPath("QIMBO_HOME");
  if (!home.isEmpty()) return QDir(home).absolutePath();
  return ModuleFolder();
}

QString DataFolder() {
  QString folder = EnvPath("QIMBO_DATA_DIR");
  if (folder.isEmpty()) {
    // The base directory rules only trust absolute paths; a relative one counts as unset.
    const QString xdg = EnvPath("XDG_DATA_HOME");
    folder = QDir::isAbsolutePath(xdg) ? QDir(xdg).filePath(QStringLiteral("qimbo"))
                                       : QDir::home().filePath(QStringLiteral(".local/share/qimbo"));
  }
  folder = QDir(folder).absolutePath();
  QDir().mkpath(folder);
  return folder;
}

std::optional<QString> RuntimeFolder(QString* error) {
  QString folder = EnvPath("QIMBO_RUNTIME_DIR");
  if (folder.isEmpty()) {
    const QString xdg = EnvPath("XDG_RUNTIME_DIR");
    folder = QDir::isAbsolutePath(xdg) ? QDir(xdg).filePath(QStringLiteral("qimbo"))
                                       : QStringLiteral("/tmp/qimbo-%1").arg(::getuid());
  }
  folder = QDir(folder).absolutePath();

  // The lock of the running table and the hall's socket live here: anyone who can write into the folder could
  // pose as the hall or keep the table from starting, so only a private folder of our own will do.
  const QFileInfo info(folder);
  const QString parent = info.absolutePath();
  if (!QFileInfo::exists(parent)) QDir().mkpath(parent);
  const QByteArray path = QFile::encodeName(folder);
  if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
    SetError(error, QStringLiteral("cannot create the runtime folder %1: %2")
                        .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
    return std::nullopt;
  }
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0) {
    SetError(error, QStringLiteral("cannot read the runtime folder %1: %2")
                        .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
    return std::nullopt;
  }
  if (!S_ISDIR(st.st_mode)) {
    SetError(error, QStringLiteral("the runtime folder %1 is not a folder").arg(folder));
    return std::nullopt;
  }
  if (st.st_uid != ::geteuid()) {
    SetError(error, QStringLiteral("the runtime folder %1 belongs to another user").arg(folder));
    return std::nullopt;
  }
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    SetError(error, QStringLiteral("the runtime folder %1 is writable by group or others").arg(folder));
    return std::nullopt;
  }
  return folder;
}

}  // namespace qimbo::desktop
