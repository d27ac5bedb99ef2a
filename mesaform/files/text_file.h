// The planner's text files on disk: a file created or replaced atomically (temporary file in the
// same folder, flush, fsync, rename) with text already in its format, and the whole text of a
// file read back; the format itself (records of items) is core/file_items.h. Every failure throws
// FileError naming the file and the system's reason; the old file stays whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "base/number_format.h"
#include "base/session_end.h"

namespace mesa {

// A failure of the file services (exit status 1 when it ends the session): "mesaform: cannot
// ACTION PATH: REASON", or "mesaform: PATH: REASON" for a fault found in a file's text. The parts
// are kept, so that a screen row can shorten the path and keep the reason.
class FileError : public SessionEnd {
 public:
  FileError(std::string_view action, std::string path, std::string reason)
      : SessionEnd("mesaform: " + Lead(action) + path + ": " + reason, 1),
        action_(action),
        path_(std::move(path)),
        reason_(std::move(reason)) {}
  // "cannot ACTION " or nothing: what stands before the path.
  static std::string Lead(std::string_view action) {
    return action.empty() ? std::string() : "cannot " + std::string(action) + " ";
  }
  const std::string& Action() const { return action_; }
  const std::string& Path() const { return path_; }
  const std::string& Reason() const { return reason_; }

 private:
  std::string action_, path_, reason_;
};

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

class TextFileWriter {
 public:
  // Opens the temporary file beside `path`. A `path` that names something other than a regular
  // file (a device, a folder, a pipe) is refused, since the rename would put a plain file in its
  // place; a symbolic link is followed, so that the file it points to is replaced and the link
  // stays. Messages name `path` as given. Throws FileError.
  explicit TextFileWriter(std::string path, FileOps& ops = SystemFileOps());
  // Without Commit (a failure, an exception), the temporary file is removed; the old file is
  // left as it was.
  ~TextFileWriter();
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  // Text already in the file's format (records with their CR LF ends), added as it stands.
  void WriteFormatted(std::string_view text);
  // Writes what is left, fsyncs, closes and renames over `path`. Throws FileError.
  void Commit();

  const std::string& Path() const { return path_; }

 private:
  void Flush();
  [[noreturn]] void Fail(std::string_view what, int err);
  [[noreturn]] void Fail(std::string_view what, std::string_view reason);

  std::string path_;
  std::string target_;  // path_ with a symbolic link resolved: the file that is replaced
  std::string tempPath_;
  FileOps& ops_;
  int fd_ = -1;
  std::string buffer_;
  bool committed_ = false;
};

// Creates or replaces `path` with `text`, already in the file's format, through TextFileWriter:
// on any failure the old file is whole. Throws FileError.
void ReplaceTextFile(const std::string& path, std::string_view text, FileOps& ops = SystemFileOps());

// The whole text of `path`, which must be a regular file of at most 1 MiB. Throws FileError
// "cannot open NAME: reason" (or "cannot read").
std::string ReadTextFile(const std::string& path);

// What a FileError says, without the program's name in front: the form shown on the screen.
// When it is longer than `width`, the path is cut in its middle so that the reason stays whole.
std::string ScreenReason(const FileError& error, std::size_t width = std::string::npos);

}  // namespace mesa
