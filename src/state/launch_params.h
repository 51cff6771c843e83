#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qimbo::shell {

// What the hall puts in the launch string: up to 15 "$"-terminated fields. A string that does not end in "$"
// starts a watching client.
struct LaunchParams {
  std::string PlayerName;
  std::string LoginKey;
  std::string ServerHost;
  int ServerPort = 0;  // 1-65535 (a port above 32767 is a valid port), 0 when the field is no such port
  std::string LocationText;
  std::int16_t ProxyType = 0;
  std::string ProxyHost;
  int ProxyPort = 0;  // as ServerPort
  std::string ProxyUser;
  std::string ProxyPassword;
  std::int32_t HallMode = 0;
  std::string HallWindowTitle;
  std::string WindowCaption;
  std::int16_t ItemsEnabled = 0;
  std::int16_t ItemGameId = 0;

  bool WatchMode = false;
  long long watchedUserId = 0;  // watch mode: the player whose seat the watcher looks from
  int fieldsRead = 0;
  std::string serverPortText, proxyPortText;  // the fields as written, to name a port that is no port
};

// A port field: a whole number 1-65535 and nothing else (blanks aside); 0 for anything else, which no
// connection may use.
int ParsePort(std::string_view text);

// Reads the launch string (already trimmed or not). An empty string gives fieldsRead 0 and no watch mode.
LaunchParams ParseLaunchString(std::string_view launch);

// The leading number of a text, as the hall writes numbers: optional blanks and sign, then digits; anything
// else ends it, no digits give 0. Values beyond the range are clamped.
long long LeadingNumber(std::string_view text, long long lowest, long long highest);

}  // namespace qimbo::shell
