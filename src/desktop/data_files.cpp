/*
 * Turns names relative to one data folder into POSIX file calls and reports failure through return
 * values. To replace a file whole, a caller creates it under another name, writes, syncs and
 * closes the returned writer, then renames it over the old one. The writer owns its descriptor and
 * shares no state with the folder object.
 */
#include "desktop/data_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace qimbo::desktop {

namespace {

// A record file is a few kilobytes per hand; anything far larger is not one of ours and is not read whole.
constexpr std::size_t kLargestFile = 64UL * 1024 * 1024;

class LocalWriter : public platform::FileWriter {
 public:
  explicit LocalWriter(int fd) : fd_(fd) {}
  ~LocalWriter() override { Close(); }

  bool Write(std::string_view bytes) override {
    // One call may take only part: if 4 of 10 bytes go out, the next turn offers the other 6. On
    // false, some bytes may already be written.
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  bool Sync() override { return fd_ >= 0 && ::fsync(fd_) == 0; }
  bool Close() override {
    if (fd_ < 0) return true;
    const int rc = ::close(fd_);
    // Cleared even when close fails, so the destructor cannot close a number since reused for
    // another file.
    fd_ = -1;
    return rc == 0;
  }

 private:
  int fd_;
};

}  // namespace

LocalDataFiles::LocalDataFiles(std::string folder) : folder_(std::move(folder)) {}

std::string LocalDataFiles::Path(std::string_view name) const {
  return folder_ + "/" + std::string(name);
}

std::optional<std::string> LocalDataFiles::Read(std::string_view name) {
  return platform::ReadRegularFile(Path(name), kLargestFile);
}

std::unique_ptr<platform::FileWriter> LocalDataFiles::Create(std::string_view name) {
  // An existing file is emptied here, before any new byte is written.
  const int fd = ::open(Path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  return std::make_unique<LocalWriter>(fd);
}

bool LocalDataFiles::Rename(std::string_view from, std::string_view to) {
  if (::rename(Path(from).c_str(), Path(to).c_str()) != 0) return false;
  // The rename itself lives in the folder: sync it too, or a crash may bring back the old name.
  const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool LocalDataFiles::Remove(std::string_view name) {
  // A file already gone counts as removed.
  return ::unlink(Path(name).c_str()) == 0 || errno == ENOENT;
}

std::vector<std::string> LocalDataFiles::List(std::string_view folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(Path(folder).c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

bool LocalDataFiles::MakeFolder(std::string_view folder) {
  ::mkdir(folder_.c_str(), 0700);
  const std::string path = Path(folder);
  if (::mkdir(path.c_str(), 0700) == 0) return true;
  struct stat st {};
  // An existing folder is success, a plain file of that name is not; errno is tested before stat
  // can change it.
  return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace qimbo::desktop
