#pragma once

#include <QString>
#include <optional>

namespace qimbo::desktop {

// The game folder (read only): $QIMBO_HOME, else the folder of the running executable.
QString GameFolder();

// The data folder (written): $QIMBO_DATA_DIR, else $XDG_DATA_HOME/qimbo, else ~/.local/share/qimbo. Created.
QString DataFolder();

// The runtime folder: $QIMBO_RUNTIME_DIR, else $XDG_RUNTIME_DIR/qimbo, else /tmp/qimbo-<uid>; created with
// mode 0700. A folder owned by another user or writable by group or others is refused: no value, and `error`
// says why.
std::optional<QString> RuntimeFolder(QString* error = nullptr);

}  // namespace qimbo::desktop
