/*
 * Derives the hall's socket path from its title and turns window messages into 12-byte records and
 * back. Shifts place each byte, so the host's own byte order does not matter.
 */
#include "desktop/hall_protocol.h"

#include <QCryptographicHash>
#include <QDir>

namespace qimbo::desktop {

QString HallSocketPath(const QString& runtimeDir, const QString& title) {
  const QByteArray digest = QCryptographicHash::hash(title.toUtf8(), QCryptographicHash::Sha256);
  return QDir(runtimeDir)
      .filePath(QStringLiteral("hall-%1.sock").arg(QString::fromLatin1(digest.left(8).toHex())));
}

QByteArray EncodeHallRecord(const HallRecord& r) {
  QByteArray out(kHallRecordSize, '\0');
  const std::uint32_t fields[3] = {r.message, r.wParam, r.lParam};
  for (int f = 0; f < 3; ++f) {
    for (int b = 0; b < 4; ++b) out[f * 4 + b] = static_cast<char>((fields[f] >> (8 * b)) & 0xFF);
  }
  return out;
}

std::optional<HallRecord> TakeHallRecord(QByteArray& buffer) {
  if (buffer.size() < kHallRecordSize) return std::nullopt;
  std::uint32_t fields[3] = {};
  for (int f = 0; f < 3; ++f) {
    for (int b = 0; b < 4; ++b) {
      // Without the step through unsigned char, a byte such as 0x80 could be sign-extended over
      // the higher bits. Bytes 01 04 00 00 give 0x0401.
      fields[f] |= static_cast<std::uint32_t>(static_cast<unsigned char>(buffer[f * 4 + b])) << (8 * b);
    }
  }
  buffer.remove(0, kHallRecordSize);
  return HallRecord{fields[0], fields[1], fields[2]};
}

}  // namespace qimbo::desktop
