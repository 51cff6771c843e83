#pragma once

#include <QString>

#include "desktop/core_events.h"
#include "desktop/data_files.h"
#include "desktop/desktop_process.h"
#include "desktop/hall_link_client.h"
#include "desktop/message_box.h"
#include "desktop/module_sound_output.h"
#include "desktop/qt_clock.h"
#include "desktop/qt_screen.h"
#include "desktop/qt_socket.h"
#include "desktop/web_panel.h"
#include "desktop/window_system.h"
#include "platform/services.h"

namespace qimbo::desktop {

// The platform services of the table client on Qt, all in one place, with the report of finished core events
// that the window draws on.
class DesktopServices {
 public:
  // `runtimeDir`: the private runtime folder (lock and hall link); empty when none could be had. `dataDir`:
  // the data folder, where the game record is kept.
  DesktopServices(const QString& runtimeDir, const QString& dataDir);
  DesktopServices(const DesktopServices&) = delete;
  DesktopServices& operator=(const DesktopServices&) = delete;

  platform::Services& Services() { return services_; }
  CoreEvents& Events() { return events_; }
  DesktopMessageBox& MessageBox() { return messageBox_; }
  DesktopWindowSystem& Windows() { return windows_; }
  QtWebPanel& WebPanel1() { return webPanel1_; }
  QtWebPanel& WebPanel2() { return webPanel2_; }
  ModuleSoundOutput& Sound() { return sound_; }

 private:
  CoreEvents events_;
  QtClock clock_;
  QtSocket socket_;
  HallLinkClient hall_;
  DesktopMessageBox messageBox_;
  DesktopProcess process_;
  QtScreen screen_;
  ModuleSoundOutput sound_;
  LocalDataFiles files_;
  DesktopWindowSystem windows_;
  QtWebPanel webPanel1_;
  QtWebPanel webPanel2_;
  platform::Services services_;
};

}  // namespace qimbo::desktop
