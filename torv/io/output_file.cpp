#include "io/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io/run_error.h"

namespace torv {

namespace {

std::string Reason(int error) { return std::strerror(error); }

[[noreturn]] void Fail(const std::string& what, const std::string& path, const std::string& reason) {
  throw RunError("cannot write " + what + " '" + path + "': " + reason);
}

bool SameFile(const struct stat& a, const std::string& other) {
  struct stat b {};
  return stat(other.c_str(), &b) == 0 && S_ISREG(b.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Writes all of text to fd; false with errno set on failure.
bool WriteAll(int fd, const std::string& text) {
  const int error = WriteWhole(fd, text);
  errno = error;
  return error == 0;
}

}  // namespace

void WriteOutputFile(const std::string& path, const std::string& what, const std::string& text,
                     const std::vector<std::string>& refuse) {
  struct stat target {};
  const bool exists = stat(path.c_str(), &target) == 0;
  if (exists && S_ISDIR(target.st_mode)) Fail(what, path, Reason(EISDIR));
  if (exists && S_ISREG(target.st_mode)) {
    for (const std::string& other : refuse)
      if (SameFile(target, other)) Fail(what, path, "it is the file '" + other + "' of this run");
  }

  // The program's own standard output or error (/dev/stdout redirected to a file, say) is
  // written through that channel: replacing the file would cut off what follows on it.
  for (const int channel : {1, 2}) {
    struct stat open {};
    if (exists && fstat(channel, &open) == 0 && open.st_dev == target.st_dev && open.st_ino == target.st_ino) {
      std::fflush(channel == 1 ? stdout : stderr);
      if (!WriteAll(channel, text)) Fail(what, path, Reason(errno));
      return;
    }
  }

  if (exists && !S_ISREG(target.st_mode)) {
    // A device or a pipe cannot be replaced by a rename: write it in place.
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) Fail(what, path, Reason(errno));
    const bool ok = WriteAll(fd, text);
    const int error = errno;
    if (close(fd) != 0 && ok) Fail(what, path, Reason(errno));
    if (!ok) Fail(what, path, Reason(error));
    return;
  }

  PendingFile pending;
  if (const int error = CreatePendingFile(path, exists, pending)) Fail(what, path, Reason(error));
  bool ok = WriteAll(pending.Fd, text) && fsync(pending.Fd) == 0;
  int error = errno;
  if (close(pending.Fd) != 0 && ok) ok = false, error = errno;
  pending.Fd = -1;
  if (ok) error = RenamePendingFile(pending);
  if (!ok || error != 0) {
    DiscardPendingFile(pending);
    Fail(what, path, Reason(error));
  }
}

int CreatePendingFile(const std::string& path, bool existing, PendingFile& pending) {
  pending = PendingFile{};
  // An existing file is replaced where it really is, so that a symbolic link to it stays a link.
  std::string real = path;
  struct stat target {};
  if (existing) {
    if (char* resolved = realpath(path.c_str(), nullptr)) {
      real = resolved;
      std::free(resolved);
    }
    if (stat(real.c_str(), &target) != 0) return errno;
  }
  // A temporary file in the same folder, so that the rename stays on one file system.
  std::string temp = real + ".tmpXXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return errno;
  // mkstemp makes the file private; give it the mode a plain new file would get, or keep the
  // mode of the file it replaces.
  mode_t mode = 0;
  if (existing) {
    mode = target.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (fchmod(fd, mode) != 0) {
    const int error = errno;
    close(fd);
    unlink(temp.c_str());
    return error;
  }
  pending.Real = real;
  pending.Temp = temp;
  pending.Fd = fd;
  return 0;
}

int RenamePendingFile(PendingFile& pending) {
  if (rename(pending.Temp.c_str(), pending.Real.c_str()) != 0) {
    const int error = errno;
    DiscardPendingFile(pending);
    return error;
  }
  pending.Temp.clear();
  return 0;
}

int WriteWhole(int fd, std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t k = write(fd, text.data() + done, text.size() - done);
    if (k < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<size_t>(k);
  }
  return 0;
}

void DiscardPendingFile(PendingFile& pending) {
  if (pending.Fd >= 0) close(pending.Fd);
  pending.Fd = -1;
  if (!pending.Temp.empty()) unlink(pending.Temp.c_str());
  pending.Temp.clear();
}

}  // namespace torv
