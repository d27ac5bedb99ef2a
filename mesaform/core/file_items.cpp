/*
 * Writes and reads the comma-separated items of a file, numbers plain and texts in double quotes.
 * The writer keeps appending after a bad value and remembers the first failure in its status, so
 * the status must be checked before the output is used. The reader takes each item in three steps:
 * skip to its start, cut out and check the token, then step past one separator.
 */
#include "core/file_items.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace mesa {

// What ParseNumber refuses gets a second try, accepted only below 1 in size: a token such as 1E-05
// passes here, 2.5E3 does not. The plus sign is removed because from_chars does not take one. The
// negated comparison also refuses NaN.
std::optional<float> ParseFileNumber(std::string_view tok) {
  if (const std::optional<float> v = ParseNumber(tok)) return v;
  std::string_view body = tok;
  if (!body.empty() && body.front() == '+') body.remove_prefix(1);
  const char* const end = body.data() + body.size();
  double d = 0;
  const auto [ptr, ec] = std::from_chars(body.data(), end, d);
  if (ec != std::errc() || ptr != end || !(std::fabs(d) < 1)) return std::nullopt;
  return static_cast<float>(d);
}

bool AppendFileNumber(std::string& out, float value) {
  if (!std::isfinite(value)) return false;
  out += PlainNumber(value);
  return true;
}

// A value that is not finite leaves its field empty after the separator.
void RecordWriter::Number(float v, const char* what) {
  Separate();
  if (!AppendFileNumber(out_, v) && status_.Ok) {
    status_ = Status::Unwritable(std::string(what) + ": the value is not a finite number");
  }
}

void RecordWriter::Text(const std::string& s, const std::string& what) {
  Separate();
  if (!FitsTextItem(s) && status_.Ok) {
    status_ = Status::Unwritable(what + ": \"" + s + "\" holds a double quote or a line end, which the file cannot hold");
  }
  out_ += '"';
  out_ += s;
  out_ += '"';
}

// v changes only on success. An item that starts with a comma gives an empty token and fails,
// whereas an empty unquoted text is accepted.
bool ItemReader::Number(const std::string& what, float& v) {
  if (!StartItem(what)) return false;
  const size_t start = pos_;
  while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != ' ' && !IsLineEnd(text_[pos_])) ++pos_;
  const std::string_view tok = text_.substr(start, pos_ - start);
  if (tok.empty()) return Fail(what, "a number is missing");
  const std::optional<float> n = ParseFileNumber(tok);
  if (!n) return Fail(what, "\"" + std::string(tok) + "\" is not a number");
  v = *n;
  token_ = tok;
  EndItem();
  return true;
}

bool ItemReader::Text(const std::string& what, std::string& v) {
  if (!StartItem(what)) return false;
  if (text_[pos_] == '"') {
    const size_t close = text_.find('"', pos_ + 1);
    if (close == std::string_view::npos) return Fail(what, "the file ends inside the quoted text");
    const std::string_view body = text_.substr(pos_ + 1, close - pos_ - 1);
    // A text that the writer could not write back would make the problem impossible to save.
    if (body.find_first_of("\r\n") != std::string_view::npos) return Fail(what, "a line end inside the quoted text");
    v.assign(body);
    pos_ = close + 1;
    if (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != ' ' && !IsLineEnd(text_[pos_])) {
      return Fail(what, "text follows the closing quote");
    }
  } else {
    // Spaces inside an unquoted text are kept and trailing ones dropped; a text containing a comma
    // has to be quoted.
    const size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != ',' && !IsLineEnd(text_[pos_])) ++pos_;
    std::string_view tok = text_.substr(start, pos_ - start);
    while (!tok.empty() && tok.back() == ' ') tok.remove_suffix(1);
    if (tok.find('"') != std::string_view::npos) return Fail(what, "a double quote inside an unquoted text");
    v.assign(tok);
  }
  EndItem();
  return true;
}

bool ItemReader::AtEnd() const {
  for (size_t k = pos_; k < text_.size(); ++k)
    if (text_[k] != ' ' && !IsLineEnd(text_[k])) return false;
  return true;
}

// A CR followed by LF is not counted, its LF is, so each of the three line-end styles adds one
// line.
void ItemReader::CountLine(size_t k) {
  if (text_[k] == '\n' || (text_[k] == '\r' && (k + 1 >= text_.size() || text_[k + 1] != '\n'))) ++line_;
}

bool ItemReader::StartItem(const std::string& what) {
  while (pos_ < text_.size() && (text_[pos_] == ' ' || IsLineEnd(text_[pos_]))) CountLine(pos_++);
  // Set after the skipping, so errors name the line where the item starts, not where the previous
  // one ended.
  item_line_ = line_;
  if (pos_ >= text_.size()) return Fail(what, "the file ends before this item");
  return true;
}

// Takes at most one comma, and only on the same line. In "1,,2" the second number therefore starts
// at a comma and is reported missing.
void ItemReader::EndItem() {
  while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  if (pos_ < text_.size() && text_[pos_] == ',') ++pos_;
}

// Keeps the first error and always returns false, so callers can return its result directly.
bool ItemReader::Fail(const std::string& what, const std::string& reason) {
  if (error_.empty()) error_ = what + " (line " + std::to_string(item_line_) + "): " + reason;
  return false;
}

}  // namespace mesa
