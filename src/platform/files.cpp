/*
 * Reads files through POSIX calls and replaces them through the DataFiles interface. A read stays
 * with one descriptor: OpenRegular opens and checks it, and ReadRegularFile reads and closes that
 * same one, so a path that changes in between does not change what is read. ReplaceFile builds the
 * new content beside the old and renames last.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qimbo::platform {

namespace {

// Opened for reading without waiting: O_NONBLOCK makes the open of a FIFO return at once (a regular file
// reads as usual with it), and the descriptor is checked before a byte is read.
int OpenRegular(const std::string& path, struct stat& st, bool* missing) {
  if (missing != nullptr) *missing = false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // A refused permission, say, leaves the flag false: something may well be there.
    if (missing != nullptr) *missing = errno == ENOENT;
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t largest, bool* missing) {
  struct stat st {};
  const int fd = OpenRegular(path, st, missing);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> bytes;
  if (static_cast<unsigned long long>(st.st_size) <= largest) {
    bytes.emplace();
    char buf[16384];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      // Counted again because the file may have grown since fstat: with a limit of 100, 90 bytes
      // and then 11 more give none, not a cut text.
      if (n < 0 || bytes->size() + static_cast<std::size_t>(n) > largest) {
        bytes.reset();
        break;
      }
      if (n == 0) break;
      bytes->append(buf, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  return bytes;
}

bool ReplaceFile(DataFiles& files, std::string_view name, std::string_view bytes) {
  const std::string fresh = std::string(name) + ".new";
  std::unique_ptr<FileWriter> out = files.Create(fresh);
  if (!out) return false;
  const bool written = out->Write(bytes) && out->Sync();
  // Close runs even after a failed write, and its own failure also keeps the old file.
  const bool closed = out->Close();
  if (!written || !closed || !files.Rename(fresh, name)) {
    files.Remove(fresh);
    return false;
  }
  return true;
}

}  // namespace qimbo::platform
