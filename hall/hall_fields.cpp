/*
 * Moves the hall's fields between an INI file and a HallFields value, checks them, and packs them
 * into the "$"-separated string a table client is started with. The checks exist for that string:
 * its builder escapes nothing, so a "$" inside a field would shift the fields after it.
 * CheckHallFields therefore has to pass before BuildLaunchString is called with the same fields.
 */
#include "hall/hall_fields.h"

#include <QSettings>
#include <QStringList>

namespace qimbo::hall {

namespace {

// A name or key the client sends as one byte per character: printable ASCII without the field separator.
bool SingleByteText(const QString& text) {
  // An empty text passes, so callers test for emptiness themselves. The range leaves out the blank
  // (0x20) and keeps "~" (0x7E).
  for (const QChar ch : text) {
    if (ch.unicode() < 0x21 || ch.unicode() > 0x7E || ch == QLatin1Char('$')) return false;
  }
  return true;
}

// The login name is used only if it would pass CheckHallFields as a name; one of 17 characters or
// with a blank gives "player".
QString DefaultName() {
  const QString login = qEnvironmentVariable("USER");
  return !login.isEmpty() && login.size() <= 16 && SingleByteText(login) ? login : QStringLiteral("player");
}

}  // namespace

HallFields LoadHallFields(const QString& file) {
  HallFields f;
  QSettings ini(file, QSettings::IniFormat);
  f.name = ini.value(QStringLiteral("name"), DefaultName()).toString();
  f.thisMachine = ini.value(QStringLiteral("thisMachine"), f.thisMachine).toBool();
  f.host = ini.value(QStringLiteral("host"), f.host).toString();
  // The default stands in only for a missing key. Text that is no number reads as 0, which
  // CheckHallFields refuses as a port.
  f.port = ini.value(QStringLiteral("port"), f.port).toInt();
  f.hands = ini.value(QStringLiteral("hands"), f.hands).toInt();
  f.turnSeconds = ini.value(QStringLiteral("turnSeconds"), f.turnSeconds).toInt();
  f.proxy = ini.value(QStringLiteral("proxy"), f.proxy).toBool();
  f.proxyHost = ini.value(QStringLiteral("proxyHost"), f.proxyHost).toString();
  f.proxyPort = ini.value(QStringLiteral("proxyPort"), f.proxyPort).toInt();
  f.proxyUser = ini.value(QStringLiteral("proxyUser"), f.proxyUser).toString();
  f.watchUser = ini.value(QStringLiteral("watchUser"), f.watchUser).toInt();
  return f;
}

bool SaveHallFields(const HallFields& f, const QString& file) {
  QSettings ini(file, QSettings::IniFormat);
  ini.setValue(QStringLiteral("name"), f.name);
  ini.setValue(QStringLiteral("thisMachine"), f.thisMachine);
  ini.setValue(QStringLiteral("host"), f.host);
  ini.setValue(QStringLiteral("port"), f.port);
  ini.setValue(QStringLiteral("hands"), f.hands);
  ini.setValue(QStringLiteral("turnSeconds"), f.turnSeconds);
  ini.setValue(QStringLiteral("proxy"), f.proxy);
  ini.setValue(QStringLiteral("proxyHost"), f.proxyHost);
  ini.setValue(QStringLiteral("proxyPort"), f.proxyPort);
  ini.setValue(QStringLiteral("proxyUser"), f.proxyUser);
  ini.setValue(QStringLiteral("watchUser"), f.watchUser);
  // Writes the file now, so that status() below tells whether the write worked; otherwise it would
  // happen in the destructor, after the result is returned.
  ini.sync();
  return ini.status() == QSettings::NoError;
}

std::optional<QString> CheckHallFields(const HallFields& f, bool watch) {
  if (f.name.isEmpty()) return QStringLiteral("Fill in your name.");
  if (f.name.size() > 16 || !SingleByteText(f.name))
    return QStringLiteral("A name is at most 16 letters, digits or signs, without blanks or \"$\".");
  // Host and port are checked only when they are used: a table on this machine passes with an
  // empty host.
  if (!f.thisMachine) {
    if (f.host.trimmed().isEmpty() || f.host.contains(QLatin1Char('$')))
      return QStringLiteral("Fill in the server's address.");
    if (f.port < 1 || f.port > 65535) return QStringLiteral("The server's port is 1 to 65535.");
  }
  if (f.proxy) {
    if (f.proxyHost.trimmed().isEmpty() || f.proxyHost.contains(QLatin1Char('$')))
      return QStringLiteral("Fill in the proxy's address.");
    if (f.proxyPort < 1 || f.proxyPort > 65535) return QStringLiteral("The proxy's port is 1 to 65535.");
    // The limit counts UTF-8 bytes, not characters: 128 letters of two bytes each make 256 and are
    // refused. Empty credentials pass.
    for (const QString* credential : {&f.proxyUser, &f.proxyPassword}) {
      if (credential->contains(QLatin1Char('$')) || credential->toUtf8().size() > 255)
        return QStringLiteral("A proxy user name or password is at most 255 bytes, without \"$\".");
    }
  }
  if (watch && (f.watchUser < 1 || f.watchUser > 2147483647))
    return QStringLiteral("Fill in the user number of the player to watch.");
  return std::nullopt;
}

QString BuildLaunchString(const HallFields& f, const QString& key, const QString& host, int port,
                          const QString& hallTitle, bool watch) {
  const QString location = f.thisMachine ? QStringLiteral("Local table") : host;
  QStringList fields{f.name, key, host, QString::number(port), location};
  if (watch) return fields.join(QLatin1Char('$')) + QLatin1Char('$') + QString::number(f.watchUser);
  if (f.proxy) {
    fields << QStringLiteral("5") << f.proxyHost.trimmed() << QString::number(f.proxyPort) << f.proxyUser
           << f.proxyPassword;
  } else {
    // The four empty strings hold the places of the proxy's fields, so the "1" that follows is the
    // eleventh field with or without a proxy.
    fields << QStringLiteral("0") << QString() << QString() << QString() << QString();
  }
  fields << QStringLiteral("1") << hallTitle << QStringLiteral("Qimbo - %1").arg(location)
         << QStringLiteral("0") << QStringLiteral("0");
  return fields.join(QLatin1Char('$')) + QLatin1Char('$');
}

}  // namespace qimbo::hall
