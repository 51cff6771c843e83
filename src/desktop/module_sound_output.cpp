#include "desktop/module_sound_output.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLibrary>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>

#include "desktop/folders.h"

namespace qimbo::desktop {

QString SoundModulePath() {
  const QString named = qEnvironmentVariable("QIMBO_SOUND_MODULE");
  if (!named.isEmpty()) return named;
  return QDir(ModuleFolder()).filePath(QStringLiteral("libqimbo_sound.so"));
}

namespace {

// Until a window of the program is first exposed, the X server has not even been sent its map: Qt sends its
// requests when it next waits, so loading earlier would keep the window off the screen while the module's
// libraries load and the sound server is reached. The first exposure is drawn at once; the load comes after.
class LoadAtFirstExposure : public QObject {
 public:
  LoadAtFirstExposure(QWidget& window, ModuleSoundOutput& sound) : QObject(&window), sound_(sound) {
    QCoreApplication::instance()->installEventFilter(this);
  }

  bool eventFilter(QObject* target, QEvent* event) override {
    if (event->type() != QEvent::Expose || !target->isWindowType() ||
        !static_cast<QWindow*>(target)->isExposed()) {
      return false;
    }
    QCoreApplication::instance()->removeEventFilter(this);
    QTimer::singleShot(0, parent(), [sound = &sound_] { sound->Load(); });
    deleteLater();
    return false;
  }

 private:
  ModuleSoundOutput& sound_;
};

}  // namespace

ModuleSoundOutput::ModuleSoundOutput(QString modulePath, MakeSoundOutputFunction make)
    : modulePath_(std::move(modulePath)), make_(make) {}

// The output goes before the module would (the module, once loaded, stays for the run).
ModuleSoundOutput::~ModuleSoundOutput() = default;

void ModuleSoundOutput::GoSilent() {
  stage_ = Stage::Silent;
  output_.reset();
  if (lost_) lost_();
}

void ModuleSoundOutput::Load() {
  if (stage_ != Stage::Waiting) return;
  MakeSoundOutputFunction make = make_;
  if (!make) {
    auto* library = new QLibrary(modulePath_);  // stays loaded for the run, as the output's code lives there
    make = reinterpret_cast<MakeSoundOutputFunction>(library->resolve(kMakeSoundOutput));
    if (!make) {
      std::fprintf(stderr,
                   "qimbo: the sound module could not be loaded (%s); the table plays without sound\n",
                   qPrintable(library->errorString()));
      delete library;
    }
  }
  if (make) output_.reset(make());
  if (!output_ || (openAsked_ && !output_->Open())) {
    effect_.reset();
    effectVolume_.reset();
    for (auto& voice : voices_) voice.reset();
    GoSilent();
    return;
  }
  stage_ = Stage::Playing;
  if (effectVolume_) output_->SetEffectVolume(*effectVolume_);
  if (effect_ && !effect_->file.empty()) output_->PlayEffect(effect_->file, effect_->loop);
  for (std::size_t i = 0; i < voices_.size(); ++i) {
    if (voices_[i] && !voices_[i]->file.empty())
      output_->PlayVoice(voices_[i]->file, static_cast<int>(i), voices_[i]->hundredthsDb);
  }
  effect_.reset();
  effectVolume_.reset();
  for (auto& voice : voices_) voice.reset();
}

void ModuleSoundOutput::LoadOnceShown(QWidget& window) {
  if (stage_ != Stage::Waiting) return;
  if (window.isVisible() && !(window.windowHandle() && window.windowHandle()->isExposed())) {
    new LoadAtFirstExposure(window, *this);
  } else {
    QTimer::singleShot(0, &window, [this] { Load(); });
  }
}

bool ModuleSoundOutput::Open() {
  switch (stage_) {
    case Stage::Playing:
      return output_->Open();
    case Stage::Silent:
      return false;
    case Stage::Waiting:
      break;
  }
  openAsked_ = true;
  return true;
}

void ModuleSoundOutput::PlayEffect(const std::string& file, bool loop) {
  if (stage_ == Stage::Playing) output_->PlayEffect(file, loop);
  if (stage_ == Stage::Waiting) effect_ = Wish{file, loop, 0};
}

void ModuleSoundOutput::StopEffect() {
  if (stage_ == Stage::Playing) output_->StopEffect();
  if (stage_ == Stage::Waiting) effect_ = Wish{};
}

void ModuleSoundOutput::SetEffectVolume(int hundredthsDb) {
  if (stage_ == Stage::Playing) output_->SetEffectVolume(hundredthsDb);
  if (stage_ == Stage::Waiting) effectVolume_ = hundredthsDb;
}

void ModuleSoundOutput::PlayVoice(const std::string& file, int position, int hundredthsDb) {
  if (stage_ == Stage::Playing) output_->PlayVoice(file, position, hundredthsDb);
  if (stage_ != Stage::Waiting || position < 0 || position >= static_cast<int>(voices_.size())) return;
  voices_[static_cast<std::size_t>(position)] = Wish{file, false, hundredthsDb};
}

void ModuleSoundOutput::StopAll() {
  if (stage_ == Stage::Playing) output_->StopAll();
  if (stage_ != Stage::Waiting) return;
  effect_ = Wish{};
  for (auto& voice : voices_) voice = Wish{};
}

}  // namespace qimbo::desktop
