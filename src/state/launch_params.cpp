/*
 * Splits the hall's launch string at each "$" and converts the pieces into typed settings. One
 * forward pass hands each terminated piece to the member for its position, through a clamping
 * number reader or the stricter port reader. Bad input raises no error: numbers fall back to 0 or
 * a range end, and fieldsRead tells how far the pass came.
 */
#include "state/launch_params.h"

#include <vector>

#include "text/gbk.h"

namespace qimbo::shell {

long long LeadingNumber(std::string_view text, long long lowest, long long highest) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long v = 0;
  bool saturated = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Stops accumulating while v * 10 + 9 still fits in 64 bits; later digits are skipped and the
    // result becomes the range end on the sign's side.
    if (v > 100000000000000000LL) {
      saturated = true;
      continue;
    }
    v = v * 10 + (text[i] - '0');
  }
  if (negative) v = -v;
  if (saturated) v = negative ? lowest : highest;
  return v < lowest ? lowest : v > highest ? highest : v;
}

namespace {

std::int16_t Short(std::string_view s) {
  return static_cast<std::int16_t>(LeadingNumber(s, -32768, 32767));
}
}  // namespace

int ParsePort(std::string_view s) {
  s = text::TrimBlanks(s);
  // Five digits keep v at 99999 or less, so the sum cannot overflow; "65536" passes here and
  // becomes 0 at the return.
  if (s.empty() || s.size() > 5) return 0;
  int v = 0;
  for (const char ch : s) {
    if (ch < '0' || ch > '9') return 0;
    v = v * 10 + (ch - '0');
  }
  return v <= 65535 ? v : 0;
}

LaunchParams ParseLaunchString(std::string_view launch) {
  LaunchParams p;
  const std::string_view s = text::TrimBlanks(launch);
  if (s.empty()) return p;
  p.WatchMode = s.back() != '$';

  std::size_t start = 0;
  for (int field = 1; field <= 15; ++field) {
    const std::size_t end = s.find('$', start);
    if (end == std::string_view::npos) break;  // a field without its "$" keeps its start value
    const std::string_view v = s.substr(start, end - start);
    switch (field) {
      case 1:
        p.PlayerName = v;
        break;
      case 2:
        p.LoginKey = v;
        break;
      case 3:
        p.ServerHost = v;
        break;
      case 4:
        p.ServerPort = ParsePort(v);
        p.serverPortText = v;
        break;
      case 5:
        p.LocationText = v;
        // The watched id follows the fifth "$" without a terminator of its own: in
        // "a$b$h$80$x$123" it is 123, and the next search ends the loop with fieldsRead 5.
        if (p.WatchMode) p.watchedUserId = LeadingNumber(s.substr(end + 1), -(1LL << 53), 1LL << 53);
        break;
      case 6:
        p.ProxyType = Short(v);
        break;
      case 7:
        p.ProxyHost = v;
        break;
      case 8:
        p.ProxyPort = ParsePort(v);
        p.proxyPortText = v;
        break;
      case 9:
        p.ProxyUser = v;
        break;
      case 10:
        p.ProxyPassword = v;
        break;
      case 11:
        p.HallMode = static_cast<std::int32_t>(LeadingNumber(v, INT32_MIN, INT32_MAX));
        break;
      case 12:
        p.HallWindowTitle = v;
        break;
      case 13:
        p.WindowCaption = v;
        break;
      case 14:
        p.ItemsEnabled = Short(v);
        break;
      case 15:
        p.ItemGameId = Short(v);
        break;
      default:
        break;
    }
    p.fieldsRead = field;
    start = end + 1;
  }
  return p;
}

}  // namespace qimbo::shell
