/*
 * Walks the deck text line by line and cuts numbered columns out of the current line. Read finds
 * the next line and remembers which record it is meant to be; the column and number readers then
 * work on that line until the next Read. Refusals are worded from the same remembered state, so a
 * message names the record, line and columns without the caller passing them.
 */
#include "io/deck_text.h"

#include <optional>

#include "io/fields.h"
#include "io/run_error.h"

namespace torv {

// Keeps a quoted field on one printable line: a carriage return comes out as \x0d. The cast to
// unsigned matters where char is signed, as bytes from 0x80 up would otherwise count as below
// 0x20; they pass unchanged.
std::string Quoted(std::string_view field) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string out;
  for (const char ch : field) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += Hex[c >> 4];
      out += Hex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

std::string DeckText::Kind() const {
  // A zero number or type is left out; with 2 and 3 the result reads "routing record 2 of product
  // type 3".
  std::string kind(kindName_);
  if (kindNumber_ != 0) kind += " " + std::to_string(kindNumber_);
  if (kindType_ != 0) kind += " of product type " + std::to_string(kindType_);
  return kind;
}

void DeckText::Read(std::string_view name, int32_t number, int32_t productType) {
  // Set before any check, so that a failure names the record that was wanted. The line number gets
  // + 1 in where() because lineNumber_ still counts the previous line.
  kindName_ = name;
  kindNumber_ = number;
  kindType_ = productType;
  const auto where = [&] { return label_ + ":" + std::to_string(lineNumber_ + 1) + ": "; };
  const size_t newline = text_.find('\n', pos_);
  const size_t end = newline == std::string_view::npos ? text_.size() : newline;
  // The bound is on the record, so that a CR LF line end reads as its LF form.
  const size_t length = end - pos_ - (end > pos_ && text_[end - 1] == '\r' ? 1 : 0);
  if (length > MaxLineLength)
    throw RunError(where() + Kind() + ": the line is longer than " + std::to_string(MaxLineLength) +
                   " characters (a record is read from columns 1 to 80)");
  // Without a line end in a cut text, this line may itself be incomplete, so it is refused rather
  // than read short. Testing this before the end of the text keeps a cut deck from being reported
  // as one that ended.
  if (newline == std::string_view::npos && cut_)
    throw RunError(where() + Kind() + ": the input deck is longer than the " + std::to_string(MaxDeckBytes) +
                   " bytes that are read of it");
  if (pos_ >= text_.size()) throw RunError(where() + "the input deck ends before the " + Kind());
  line_ = text_.substr(pos_, length);
  pos_ = newline == std::string_view::npos ? text_.size() : newline + 1;
  ++lineNumber_;
}

std::string DeckText::Columns(int first, int last) const {
  std::string s;
  // Columns count from 1 and both ends are included: 6 to 10 starts at offset 5 and takes 5
  // characters.
  const size_t from = static_cast<size_t>(first - 1);
  if (from < line_.size()) s = line_.substr(from, static_cast<size_t>(last - first + 1));
  s.resize(static_cast<size_t>(last - first + 1), ' ');
  return s;
}

// Unlike Columns this does not pad: a short line gives a shorter view, or an empty one.
std::string_view DeckText::Field(int first, int last) const {
  const size_t from = static_cast<size_t>(first - 1);
  if (from >= line_.size()) return {};
  return line_.substr(from, static_cast<size_t>(last - first + 1));
}

void DeckText::Refuse(int first, int last, const std::string& why) const {
  throw RunError(label_ + ":" + std::to_string(lineNumber_) + ": " + Kind() + ", columns " + std::to_string(first) +
                 "-" + std::to_string(last) + ": \"" + Quoted(Columns(first, last)) + "\" " + why);
}

int32_t DeckText::Integer(int first, int last) const {
  // Refuse always throws, so the value is taken only when there is one.
  const std::optional<int32_t> v = ParseIntegerField(Field(first, last));
  if (!v) Refuse(first, last, "is not a whole number");
  return *v;
}

void DeckText::RefuseReal(int first, int last, const char* range) const {
  const std::string_view field = Field(first, last);
  // Tells a well-formed number that does not fit from text that is no number: 1E39 is too large
  // for Single, though Real accepts it.
  Refuse(first, last,
         IsRealFieldSyntax(field) ? std::string("is beyond the range of the field, magnitudes up to ") + range
                                  : std::string("is not a number"));
}

double DeckText::Real(int first, int last) const {
  const std::optional<double> v = ParseRealField(Field(first, last));
  if (!v) RefuseReal(first, last, "1.797693E308 (double precision)");
  return *v;
}

float DeckText::Single(int first, int last) const {
  const std::optional<float> v = ParseSingleField(Field(first, last));
  if (!v) RefuseReal(first, last, "3.402823E38 (single precision)");
  return *v;
}

}  // namespace torv
