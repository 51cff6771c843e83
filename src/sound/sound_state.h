#pragma once

#include <array>
#include <string>

namespace qimbo::sound {

// The six shared table sounds, by slot.
enum SoundSlot { kStartMusic = 0, kDiscard = 1, kDraw = 2, kShuffle = 3, kDice = 4, kWarning = 5 };

struct SoundState {
  bool SoundOn = true;
  bool backgroundOn = true;
  bool secondSetting = true;
  std::array<std::string, 6> shared;  // full paths of the shared sounds
  std::string voiceFolder;            // ends in "/"
};

}  // namespace qimbo::sound
