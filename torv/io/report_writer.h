// The report channel: line-printer records whose column 1 is the carriage-control character, built
// field by field with F/I/A editing. A disk file (or memory) gets the records as they are; the
// console and the printer get carriage control obeyed.
#pragma once

#include <cstdint>
#include <cstdio>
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

// One report line built field by field.
class Line {
 public:
  Line& B(int n) { text_.append(static_cast<size_t>(n), ' '); return *this; }
  Line& T(std::string_view s) { text_.append(s); return *this; }
  Line& I(int64_t v, int w) { text_ += EditI(v, w); return *this; }
  Line& F(double v, int w, int d) { text_ += EditF(v, w, d); return *this; }
  Line& A(std::string_view s, int w) { text_ += EditA(s, w); return *this; }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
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
  void Put(const Line& line) { Put(line.Text()); }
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
  void Emit(std::string_view s);

  ReportDevice device_ = ReportDevice::Memory;
  std::string name_;
  std::FILE* out_ = nullptr;
  PrintSpooler spooler_;
  PendingFile pending_;
  bool failed_ = false;
  bool anyRecord_ = false;
  std::string memory_;
};

}  // namespace torv
