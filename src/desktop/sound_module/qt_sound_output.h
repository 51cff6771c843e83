#pragma once

#include <array>
#include <memory>

#include "platform/sound_output.h"

class QSoundEffect;

namespace qimbo::desktop {

// Linear gain of a volume in hundredths of a decibel: 0 is full (1.0), -2000 is a tenth; never above full.
double GainFromHundredthsDb(int hundredthsDb);

// Wave output on Qt Multimedia: one effects channel and one voice channel for each table position. Without an
// audio device it cannot be opened and the game plays silently; a missing sound file plays nothing. It lives
// in the sound module (libqimbo_sound.so), which the program loads once its window is up, so Qt Multimedia
// and the sound libraries under it stay out of the start.
class QtSoundOutput : public platform::SoundOutput {
 public:
  QtSoundOutput();
  ~QtSoundOutput() override;

  bool Open() override;
  void PlayEffect(const std::string& file, bool loop) override;
  void StopEffect() override;
  void SetEffectVolume(int hundredthsDb) override;
  void PlayVoice(const std::string& file, int position, int hundredthsDb) override;
  void StopAll() override;

 private:
  std::unique_ptr<QSoundEffect> effect_;
  std::array<std::unique_ptr<QSoundEffect>, 4> voices_;
  double effectGain_ = 1.0;
};

}  // namespace qimbo::desktop
