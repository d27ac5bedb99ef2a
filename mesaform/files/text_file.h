// The planner's text files on disk: a file created or replaced atomically (temporary file in the
// same folder, flush, fsync, rename) with text already in its format, and the whole text of a
// file read back; the format itself (records of items) is core/file_items.h. Every failure is an
// Io status naming the file and the system's reason; the old file stays whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "base/number_format.h"
#include "base/status.h"

namespace mesa {

// The operating-system calls behind the writer, so that a test double can fail at any of them.
// Each returns what the system call returns and leaves errno set on failure.
class FileOps {
 public:
  virtual ~FileOps() = default;
  virtual int CreateExclusive(const std::string& path) = 0;  // open(O_WRONLY|O_CREAT|O_EXCL, 0666)
  virtual ssize_t Write(int fd, const void* data, std::size_t size) = 0;
  virtual int Fsync(int fd) = 0;
  virtual int Close(int fd) = 0;
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Unlink(const std::string& path) = 0;
};

// The real calls.
FileOps& SystemFileOps();


// Creates or replaces `path` with `text`, already in the file's format: a temporary file beside
// it, written, fsynced, closed and renamed over it. A `path` that names something other than a
// regular file (a device, a folder, a pipe) is refused, since the rename would put a plain file in
// its place; a symbolic link is followed, so that the file it points to is replaced and the link
// stays. On any failure the old file is whole, no temporary file is left, and the Io status names
// `path` as given and the system's reason.
Status ReplaceTextFile(const std::string& path, std::string_view text, FileOps& ops = SystemFileOps());

// Reads the whole text of `path` into `text`, which must be a regular file of at most 1 MiB:
// "cannot open NAME: reason" (or "cannot read") otherwise, `text` then left as it was.
Status ReadTextFile(const std::string& path, std::string& text);

// What a file failure says, the form shown on the screen. When it is longer than `width`, the
// path is cut in its middle so that the reason stays whole.
std::string ScreenReason(const Status& failure, std::size_t width = std::string::npos);

}  // namespace mesa
