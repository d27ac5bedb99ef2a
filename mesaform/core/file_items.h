// The item form of the planner's files (problem files, REL.MSF, recovery files): records of items
// separated by commas, one record a line ended by CR LF; an item is a text in double quotes or a
// number in the file's number form. The one writer and the one reader of that form, over text:
// the files layer moves the text to and from disk.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/number_format.h"
#include "base/status.h"

namespace mesa {

// The number form of the files, the screen's free number without its blanks: the single-precision
// value rounded to 7 significant digits, trailing zeros dropped, no leading zero before the point
// (".5", "-3", "1350", "1.234568E+07", "1E-08"). Returns false, leaving `out` alone, for a value
// that is not finite.
bool AppendFileNumber(std::string& out, float value);

// A number item: the screen's number syntax (sign, digits with an optional point, exponent),
// read to the nearest float. A value too small for a float is the nearest tiny value or 0, as a
// float the writer wrote reads back; too large, "nan" or "inf" are refused.
std::optional<float> ParseFileNumber(std::string_view tok);

// Appends records to `out`. The first item that the form cannot hold (a text with a double quote
// or a line end, a number that is not finite) makes Result() Unwritable, naming the item by
// `what`; the text is still appended, so the caller looks at Result() before using it.
class RecordWriter {
 public:
  explicit RecordWriter(std::string& out) : out_(out) {}

  void Number(float v, const char* what);
  void Text(const std::string& s, const std::string& what);
  void EndRecord() {
    out_ += "\r\n";
    first_ = true;
  }
  const Status& Result() const { return status_; }

 private:
  void Separate() {
    if (!first_) out_ += ',';
    first_ = false;
  }
  std::string& out_;
  bool first_ = true;
  Status status_;
};

// Takes the items of a file in order. Before each item it skips blanks and line ends; a quoted
// text runs to its closing quote, an unquoted text to the next comma or line end, a number to the
// next comma, blank or line end. One comma after an item separates it from the next.
class ItemReader {
 public:
  explicit ItemReader(std::string_view text) : text_(text) {}

  // Each reads the next item into v, or fails with the reason, naming the item by `what` and
  // the line it starts on (the first failure is kept in Error()).
  bool Number(const std::string& what, float& v);
  bool Text(const std::string& what, std::string& v);

  // Reports a value that was read but breaks a limit.
  bool Refuse(const std::string& what, const std::string& reason) {
    return Fail(what, "\"" + std::string(token_) + "\" " + reason);
  }
  // Reports a break found after the items were read, at the line given.
  bool FailAt(int line, const std::string& what, const std::string& reason) {
    item_line_ = line;
    return Fail(what, reason);
  }

  // True when only blanks and line ends are left.
  bool AtEnd() const;

  int ItemLine() const { return item_line_; }
  const std::string& Error() const { return error_; }

 private:
  static bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
  void CountLine(size_t k);
  bool StartItem(const std::string& what);
  void EndItem();
  bool Fail(const std::string& what, const std::string& reason);

  std::string_view text_;
  size_t pos_ = 0;
  int line_ = 1;
  int item_line_ = 1;
  std::string_view token_;
  std::string error_;
};

}  // namespace mesa
