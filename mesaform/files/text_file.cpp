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

// Above this much buffered text the writer hands it to the system; problem files are far smaller.
constexpr std::size_t FlushThreshold = 64 * 1024;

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

TextFileWriter::TextFileWriter(std::string path, FileOps& ops)
    : path_(std::move(path)), target_(path_), ops_(ops) {
  // A device or a folder is never replaced by a plain file. A name that does not exist yet is
  // created; one whose folder does not exist fails below, when the temporary file is created.
  struct stat st {};
  if (::stat(path_.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) Fail("write", "not a regular file");
    struct stat link {};
    if (::lstat(path_.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      char* resolved = ::realpath(path_.c_str(), nullptr);
      if (resolved == nullptr) Fail("write", errno);
      target_ = resolved;
      std::free(resolved);
    }
  }
  // The temporary file lies in the same folder, so that the final rename cannot cross file
  // systems and replaces the old file in one step.
  const std::string base = target_ + ".tmp" + std::to_string(::getpid());
  for (int attempt = 0; fd_ < 0; ++attempt) {
    tempPath_ = attempt == 0 ? base : base + "-" + std::to_string(attempt);
    fd_ = ops_.CreateExclusive(tempPath_);
    if (fd_ < 0 && (errno != EEXIST || attempt >= 100)) {
      const int err = errno;
      tempPath_.clear();
      Fail("create", err);
    }
  }
}

TextFileWriter::~TextFileWriter() {
  if (fd_ >= 0) ops_.Close(fd_);
  if (!committed_ && !tempPath_.empty()) ops_.Unlink(tempPath_);
}

void TextFileWriter::Fail(std::string_view what, int err) { Fail(what, std::strerror(err)); }

void TextFileWriter::Fail(std::string_view what, std::string_view reason) {
  throw FileError(what, path_, std::string(reason));
}

void TextFileWriter::WriteFormatted(std::string_view text) {
  if (committed_) throw std::logic_error("TextFileWriter: text after Commit");
  buffer_ += text;
  if (buffer_.size() >= FlushThreshold) Flush();
}

void TextFileWriter::Flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = ops_.Write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail("write", n < 0 ? errno : EIO);
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

void TextFileWriter::Commit() {
  if (committed_) return;
  Flush();
  if (ops_.Fsync(fd_) != 0) Fail("write", errno);
  const int fd = fd_;
  fd_ = -1;
  if (ops_.Close(fd) != 0) Fail("write", errno);
  if (ops_.Rename(tempPath_, target_) != 0) Fail("replace", errno);
  committed_ = true;
}

void ReplaceTextFile(const std::string& path, std::string_view text, FileOps& ops) {
  TextFileWriter out(path, ops);
  out.WriteFormatted(text);
  out.Commit();
}

// --- Reader -------------------------------------------------------------------------------------

std::string ReadTextFile(const std::string& path) {
  // Only a regular file of sensible size is read: a typed name of a device or a pipe must not
  // hang the planner or fill its memory.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    throw FileError("open", path, std::strerror(errno));
  if (!S_ISREG(st.st_mode)) throw FileError("open", path, "not a regular file");
  if (st.st_size > MaxReadSize) throw FileError("open", path, "too large for a planner file");
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    const int err = errno != 0 ? errno : EIO;
    throw FileError("open", path, std::strerror(err));
  }
  std::string data(static_cast<std::size_t>(MaxReadSize) + 1, '\0');
  in.read(data.data(), static_cast<std::streamsize>(data.size()));
  if (in.bad()) throw FileError("read", path, std::strerror(errno));
  data.resize(static_cast<std::size_t>(in.gcount()));
  if (data.size() > static_cast<std::size_t>(MaxReadSize))
    throw FileError("open", path, "too large for a planner file");
  return data;
}

std::string ScreenReason(const FileError& error, std::size_t width) {
  const std::string before = FileError::Lead(error.Action());
  const std::string after = ": " + error.Reason();
  constexpr std::size_t LeastPath = 8;  // "ab...xyz": a path cut shorter tells nothing
  std::size_t room = std::string::npos;
  if (width != std::string::npos)
    room = width > before.size() + after.size() + LeastPath ? width - before.size() - after.size() : LeastPath;
  return before + ShortenMiddle(error.Path(), room) + after;
}

}  // namespace mesa
