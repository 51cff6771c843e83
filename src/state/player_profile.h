#pragma once

#include <cstdint>
#include <string>

namespace qimbo::model {

// What the table knows of the player at one table position, from the server's profile frame (command 20), and
// the voice the client picked for the player at seating.
struct PlayerProfile {
  std::string nickname;
  std::string avatarCode;  // "m3", "w12", ...; an empty code in the frame becomes "m1"
  std::uint8_t sex = 0;    // 1 male, 0 female
  std::string location;
  double points = 0;
  double credit = 0;
  double coins = 0;
  double reserve1 = 0;
  std::string levelName;
  double reserve2 = 0, reserve3 = 0, reserve4 = 0;
  std::int32_t logins = 0;
  std::int32_t drops = 0;
  std::int32_t wins = 0;
  std::int32_t losses = 0;
  std::string accountName;
  std::string title;
  std::string voiceSet;        // "27" once seated
  std::string voiceTone;       // "10", "20", "30" or "40" once seated
  std::uint8_t voiceKind = 0;  // 3 for a male profile, 2 otherwise
  double userId = 0;
};

}  // namespace qimbo::model
