#include "desktop/sound_module/qt_sound_output.h"

#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>

namespace qimbo::desktop {

double GainFromHundredthsDb(int hundredthsDb) {
  return std::clamp(std::pow(10.0, hundredthsDb / 2000.0), 0.0, 1.0);
}

namespace {

// Starts a wave file on a channel, replacing whatever it played; a file that is not there leaves it silent.
void Play(QSoundEffect& channel, const std::string& file, bool loop, double gain) {
  channel.stop();
  const QString path = QString::fromStdString(file);
  if (!QFileInfo(path).isFile()) return;
  const QUrl source = QUrl::fromLocalFile(path);
  if (channel.source() != source) channel.setSource(source);
  channel.setLoopCount(loop ? QSoundEffect::Infinite : 1);
  channel.setVolume(static_cast<float>(gain));
  channel.play();
}

// Qt's sound back end reports a sound server it cannot reach on standard error. A table without sound is
// an ordinary table: while the output is looked for, its warnings and notes are not passed on; a critical or
// fatal message still goes to the handler that was there before.
QtMessageHandler handlerBeforeLookingForSound = nullptr;

void KeepQuiet(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtCriticalMsg && type != QtFatalMsg) return;
  if (handlerBeforeLookingForSound != nullptr) {
    handlerBeforeLookingForSound(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
  }
}

}  // namespace

QtSoundOutput::QtSoundOutput() = default;
QtSoundOutput::~QtSoundOutput() = default;

bool QtSoundOutput::Open() {
  if (effect_) return true;
  handlerBeforeLookingForSound = qInstallMessageHandler(KeepQuiet);
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  qInstallMessageHandler(handlerBeforeLookingForSound);
  handlerBeforeLookingForSound = nullptr;
  if (device.isNull()) return false;
  effect_ = std::make_unique<QSoundEffect>(device);
  for (auto& voice : voices_) voice = std::make_unique<QSoundEffect>(device);
  return true;
}

void QtSoundOutput::PlayEffect(const std::string& file, bool loop) {
  if (effect_) Play(*effect_, file, loop, effectGain_);
}

void QtSoundOutput::StopEffect() {
  if (effect_) effect_->stop();
}

void QtSoundOutput::SetEffectVolume(int hundredthsDb) {
  effectGain_ = GainFromHundredthsDb(hundredthsDb);
  if (effect_) effect_->setVolume(static_cast<float>(effectGain_));
}

void QtSoundOutput::PlayVoice(const std::string& file, int position, int hundredthsDb) {
  if (position < 0 || position >= static_cast<int>(voices_.size())) return;
  auto& voice = voices_[static_cast<std::size_t>(position)];
  if (voice) Play(*voice, file, false, GainFromHundredthsDb(hundredthsDb));
}

void QtSoundOutput::StopAll() {
  if (effect_) effect_->stop();
  for (auto& voice : voices_) {
    if (voice) voice->stop();
  }
}

}  // namespace qimbo::desktop
