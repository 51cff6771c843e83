#include "sound/sound.h"

#include "shell/client.h"

namespace qimbo::sound {

void BuildSoundPaths(SoundState& s, const std::string& gameFolder) {
  static constexpr const char* kFiles[] = {"majiang.wav", "dapai.wav", "qupai.wav",
                                           "xipai.wav",   "zhise.wav", "tishi.wav"};
  const std::string music = gameFolder + "/../common/music/";
  for (std::size_t i = 0; i < s.shared.size(); ++i) s.shared[i] = music + kFiles[i];
  s.voiceFolder = gameFolder + "/../common/zorb/";
}

void StartSound(Client& c) {
  BuildSoundPaths(c.sound, c.gameFolder);
  if (!c.platform.sound.Open()) c.sound.SoundOn = false;
  if (!c.sound.SoundOn) return;
  StopEffect(c);
  PlayEffect(c, c.sound.shared[kStartMusic], true);
  SetEffectVolume(c, 3000);
}

void PlayEffect(Client& c, const std::string& file, bool loop) {
  c.platform.sound.PlayEffect(file, loop);
}

void StopEffect(Client& c) {
  c.platform.sound.StopEffect();
}

void SetEffectVolume(Client& c, int v) {
  if (v < 0 || v > 3000) return;
  c.platform.sound.SetEffectVolume(v - 3000);
}

void PlayTableSound(Client& c, SoundSlot slot) {
  if (!c.sound.SoundOn) return;
  PlayEffect(c, c.sound.shared[slot], false);
  SetEffectVolume(c, 3000);
}

}  // namespace qimbo::sound
