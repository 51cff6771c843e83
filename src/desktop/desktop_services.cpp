#include "desktop/desktop_services.h"

namespace qimbo::desktop {

DesktopServices::DesktopServices(const QString& runtimeDir, const QString& dataDir)
    : clock_(events_),
      socket_(events_),
      hall_(runtimeDir, events_),
      process_(runtimeDir),
      files_(dataDir.toStdString()),
      services_{clock_, socket_, hall_, messageBox_, process_, screen_, sound_, files_} {}

}  // namespace qimbo::desktop
