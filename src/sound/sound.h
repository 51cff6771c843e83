#pragma once

#include <string>

#include "state/sound_state.h"

namespace qimbo {
struct Client;
}

namespace qimbo::sound {

// Paths of the shared sounds and voices under the game folder ("<game>/../common/music/..."). Each shared
// sound is the game folder's own file when it has one, else the client's built one (`builtFolder`).
void BuildSoundPaths(SoundState& s, const std::string& gameFolder);

// The file to play of two candidates: the game folder's own when it is there, else the client's built one
// when that is there, else the game folder's (which then plays nothing).
std::string ChooseSoundFile(const std::string& gameFile, const std::string& builtFile);

// Start-up: the stored sound settings are read, the output is opened (sound goes off for good if it cannot),
// then the start music loops at full volume while sound and background music are on.
void StartSound(Client& c);

// The effects channel; callers check SoundOn themselves.
void PlayEffect(Client& c, const std::string& file, bool loop);
void StopEffect(Client& c);
// 0-3000, 3000 being full volume; other values change nothing.
void SetEffectVolume(Client& c, int v);

// A shared table sound once at full volume, when sound is on.
void PlayTableSound(Client& c, SoundSlot slot);

// The start music, looped at full volume on the effects channel.
void PlayBackgroundMusic(Client& c);

}  // namespace qimbo::sound
