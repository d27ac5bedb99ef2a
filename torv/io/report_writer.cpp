#include "io/report_writer.h"

#include <algorithm>
#include <bit>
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

namespace {

constexpr uint64_t PowerOfTen[] = {1,
                                   10,
                                   100,
                                   1000,
                                   10000,
                                   100000,
                                   1000000,
                                   10000000,
                                   100000000,
                                   1000000000,
                                   10000000000,
                                   100000000000,
                                   1000000000000,
                                   10000000000000,
                                   100000000000000,
                                   1000000000000000,
                                   10000000000000000,
                                   100000000000000000,
                                   1000000000000000000};

// The exact binary value a (finite, >= 0) in units of 10^-d, rounded to the nearest with ties to
// even, as printf's %.*f rounds it: a = m 2^-s exactly, so a 10^d = m 10^d 2^-s is a quotient
// and a remainder of 128-bit integers. False when d or the result is beyond this fast path
// (d > 9, or 10^18 units and more); to_chars then edits the field.
bool FixedPointUnits(double a, int d, uint64_t& units) {
  if (d < 0 || d > 9) return false;
  const uint64_t bits = std::bit_cast<uint64_t>(a);
  const int biased = static_cast<int>(bits >> 52);
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  // a = mantissa x 2^-shift; subnormals have no hidden bit and the smallest exponent.
  const uint64_t mantissa = biased == 0 ? fraction : fraction | (uint64_t{1} << 52);
  const int shift = biased == 0 ? 1074 : 1075 - biased;
  if (mantissa == 0) {
    units = 0;
    return true;
  }
  // A figure held in single precision has at most 24 significant bits: without its trailing
  // zero bits the product and the shift mostly fit in 64 bits.
  if (shift > 0) {
    const int drop = std::min(std::countr_zero(mantissa), shift);
    const uint64_t small = mantissa >> drop;
    const int rest = shift - drop;
    if (small < (uint64_t{1} << 32) && rest < 63) {
      const uint64_t scaled = small * PowerOfTen[d];  // below 2^62
      uint64_t q = scaled >> rest;
      if (rest > 0) {
        const uint64_t remainder = scaled - (q << rest);
        const uint64_t half = uint64_t{1} << (rest - 1);
        if (remainder > half || (remainder == half && (q & 1) != 0)) ++q;
      }
      if (q >= PowerOfTen[18]) return false;
      units = q;
      return true;
    }
  }
  using U128 = unsigned __int128;
  const U128 scaled = static_cast<U128>(mantissa) * PowerOfTen[d];  // below 2^83
  U128 q = 0;
  if (shift <= 0) {
    if (shift < -40) return false;
    q = scaled << -shift;
  } else if (shift >= 100) {
    q = 0;  // scaled 2^-shift < 2^-17: rounds to 0
  } else {
    q = scaled >> shift;
    const U128 remainder = scaled - (q << shift);
    const U128 half = static_cast<U128>(1) << (shift - 1);
    if (remainder > half || (remainder == half && (q & 1) != 0)) ++q;
  }
  if (q >= PowerOfTen[18]) return false;
  units = static_cast<uint64_t>(q);
  return true;
}

// "00" to "99": two digits a step, half the divisions of one at a time.
constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the decimal digits of v (at least minimumDigits of them) ending just before end;
// returns their start.
char* DigitsBefore(char* end, uint64_t v, int minimumDigits) {
  char* p = end;
  while (v >= 100 || minimumDigits > 2) {
    const size_t pair = static_cast<size_t>(v % 100) * 2;
    v /= 100;
    *--p = DigitPairs[pair + 1];
    *--p = DigitPairs[pair];
    minimumDigits -= 2;
  }
  if (v >= 10 || minimumDigits == 2) {
    const size_t pair = static_cast<size_t>(v) * 2;
    *--p = DigitPairs[pair + 1];
    *--p = DigitPairs[pair];
  } else if (v != 0 || minimumDigits == 1) {
    *--p = static_cast<char>('0' + v);
  }
  return p;
}

void WriteStars(char* out, int w) { std::memset(out, '*', static_cast<size_t>(w)); }

// Right-aligns the len characters at first in the w places at out.
void WriteRight(char* out, int w, const char* first, size_t len) {
  const size_t pad = static_cast<size_t>(w) - len;
  std::memset(out, ' ', pad);
  std::memcpy(out + pad, first, len);
}

}  // namespace

