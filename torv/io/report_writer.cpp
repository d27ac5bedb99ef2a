#include "io/report_writer.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "io/output_file.h"
#include "io/run_error.h"

namespace torv {

// ---- Field editing --------------------------------------------------------------------------

std::string EditF(double v, int w, int d) {
  const size_t width = static_cast<size_t>(w);
  if (!std::isfinite(v)) return std::string(width, '*');
  // to_chars rounds the exact binary value as printf's %.*f does, without its locale and varargs
  // overhead; the report edits tens of thousands of fields on a large deck. One place is kept in
  // front of the digits for the sign.
  char buf[400];
  char* first = buf + 1;
  const auto [last, ec] = std::to_chars(first, buf + sizeof buf, std::fabs(v), std::chars_format::fixed, d);
  if (ec != std::errc()) return std::string(width, '*');
  if (last - first > 1 && first[0] == '0' && first[1] == '.') ++first;
  // A negative value keeps its minus sign, also when it rounds to zero (-.000 reads as a small
  // loss, not as none); only there, where the field has no room for the sign, the value prints
  // unsigned rather than as asterisks.
  if (v < 0.0) {
    const bool zero = std::find_if(first, last, [](char c) { return c >= '1' && c <= '9'; }) == last;
    if (!zero || static_cast<size_t>(last - first) < width) *--first = '-';
  }
  const size_t len = static_cast<size_t>(last - first);
  if (len > width) return std::string(width, '*');
  std::string out(width - len, ' ');
  out.append(first, len);
  return out;
}

std::string EditI(int64_t v, int w) {
  const std::string digits = std::to_string(v);
  if (digits.size() > static_cast<size_t>(w)) return std::string(static_cast<size_t>(w), '*');
  return std::string(static_cast<size_t>(w) - digits.size(), ' ') + digits;
}

std::string EditA(std::string_view s, int w) {
  std::string out(s.substr(0, static_cast<size_t>(w)));
  out.resize(static_cast<size_t>(w), ' ');
  return out;
}

// ---- The report channel ---------------------------------------------------------------------

ReportWriter::~ReportWriter() {
  // A run that failed leaves what was written on a device, its last line ended; the spooler gets
  // end of input and is reaped. A report file not closed is never put in place of the old one.
  if (out_ != nullptr && device_ != ReportDevice::File && anyRecord_) std::fputc('\n', out_);
  if (out_ != nullptr && out_ != stdout) std::fclose(out_);
  if (out_ == stdout) std::fflush(stdout);
  pending_.Fd = -1;  // closed with out_
  DiscardPendingFile(pending_);
  WaitForPrintSpooler(spooler_);
}

void ReportWriter::OpenFile(const std::string& path) {
  name_ = path;
  device_ = ReportDevice::File;
  const auto refuse = [&](int error) {
    throw RunError("cannot open report file '" + path + "': " + std::strerror(error));
  };
  struct stat st {};
  const bool exists = stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) refuse(EISDIR);
  // A device or a pipe cannot be replaced by a rename, nor the program's own standard output or
  // error (/dev/stdout redirected to a file) without cutting off what follows on it: those are
  // written in place.
  bool inPlace = exists && !S_ISREG(st.st_mode);
  for (const int channel : {1, 2}) {
    struct stat open {};
    if (exists && fstat(channel, &open) == 0 && open.st_dev == st.st_dev && open.st_ino == st.st_ino) inPlace = true;
  }
  if (!inPlace) {
    // A file that may not be written is not replaced either.
    if (exists && access(path.c_str(), W_OK) != 0) refuse(errno);
    const int error = CreatePendingFile(path, exists, pending_);
    // In a folder that takes no new file, an existing report can still be written in place.
    if (error == EACCES || error == EROFS || error == EPERM) {
      if (!exists) refuse(error);
      inPlace = true;
    } else if (error != 0) {
      refuse(error);
    }
  }
  out_ = inPlace ? std::fopen(path.c_str(), "w") : fdopen(pending_.Fd, "w");
  if (out_ == nullptr) {
    const int error = errno;
    DiscardPendingFile(pending_);
    refuse(error);
  }
}

void ReportWriter::OpenConsole() {
  out_ = stdout;
  device_ = ReportDevice::Console;
  name_ = "the console";
}

void ReportWriter::OpenPrinter() {
  out_ = StartPrintSpooler(spooler_);
  device_ = ReportDevice::Printer;
  name_ = "the print spooler '" + spooler_.Command + "'";
}

void ReportWriter::Emit(std::string_view s) {
  if (device_ == ReportDevice::Memory) {
    memory_.append(s);
    return;
  }
  if (!s.empty() && std::fwrite(s.data(), 1, s.size(), out_) != s.size()) {
    failed_ = true;
    throw RunError("cannot write the report to " + name_ + ": " + std::strerror(errno));
  }
}

void ReportWriter::Put(std::string_view record) {
  if (device_ == ReportDevice::Memory || device_ == ReportDevice::File) {
    Emit(record);
    Emit("\n");
    return;
  }
  // Carriage control: the line feed that ends a line is held back until the next record says
  // whether it advances ("+" overprints with a carriage return alone).
  const char control = record.empty() ? ' ' : record[0];
  const std::string_view body = record.empty() ? record : record.substr(1);
  if (!anyRecord_) {
    if (control == '0') Emit("\n");
    if (control == '1') Emit("\f");
  } else if (control == '+') {
    Emit("\r");
  } else if (control == '0') {
    Emit("\n\n");
  } else if (control == '1') {
    Emit("\n\f");
  } else {
    Emit("\n");
  }
  Emit(body);
  anyRecord_ = true;
}

void ReportWriter::Skip(int n) {
  for (int i = 0; i < n; ++i) Put(std::string_view{});
}

void ReportWriter::Close() {
  if (device_ == ReportDevice::Memory) return;
  if (device_ != ReportDevice::File && anyRecord_) Emit("\n");
  std::FILE* f = out_;
  out_ = nullptr;
  bool failed = std::fflush(f) != 0 || std::ferror(f) != 0;
  int err = errno;
  // The new report is on the disk before it replaces the old one.
  if (!failed && !pending_.Temp.empty() && fsync(fileno(f)) != 0) {
    failed = true;
    err = errno;
  }
  if (f != stdout && std::fclose(f) != 0 && !failed) {
    failed = true;
    err = errno;
  }
  pending_.Fd = -1;  // closed with f
  if (!failed && !pending_.Temp.empty()) {
    err = RenamePendingFile(pending_);
    failed = err != 0;
  }
  if (failed) {
    DiscardPendingFile(pending_);
    throw RunError("cannot write the report to " + name_ + ": " + std::strerror(err));
  }
  if (spooler_.Pid > 0 && !WaitForPrintSpooler(spooler_)) throw RunError(name_ + " did not accept the report");
}

}  // namespace torv
