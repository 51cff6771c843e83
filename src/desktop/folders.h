#pragma once

#include <QString>
#include <optional>

namespace qimbo::desktop {

// The folder of the client's own modules (the web view, the sample item component): <prefix>/lib/qimbo when
// the program runs from <prefix>/bin of an installed tree that has it, else the program's own folder, as in
// the build folder.
QString ModuleFolder();

// The folder whose "../common/music/" and "../common/zorb/" hold the sounds the client ships with: in an
// installed tree <prefix>/share/qimbo/common itself (its "../common" is itself), else the program's own
// folder, beside which the build makes them.
QString BuiltSoundsFolder();

// The game folder (read only): $QIMBO_HOME, else the module folder.
QString GameFolder();

// The data folder (written): $QIMBO_DATA_DIR, else $XDG_DATA_HOME/qimbo, else ~/.local/share/qimbo. Created.
QString DataFolder();

// The runtime folder: $QIMBO_RUNTIME_DIR, else $XDG_RUNTIME_DIR/qimbo, else /tmp/qimbo-<uid>; created with
// mode 0700. A folder owned by another user or writable by group or others is refused: no value, and `error`
// says why.
std::optional<QString> RuntimeFolder(QString* error = nullptr);

}  // namespace qimbo::desktop
