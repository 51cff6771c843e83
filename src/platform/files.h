#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qimbo::platform {

// A new file being written. Nothing of it counts until the caller has synced it and put it in place.
class FileWriter {
 public:
  virtual ~FileWriter() = default;
  // Appends bytes; false when they could not all be written (a full disk, say).
  virtual bool Write(std::string_view bytes) = 0;
  // Flushes everything written so far to the disk itself, so that a crash after it loses none of it.
  virtual bool Sync() = 0;
  // Closes the file; false when the last of it could not be written.
  virtual bool Close() = 0;
};

// The client's data folder, where the game record lives. Files are named relative to the folder.
class DataFiles {
 public:
  virtual ~DataFiles() = default;
  // The whole file; none when it does not exist or cannot be read.
  virtual std::optional<std::string> Read(std::string_view name) = 0;
  // A new, empty file of that name (an old one of the same name is emptied); none when it cannot be made.
  virtual std::unique_ptr<FileWriter> Create(std::string_view name) = 0;
  // Puts `from` in the place of `to` in one step: a reader sees either the old `to` or the whole new one.
  virtual bool Rename(std::string_view from, std::string_view to) = 0;
  // Deletes the file; true when it is gone (also when there was none).
  virtual bool Remove(std::string_view name) = 0;
  // The names of the files in a folder of the data folder (without the folder); none when there is none.
  virtual std::vector<std::string> List(std::string_view folder) = 0;
  // Makes the folder (private to the player) unless it is there; false when it cannot be had.
  virtual bool MakeFolder(std::string_view folder) = 0;
};

// Every file the client reads goes through these two. A reader that opens a path the ordinary way waits, on
// a FIFO or a terminal put in a file's place, until somebody writes to it: the table's one thread would hang
// for good. So a path is opened without waiting and read only when it is a regular file.
//
// True when `path` is a regular file (following links), found without opening anything that could wait.
bool IsRegularFile(const std::string& path);
// The whole file when it is a regular file of at most `largest` bytes; none when it is missing, is anything
// else, is larger, or cannot be read. `missing`, when given, tells whether there was nothing at the path.
std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t largest,
                                           bool* missing = nullptr);

// Replaces the file `name` with `bytes` so that a crash or a full disk never leaves it cut short or lost:
// the bytes go to a new file beside it, which is synced and only then renamed over the old one. On failure
// the old file is untouched and the new one removed.
bool ReplaceFile(DataFiles& files, std::string_view name, std::string_view bytes);

}  // namespace qimbo::platform
