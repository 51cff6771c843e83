// The sound module's entry point: the program looks it up by name once the module is loaded.
#include <QtGlobal>

#include "desktop/sound_module/qt_sound_output.h"

extern "C" Q_DECL_EXPORT qimbo::platform::SoundOutput* qimbo_make_sound_output() {
  return new qimbo::desktop::QtSoundOutput();
}
