#pragma once

#include <string>

#include "sound/sound_state.h"

namespace qimbo {
struct Client;
}

namespace qimbo::sound {

// Paths of the shared sounds and voices under the game folder ("<game>/../common/music/...").
void BuildSoundPaths(SoundState& s, const std::string& gameFolder);

// Start-up: open the output (sound goes off for good if it cannot), then loop the start music at full volume.
void StartSound(Client& c);

// The effects channel; callers check SoundOn themselves.
void PlayEffect(Client& c, const std::string& file, bool loop);
void StopEffect(Client& c);
// 0-3000, 3000 being full volume; other values change nothing.
void SetEffectVolume(Client& c, int v);

// A shared table sound once at full volume, when sound is on.
void PlayTableSound(Client& c, SoundSlot slot);

}  // namespace qimbo::sound
