/*
 * Builds an all-or-nothing file replacement out of the single steps that DataFiles and FileWriter
 * offer.
 */
#include "platform/files.h"

namespace qimbo::platform {

bool ReplaceFile(DataFiles& files, std::string_view name, std::string_view bytes) {
  const std::string fresh = std::string(name) + ".new";
  std::unique_ptr<FileWriter> out = files.Create(fresh);
  if (!out) return false;
  const bool written = out->Write(bytes) && out->Sync();
  // Runs even after a failed write, so the file is closed before Remove.
  const bool closed = out->Close();
  if (!written || !closed || !files.Rename(fresh, name)) {
    files.Remove(fresh);
    return false;
  }
  return true;
}

}  // namespace qimbo::platform
