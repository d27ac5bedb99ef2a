// The report channel: line-printer records whose column 1 is the carriage-control character, built
// field by field with F/I/A editing. A disk file (or memory) gets the records as they are; the
// console and the printer get carriage control obeyed.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "io/output_file.h"
#include "io/print_spooler.h"

namespace torv {

// ---- Field editing --------------------------------------------------------------------------

// F w.d: rounded to d decimals from the exact binary value, right-aligned in w columns; no digit
// before the point when the magnitude is below 1; w asterisks when it does not fit.
std::string EditF(double v, int w, int d);
// I w: right-aligned, minus sign when negative, w asterisks when it does not fit.
std::string EditI(int64_t v, int w);
// A w: the first w characters, padded with blanks.
std::string EditA(std::string_view s, int w);

// The same fields written into the w characters at out, as the report's lines are built.
void WriteF(char* out, double v, int w, int d);
void WriteI(char* out, int64_t v, int w);
void WriteA(char* out, std::string_view s, int w);

// One report line built field by field. Every field has its width, so each is written in place;
// a line is held in the object itself (no allocation for the tens of thousands of lines of a
// large report) and only a line longer than any record spills to the heap.
class Line {
 public:
  Line& B(int n) {
    std::memset(Grow(static_cast<size_t>(n)), ' ', static_cast<size_t>(n));
    return *this;
  }
  Line& T(std::string_view s) {
    if (!s.empty()) std::memcpy(Grow(s.size()), s.data(), s.size());
    return *this;
  }
  Line& I(int64_t v, int w) {
    WriteI(Grow(static_cast<size_t>(w)), v, w);
    return *this;
  }
  Line& F(double v, int w, int d) {
    WriteF(Grow(static_cast<size_t>(w)), v, w, d);
    return *this;
  }
  Line& A(std::string_view s, int w) {
    WriteA(Grow(static_cast<size_t>(w)), s, w);
    return *this;
  }
  std::string_view View() const { return {spilled_ ? large_.data() : small_.data(), size_}; }
  std::string Text() const { return std::string(View()); }

 private:
  // n more characters at the end of the line, to be written by the caller.
  char* Grow(size_t n) {
    if (!spilled_ && size_ + n <= small_.size()) {
      char* at = small_.data() + size_;
      size_ += n;
      return at;
    }
    return Spill(n);
  }
  // Grow beyond the inline buffer: the line moves to the heap.
  char* Spill(size_t n);

  std::array<char, 160> small_;
  size_t size_ = 0;
  bool spilled_ = false;
  std::string large_;
};

// ---- The report channel ---------------------------------------------------------------------

enum class ReportDevice { Memory, File, Console, Printer };

class ReportWriter {
 public:
  // A writer that keeps the records in memory, one per line as in a disk file (for tests).
  ReportWriter() = default;
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;
  ~ReportWriter();

  // A report file: written under a temporary name in its folder and put in place of the old one
  // by Close, so that a failed write leaves the old report whole (a device, a pipe or the
  // program's own standard output is written in place). Throws RunError naming the file and the
  // system's reason.
  void OpenFile(const std::string& path);
  // Standard output, carriage control obeyed.
  void OpenConsole();
  // The print spooler: TORV_PRINT_COMMAND split into words, or "lp", started without a shell
  // with the report on its standard input, carriage control obeyed.
  void OpenPrinter();

  // One record; column 1 is its carriage control. An empty record is an ordinary empty line.
  void Put(std::string_view record);
  void Put(const Line& line) { Put(line.View()); }
  void Skip(int n);

  // Ends the report: flushes, closes, puts a report file in place, and for the printer waits for
  // the spooler. Throws RunError when anything could not be written; a report file is then
  // removed and the old one left whole.
  void Close();

  // A write has failed: the report can only be given up (by destruction, never Close).
  bool Failed() const { return failed_; }

  ReportDevice Device() const { return device_; }
  const std::string& Text() const { return memory_; }  // Memory device only

 private:
  // The size of the pieces in which a report file goes to its temporary file.
  static constexpr size_t PendingBlock = size_t{1} << 16;

  void Emit(std::string_view s);
  // Adds a record and its line end to the pending block of a report file, writing the block out
  // first when they do not fit.
  void PutPending(std::string_view record);
  // Writes text (the pending block, or a record longer than it) to the temporary file of a
  // report file. Throws RunError on failure.
  void WritePending(std::string_view text);

  ReportDevice device_ = ReportDevice::Memory;
  std::string name_;
  std::FILE* out_ = nullptr;
  PrintSpooler spooler_;
  PendingFile pending_;
  bool failed_ = false;
  bool anyRecord_ = false;
  std::string memory_;
  // A report file's records not yet written to its temporary file: one block, reused, so that
  // its pages are touched once.
  std::unique_ptr<char[]> block_;
  size_t blockUsed_ = 0;
};

}  // namespace torv