void WriteF(char* out, double v, int w, int d) {
  const size_t width = static_cast<size_t>(w);
  if (!std::isfinite(v)) return WriteStars(out, w);
  // The report edits tens of thousands of fields on a large deck: the exact integer path first,
  // to_chars (which rounds the exact binary value as printf's %.*f does) beyond it. One place is
  // kept in front of the digits for the sign.
  char buf[400];
  char* first = buf + 1;
  char* last = buf + sizeof buf;
  bool zero = false;
  uint64_t units = 0;
  if (FixedPointUnits(std::fabs(v), d, units)) {
    zero = units == 0;
    const uint64_t whole = units / PowerOfTen[d];
    // No digit before the point when the magnitude is below 1; F w.0 has no point at all.
    if (d == 0) {
      first = DigitsBefore(last, whole, 1);
    } else {
      first = DigitsBefore(last, units % PowerOfTen[d], d);
      *--first = '.';
      first = DigitsBefore(first, whole, 0);
    }
  } else {
    const auto [end, ec] = std::to_chars(first, buf + sizeof buf, std::fabs(v), std::chars_format::fixed, d);
    if (ec != std::errc()) return WriteStars(out, w);
    last = end;
    if (last - first > 1 && first[0] == '0' && first[1] == '.') ++first;
    zero = std::find_if(first, last, [](char c) { return c >= '1' && c <= '9'; }) == last;
  }
  // A negative value keeps its minus sign, also when it rounds to zero (-.000 reads as a small
  // loss, not as none); only there, where the field has no room for the sign, the value prints
  // unsigned rather than as asterisks.
  if (v < 0.0 && (!zero || static_cast<size_t>(last - first) < width)) *--first = '-';
  const size_t len = static_cast<size_t>(last - first);
  if (len > width) return WriteStars(out, w);
  WriteRight(out, w, first, len);
}

void WriteI(char* out, int64_t v, int w) {
  char buf[24];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  const size_t len = static_cast<size_t>(end - buf);
  if (ec != std::errc() || len > static_cast<size_t>(w)) return WriteStars(out, w);
  WriteRight(out, w, buf, len);
}

void WriteA(char* out, std::string_view s, int w) {
  const size_t width = static_cast<size_t>(w);
  const std::string_view head = s.substr(0, width);
  std::memcpy(out, head.data(), head.size());
  std::memset(out + head.size(), ' ', width - head.size());
}

std::string EditF(double v, int w, int d) {
  std::string out(static_cast<size_t>(w), ' ');
  WriteF(out.data(), v, w, d);
  return out;
}

std::string EditI(int64_t v, int w) {
  std::string out(static_cast<size_t>(w), ' ');
  WriteI(out.data(), v, w);
  return out;
}

std::string EditA(std::string_view s, int w) {
  std::string out(static_cast<size_t>(w), ' ');
  WriteA(out.data(), s, w);
  return out;
}

char* Line::Spill(size_t n) {
  if (!spilled_) {
    large_.assign(small_.data(), size_);
    spilled_ = true;
  }
  large_.resize(size_ + n);
  char* at = large_.data() + size_;
  size_ += n;
  return at;
}

// ---- The report channel ---------------------------------------------------------------------

ReportWriter::~ReportWriter() {
  // A run that failed leaves what was written on a device, its last line ended; the spooler gets
  // end of input and is reaped. A report file not closed is never put in place of the old one.
  if (out_ != nullptr && device_ != ReportDevice::File && anyRecord_) std::fputc('\n', out_);
  if (out_ != nullptr && out_ != stdout) std::fclose(out_);
  if (out_ == stdout) std::fflush(stdout);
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
  if (!inPlace) {
    // Nobody sees the temporary file before Close puts it in place: the report goes there in
    // large pieces from a buffer of its own, reused so that its pages are touched once.
    memory_.reserve(PendingBlock + 256);
    return;
  }
  out_ = std::fopen(path.c_str(), "w");
  if (out_ == nullptr) refuse(errno);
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
  if (device_ == ReportDevice::Memory || !pending_.Temp.empty()) {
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
    if (out_ == nullptr) {
      memory_.append(record);
      memory_ += '\n';
      if (!pending_.Temp.empty() && memory_.size() >= PendingBlock) WritePendingBlock();
      return;
    }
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

void ReportWriter::WritePendingBlock() {
  if (const int err = WriteWhole(pending_.Fd, memory_)) {
    failed_ = true;
    throw RunError("cannot write the report to " + name_ + ": " + std::strerror(err));
  }
  memory_.clear();
}

void ReportWriter::Close() {
  if (device_ == ReportDevice::Memory) return;
  if (!pending_.Temp.empty()) {
    // The report file: written whole, on the disk before it replaces the old one.
    int err = WriteWhole(pending_.Fd, memory_);
    if (err == 0 && fsync(pending_.Fd) != 0) err = errno;
    if (close(pending_.Fd) != 0 && err == 0) err = errno;
    pending_.Fd = -1;
    if (err == 0) err = RenamePendingFile(pending_);
    if (err != 0) {
      DiscardPendingFile(pending_);
      throw RunError("cannot write the report to " + name_ + ": " + std::strerror(err));
    }
    return;
  }
  if (device_ != ReportDevice::File && anyRecord_) Emit("\n");
  std::FILE* f = out_;
  out_ = nullptr;
  bool failed = std::fflush(f) != 0 || std::ferror(f) != 0;
  int err = errno;
  if (f != stdout && std::fclose(f) != 0 && !failed) {
    failed = true;
    err = errno;
  }
  if (failed) throw RunError("cannot write the report to " + name_ + ": " + std::strerror(err));
  if (spooler_.Pid > 0 && !WaitForPrintSpooler(spooler_)) throw RunError(name_ + " did not accept the report");
}

}  // namespace torv
