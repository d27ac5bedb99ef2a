#include "files/text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "base/number_format.h"

namespace mesa {
namespace {

// The largest file the reader takes; the fullest problem file is a few tens of kilobytes.
constexpr off_t MaxReadSize = 1024 * 1024;

class SystemOps : public FileOps {
 public:
  int CreateExclusive(const std::string& path) override {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  }
  ssize_t Write(int fd, const void* data, std::size_t size) override {
    return ::write(fd, data, size);
  }
  int Fsync(int fd) override { return ::fsync(fd); }
  int Close(int fd) override { return ::close(fd); }
  int Rename(const std::string& from, const std::string& to) override {
    return std::rename(from.c_str(), to.c_str());
  }
  int Unlink(const std::string& path) override { return ::unlink(path.c_str()); }
};

}  // namespace

FileOps& SystemFileOps() {
  static SystemOps ops;
  return ops;
}

// --- Writer -------------------------------------------------------------------------------------

namespace {

std::string SystemReason(int err) { return std::strerror(err); }

// The file that a replacement of `path` renames over: `path` itself, or the file a symbolic link
// points to. Refuses anything but a regular file.
Status ReplacedTarget(const std::string& path, std::string& target) {
  target = path;
  // A device or a folder is never replaced by a plain file. A name that does not exist yet is
  // created; one whose folder does not exist fails when the temporary file is created.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Status::Success();
  if (!S_ISREG(st.st_mode)) return Status::Io("write", path, "not a regular file");
  struct stat link {};
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return Status::Io("write", path, SystemReason(errno));
    target = resolved;
    std::free(resolved);
  }
  return Status::Success();
}

// Writes `text` to the open temporary file, fsyncs and closes it; `fd` is -1 afterwards.
Status WriteAndClose(FileOps& ops, int& fd, std::string_view text, const std::string& path) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ops.Write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Status::Io("write", path, SystemReason(n < 0 ? errno : EIO));
    done += static_cast<std::size_t>(n);
  }
  if (ops.Fsync(fd) != 0) return Status::Io("write", path, SystemReason(errno));
  const int closing = fd;
  fd = -1;
  if (ops.Close(closing) != 0) return Status::Io("write", path, SystemReason(errno));
  return Status::Success();
}

}  // namespace

Status ReplaceTextFile(const std::string& path, std::string_view text, FileOps& ops) {
  std::string target;
  if (Status st = ReplacedTarget(path, target); !st.Ok) return st;
  // The temporary file lies in the same folder, so that the final rename cannot cross file
  // systems and replaces the old file in one step.
  const std::string base = target + ".tmp" + std::to_string(::getpid());
  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temp = attempt == 0 ? base : base + "-" + std::to_string(attempt);
    fd = ops.CreateExclusive(temp);
    if (fd < 0 && (errno != EEXIST || attempt >= 100)) return Status::Io("create", path, SystemReason(errno));
  }
  Status st = WriteAndClose(ops, fd, text, path);
  if (st.Ok && ops.Rename(temp, target) != 0) st = Status::Io("replace", path, SystemReason(errno));
  if (!st.Ok) {
    if (fd >= 0) ops.Close(fd);
    ops.Unlink(temp);
  }
  return st;
}

// --- Reader -------------------------------------------------------------------------------------

Status ReadTextFile(const std::string& path, std::string& text) {
  // Only a regular file of sensible size is read: a typed name of a device or a pipe must not
  // hang the planner or fill its memory.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Status::Io("open", path, SystemReason(errno));
  if (!S_ISREG(st.st_mode)) return Status::Io("open", path, "not a regular file");
  if (st.st_size > MaxReadSize) return Status::Io("open", path, "too large for a planner file");
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return Status::Io("open", path, SystemReason(errno != 0 ? errno : EIO));
  std::string data(static_cast<std::size_t>(MaxReadSize) + 1, '\0');
  in.read(data.data(), static_cast<std::streamsize>(data.size()));
  if (in.bad()) return Status::Io("read", path, SystemReason(errno));
  data.resize(static_cast<std::size_t>(in.gcount()));
  if (data.size() > static_cast<std::size_t>(MaxReadSize)) return Status::Io("open", path, "too large for a planner file");
  text = std::move(data);
  return Status::Success();
}

std::string ScreenReason(const Status& failure, std::size_t width) {
  const std::string before = "cannot " + failure.Action + " ";
  const std::string after = ": " + failure.Reason;
  constexpr std::size_t LeastPath = 8;  // "ab...xyz": a path cut shorter tells nothing
  std::size_t room = std::string::npos;
  if (width != std::string::npos)
    room = width > before.size() + after.size() + LeastPath ? width - before.size() - after.size() : LeastPath;
  return before + ShortenMiddle(failure.Path, room) + after;
}

}  // namespace mesa
