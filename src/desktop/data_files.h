#pragma once

#include <string>

#include "platform/files.h"

namespace qimbo::desktop {

// The data folder on the local disk. A file is put in place with rename(2) after fsync(2), and the folder
// itself is synced after the rename, so a record written survives a crash of the program or the machine.
class LocalDataFiles : public platform::DataFiles {
 public:
  explicit LocalDataFiles(std::string folder);

  std::optional<std::string> Read(std::string_view name) override;
  std::unique_ptr<platform::FileWriter> Create(std::string_view name) override;
  bool Rename(std::string_view from, std::string_view to) override;
  bool Remove(std::string_view name) override;
  std::vector<std::string> List(std::string_view folder) override;
  bool MakeFolder(std::string_view folder) override;

 private:
  std::string Path(std::string_view name) const;

  std::string folder_;
};

}  // namespace qimbo::desktop
