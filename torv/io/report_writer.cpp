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

// mantissa 2^-shift (shift > 0) in units of 10^-d, rounded to the nearest with ties to even, in
// 64-bit integers: false when the product or the shift does not fit them, or the result reaches
// 10^18 units.
[[gnu::always_inline]] inline bool ShiftedUnits64(uint64_t mantissa, int shift, int d, uint64_t& units) {
  const int drop = std::min(std::countr_zero(mantissa), shift);
  const uint64_t small = mantissa >> drop;
  const int rest = shift - drop;
  if (small >= (uint64_t{1} << 32) || rest >= 63) return false;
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
  if (shift > 0 && ShiftedUnits64(mantissa, shift, d, units)) return true;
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

// FixedPointUnits for the figures a report mostly holds (single precision, or short sums of
// them): a finite normal or zero a of at most 32 significant bits, and not below 2^-62, in 64-bit
// integers. False for anything else, left to FixedPointUnits and to_chars.
[[gnu::always_inline]] inline bool ShortFixedPointUnits(double a, int d, uint64_t& units) {
  const uint64_t bits = std::bit_cast<uint64_t>(a);
  if (bits == 0) {
    units = 0;
    return true;
  }
  const int biased = static_cast<int>(bits >> 52);
  const int shift = 1075 - biased;  // a = mantissa x 2^-shift
  if (biased == 0 || shift <= 0) return false;  // subnormal, or 2^52 and beyond (infinity, NaN)
  const uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  return ShiftedUnits64(mantissa, shift, d, units);
}

// "00" to "99": two digits a step, half the divisions of one at a time.
constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the decimal digits of v (at least minimumDigits of them) ending just before end;
// returns their start. Inlined into each caller, where minimumDigits is a constant.
[[gnu::always_inline]] inline char* DigitsBefore(char* end, uint64_t v, int minimumDigits) {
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

// The number of decimal digits of v (1 for 0).
int DecimalDigits(uint64_t v) {
  int n = 1;
  while (v >= 10000) v /= 10000, n += 4;
  return n + (v >= 10) + (v >= 100) + (v >= 1000);
}

void WriteStars(char* out, int w) { std::memset(out, '*', static_cast<size_t>(w)); }

// Blanks in the n places at out: the few columns before a field's figure in two overlapping
// stores, not a call.
[[gnu::always_inline]] inline void WriteBlanks(char* out, size_t n) {
  constexpr uint64_t Eight = 0x2020202020202020;
  if (n > 16) {
    std::memset(out, ' ', n);
  } else if (n >= 8) {
    std::memcpy(out, &Eight, 8);
    std::memcpy(out + n - 8, &Eight, 8);
  } else if (n >= 4) {
    std::memcpy(out, &Eight, 4);
    std::memcpy(out + n - 4, &Eight, 4);
  } else if (n > 0) {
    out[0] = ' ';
    out[n / 2] = ' ';
    out[n - 1] = ' ';
  }
}

// Right-aligns the len characters at first in the w places at out.
void WriteRight(char* out, int w, const char* first, size_t len) {
  const size_t pad = static_cast<size_t>(w) - len;
  WriteBlanks(out, pad);
  std::memcpy(out + pad, first, len);
}

// F w.D of the magnitude units 10^-D (below 10^18), negative or not, written in place: D
// decimals after the point and the whole part before it, no digit there when it is 0, F w.0
// without a point. D is a constant here, so that the split at the point is a multiplication.
template <int D>
[[gnu::always_inline]] inline void WriteFixedField(char* out, size_t width, uint64_t units, bool negative) {
  constexpr uint64_t scale = PowerOfTen[D];
  const uint64_t whole = units / scale;
  const size_t wholeDigits = whole != 0 ? static_cast<size_t>(DecimalDigits(whole)) : D == 0 ? 1 : 0;
  size_t len = wholeDigits + (D > 0 ? D + 1 : 0);
  // A negative value keeps its minus sign, also when it rounds to zero (-.000 reads as a small
  // loss, not as none); only there, where the field has no room for the sign, the value prints
  // unsigned rather than as asterisks.
  const bool sign = negative && (units != 0 || len < width);
  len += sign;
  if (len > width) return WriteStars(out, static_cast<int>(width));
  WriteBlanks(out, width - len);
  char* const end = out + width;
  char* p = end;
  if constexpr (D > 0) {
    p = DigitsBefore(p, units % scale, D);
    *--p = '.';
  }
  if (wholeDigits > 0) p = DigitsBefore(p, whole, 1);
  if (sign) *--p = '-';
}

// WriteFixedField for d = 0..9, the decimals of the integer path.
[[gnu::always_inline]] inline void WriteFixedField(char* out, size_t width, int d, uint64_t units, bool negative) {
  switch (d) {
    case 0: return WriteFixedField<0>(out, width, units, negative);
    case 1: return WriteFixedField<1>(out, width, units, negative);
    case 2: return WriteFixedField<2>(out, width, units, negative);
    case 3: return WriteFixedField<3>(out, width, units, negative);
    case 4: return WriteFixedField<4>(out, width, units, negative);
    case 5: return WriteFixedField<5>(out, width, units, negative);
    case 6: return WriteFixedField<6>(out, width, units, negative);
    case 7: return WriteFixedField<7>(out, width, units, negative);
    case 8: return WriteFixedField<8>(out, width, units, negative);
    default: return WriteFixedField<9>(out, width, units, negative);
  }
}

}  // namespace

namespace {

// WriteFixedField once more for the long path, so that the short one has it inline.
[[gnu::noinline]] void WriteLongFixedField(char* out, size_t width, int d, uint64_t units, bool negative) {
  WriteFixedField(out, width, d, units, negative);
}

// WriteF beyond its short path: a value that is not finite, of more significant bits, very large
// or very small, or with more decimals.
[[gnu::noinline]] void WriteOtherF(char* out, double v, int w, int d) {
  const size_t width = static_cast<size_t>(w);
  if (!std::isfinite(v)) return WriteStars(out, w);
  uint64_t units = 0;
  if (FixedPointUnits(std::fabs(v), d, units)) return WriteLongFixedField(out, width, d, units, v < 0.0);
  // to_chars rounds the exact binary value as printf's %.*f does. One place is kept in front of
  // the digits for the sign.
  char buf[400];
  char* first = buf + 1;
  const auto [last, ec] = std::to_chars(first, buf + sizeof buf, std::fabs(v), std::chars_format::fixed, d);
  if (ec != std::errc()) return WriteStars(out, w);
  if (last - first > 1 && first[0] == '0' && first[1] == '.') ++first;
  const bool zero = std::find_if(first, last, [](char c) { return c >= '1' && c <= '9'; }) == last;
  // The sign as WriteFixedField gives it.
  if (v < 0.0 && (!zero || static_cast<size_t>(last - first) < width)) *--first = '-';
  const size_t len = static_cast<size_t>(last - first);
  if (len > width) return WriteStars(out, w);
  WriteRight(out, w, first, len);
}

}  // namespace

void WriteF(char* out, double v, int w, int d) {
  // The report edits tens of thousands of fields on a large deck: exact integer fixed point
  // first, to_chars only beyond it.
  uint64_t units = 0;
  if (static_cast<unsigned>(d) <= 9 && ShortFixedPointUnits(std::fabs(v), d, units))
    return WriteFixedField(out, static_cast<size_t>(w), d, units, v < 0.0);
  WriteOtherF(out, v, w, d);
}

void WriteI(char* out, int64_t v, int w) {
  const size_t width = static_cast<size_t>(w);
  // The magnitude of INT64_MIN as well.
  const uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  const size_t len = static_cast<size_t>(DecimalDigits(magnitude)) + (v < 0);
  if (len > width) return WriteStars(out, w);
  WriteBlanks(out, width - len);
  char* p = DigitsBefore(out + width, magnitude, 1);
  if (v < 0) *--p = '-';
}

void WriteA(char* out, std::string_view s, int w) {
  const size_t width = static_cast<size_t>(w);
  const std::string_view head = s.substr(0, width);
  std::memcpy(out, head.data(), head.size());
  WriteBlanks(out + head.size(), width - head.size());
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
    // large pieces.
    block_ = std::make_unique_for_overwrite<char[]>(PendingBlock);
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
    if (block_ != nullptr) return PutPending(record);
    if (out_ == nullptr) {
      memory_.append(record);
      memory_ += '\n';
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

void ReportWriter::PutPending(std::string_view record) {
  const size_t n = record.size() + 1;
  if (blockUsed_ + n > PendingBlock) {
    WritePending({block_.get(), blockUsed_});
    blockUsed_ = 0;
    if (n > PendingBlock) {
      WritePending(record);
      WritePending("\n");
      return;
    }
  }
  char* const at = block_.get() + blockUsed_;
  if (!record.empty()) std::memcpy(at, record.data(), record.size());
  at[record.size()] = '\n';
  blockUsed_ += n;
}

void ReportWriter::WritePending(std::string_view text) {
  if (const int err = WriteWhole(pending_.Fd, text)) {
    failed_ = true;
    throw RunError("cannot write the report to " + name_ + ": " + std::strerror(err));
  }
}

void ReportWriter::Close() {
  if (device_ == ReportDevice::Memory) return;
  if (!pending_.Temp.empty()) {
    // The report file: written whole, on the disk before it replaces the old one.
    int err = WriteWhole(pending_.Fd, {block_.get(), blockUsed_});
    block_.reset();
    blockUsed_ = 0;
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
