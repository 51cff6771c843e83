/*
 * Constructs the platform services and gathers references to them in one bundle.
 */
#include "desktop/desktop_services.h"

namespace qimbo::desktop {

// Members initialise in declaration order: events_ stands before the parts handed it, and
// services_ comes last.
DesktopServices::DesktopServices(const QString& runtimeDir, const QString& dataDir)
    : clock_(events_),
      socket_(events_),
      hall_(runtimeDir, events_),
      process_(runtimeDir),
      sound_(SoundModulePath()),
      files_(dataDir.toStdString()),
      webPanel1_(events_, WebViewModulePath()),
      webPanel2_(events_, WebViewModulePath()),
      services_{clock_, socket_, hall_,    messageBox_, process_,  screen_,
                sound_, files_,  windows_, webPanel1_,  webPanel2_} {}

}  // namespace qimbo::desktop
