/*
 * Works out where the shared table sounds and the voices lie and plays the shared ones on the
 * platform's effects channel. StartSound comes first: it fills the paths that PlayTableSound and
 * PlayBackgroundMusic later look up by slot, and opens the output. Music and table sounds use the
 * same channel, so StopEffect does not distinguish between them.
 */
#include "sound/sound.h"

#include <filesystem>
#include <system_error>
#include "platform/files.h"
#include "state/client.h"

#include "sound/sound_settings.h"

namespace qimbo::sound {

namespace {

bool IsFile(const std::string& path) {
  return platform::IsRegularFile(path);
}

}  // namespace

std::string ChooseSoundFile(const std::string& gameFile, const std::string& builtFile) {
  if (IsFile(gameFile) || !IsFile(builtFile)) return gameFile;
  return builtFile;
}

void BuildSoundPaths(SoundState& s, const std::string& gameFolder) {
  // In SoundSlot order, since the slot indexes the result: kDice is 4 and gets zhise.wav.
  static constexpr const char* kFiles[] = {"majiang.wav", "dapai.wav", "qupai.wav",
                                           "xipai.wav",   "zhise.wav", "tishi.wav"};
  const std::string music = gameFolder + "/../common/music/";
  // Stays empty without a built folder; appending the suffix anyway would give a path starting at
  // the disk's root.
  const std::string builtMusic = s.builtFolder.empty() ? std::string() : s.builtFolder + "/../common/music/";
  for (std::size_t i = 0; i < s.shared.size(); ++i) {
    s.shared[i] =
        ChooseSoundFile(music + kFiles[i], builtMusic.empty() ? builtMusic : builtMusic + kFiles[i]);
  }
  s.voiceFolder = gameFolder + "/../common/zorb/";
  s.builtVoiceFolder = s.builtFolder.empty() ? std::string() : s.builtFolder + "/../common/zorb/";
}

void StartSound(Client& c) {
  BuildSoundPaths(c.sound, c.gameFolder);
  c.sound.outputOpen = c.platform.sound.Open();
  // Cleared before the settings window is made, because its switches are drawn from these flags.
  if (!c.sound.outputOpen) c.sound.SoundOn = false;
  // Made now, hidden, so that its switches show from the start what the player will find there.
  CreateSoundSettings(c);
  if (!c.sound.SoundOn) return;
  StopEffect(c);
  if (c.sound.backgroundOn) PlayBackgroundMusic(c);
}

void PlayEffect(Client& c, const std::string& file, bool loop) {
  c.platform.sound.PlayEffect(file, loop);
}

void StopEffect(Client& c) {
  c.platform.sound.StopEffect();
}

void SetEffectVolume(Client& c, int v) {
  if (v < 0 || v > 3000) return;
  // Shifts the range to end at zero: 3000 becomes 0, 1000 becomes -2000.
  c.platform.sound.SetEffectVolume(v - 3000);
}

void PlayTableSound(Client& c, SoundSlot slot) {
  if (!c.sound.SoundOn) return;
  PlayEffect(c, c.sound.shared[slot], false);
  SetEffectVolume(c, 3000);
}

void PlayBackgroundMusic(Client& c) {
  PlayEffect(c, c.sound.shared[kStartMusic], true);
  SetEffectVolume(c, 3000);
}

}  // namespace qimbo::sound
