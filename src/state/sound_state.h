#pragma once

#include <array>
#include <string>

namespace qimbo::sound {

// The six shared table sounds, by slot.
enum SoundSlot { kStartMusic = 0, kDiscard = 1, kDraw = 2, kShuffle = 3, kDice = 4, kWarning = 5 };

// The rows of the sound settings window: the background music, a spare switch, all sound, the voice language.
enum SettingsRow { kBackgroundRow = 0, kSpareRow = 1, kAllSoundRow = 2, kLanguageRow = 3 };

struct SoundState {
  bool SoundOn = true;
  bool backgroundOn = true;
  bool secondSetting = true;
  bool outputOpen = false;  // the wave output opened at start-up; without it sound stays off for good
  // The folder whose "../common/music/" and "../common/zorb/" hold the sounds the client ships with (the
  // program's own folder); a file of the same name in the game folder's sound folders replaces one of them.
  // Empty: the client has no sounds of its own.
  std::string builtFolder;
  std::array<std::string, 6> shared;  // full paths of the shared sounds
  std::string voiceFolder;            // ends in "/"
  std::string builtVoiceFolder;       // ends in "/"; empty without sounds of the client's own
  // Settings window: the rows switched since it was opened (a second click on a switch unmarks its row).
  std::array<bool, 4> rowChanged{};
};

}  // namespace qimbo::sound
