#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace qimbo::desktop {

// The hall's window stands on Linux as a Unix stream socket in the runtime folder, named after its title:
// "<runtime>/hall-<16 lowercase hex digits of the first 8 bytes of SHA-256(title as UTF-8)>.sock".
QString HallSocketPath(const QString& runtimeDir, const QString& title);

// One window message on the link: message number, wParam, lParam, each 32-bit little-endian (12 bytes).
struct HallRecord {
  std::uint32_t message = 0, wParam = 0, lParam = 0;
};
inline constexpr int kHallRecordSize = 12;

QByteArray EncodeHallRecord(const HallRecord& r);
// Takes whole records off the front of `buffer`; a partial record stays for the next read.
std::optional<HallRecord> TakeHallRecord(QByteArray& buffer);

}  // namespace qimbo::desktop
