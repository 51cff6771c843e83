#pragma once

#include <string>

namespace qimbo::platform {

// Wave output: one effects channel and one voice channel per table position. Volumes are in hundredths of a
// decibel (0 = full, negative = quieter). Missing files play nothing.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  // False when no output can be opened; the game then runs without sound.
  virtual bool Open() = 0;
  virtual void PlayEffect(const std::string& file, bool loop) = 0;
  virtual void StopEffect() = 0;
  virtual void SetEffectVolume(int hundredthsDb) = 0;
  virtual void PlayVoice(const std::string& file, int position, int hundredthsDb) = 0;
  virtual void StopAll() = 0;
};

}  // namespace qimbo::platform
