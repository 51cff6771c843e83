#pragma once

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/sound_output.h"

class QWidget;

namespace qimbo::desktop {

// The sound module's one entry point, looked up by the name kMakeSoundOutput: a new wave output on Qt
// Multimedia, not yet opened.
using MakeSoundOutputFunction = platform::SoundOutput* (*)();
inline constexpr const char* kMakeSoundOutput = "qimbo_make_sound_output";

// Where the program finds the sound module: QIMBO_SOUND_MODULE when set, else libqimbo_sound.so among its
// modules.
QString SoundModulePath();

// The table's wave output, played by the sound module (libqimbo_sound.so). Qt Multimedia and the decoders and
// sound-server libraries under it take a good share of a start, so the program loads the module only once its
// first window is up (Load). Until then the table is told the output is there: what it asks to hear is kept,
// one latest wish per channel (each channel plays one sound at a time, the next replacing it), and played the
// moment the module has come. A module that cannot be loaded, or an output it cannot open, leaves the table
// with sound off (`lost` hears it once); a module missing says so on standard error, a machine without a
// sound device says nothing.
class ModuleSoundOutput : public platform::SoundOutput {
 public:
  ModuleSoundOutput(QString modulePath, MakeSoundOutputFunction make = nullptr);
  ~ModuleSoundOutput() override;

  // Heard once, at Load, when the output turned out not to be there after all.
  void SetLost(std::function<void()> lost) { lost_ = std::move(lost); }
  // Loads the module (once; later calls do nothing) and plays what was asked for before it.
  void Load();
  // Loads the module right after `window` first shows on the screen (at once when it is not shown): a
  // zero-time single shot from its first exposure, which comes after the window's first paint.
  void LoadOnceShown(QWidget& window);

  bool Open() override;
  void PlayEffect(const std::string& file, bool loop) override;
  void StopEffect() override;
  void SetEffectVolume(int hundredthsDb) override;
  void PlayVoice(const std::string& file, int position, int hundredthsDb) override;
  void StopAll() override;

 private:
  enum class Stage { Waiting, Playing, Silent };
  struct Wish {
    std::string file;  // empty: stopped
    bool loop = false;
    int hundredthsDb = 0;
  };

  void GoSilent();

  QString modulePath_;
  MakeSoundOutputFunction make_;
  std::function<void()> lost_;
  Stage stage_ = Stage::Waiting;
  std::unique_ptr<platform::SoundOutput> output_;
  bool openAsked_ = false;
  // What the table asked for while the module was not there yet.
  std::optional<Wish> effect_;
  std::optional<int> effectVolume_;
  std::array<std::optional<Wish>, 4> voices_;
};

}  // namespace qimbo::desktop
