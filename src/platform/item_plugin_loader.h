#pragma once

#include <memory>
#include <string>

#include "platform/item_plugin.h"
#include "platform/process.h"

namespace qimbo::platform {

// Where the item component's library must be: <game folder>/plugin/tools/libPropDll.so, with the game folder
// given as an absolute path. Empty (and `why` filled in) when there is no library there, the folder is given
// relative, or the file's real place, links followed, lies outside the game folder.
std::string ItemLibraryPath(const std::string& gameFolder, std::string* why);

// Loads the game folder's item component. Before the library enters the client it is loaded once in a child
// process and asked for its table of operations: a library that crashes or hangs there, or hands over no
// whole table, is never loaded into the client. The operations themselves (the start with the player's login
// key first) run only in the client. Every reason to play without items is said once on standard error.
class DlItemPluginLoader : public ItemPluginLoader {
 public:
  DlItemPluginLoader(std::string gameFolder, Process& process);
  ~DlItemPluginLoader() override;

  ItemPlugin* Create(const ItemInit& init) override;
  void Release() override;

  // How long the trial in the child may take.
  int probeTimeoutMs = 10000;

 private:
  void Refuse(const std::string& why);

  std::string gameFolder_;
  Process& process_;
  void* library_ = nullptr;  // kept open to the end: a component may leave threads or handlers behind
  std::unique_ptr<ItemPlugin> plugin_;
  bool refused_ = false;
};

}  // namespace qimbo::platform
