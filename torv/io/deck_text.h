// A deck held as text, read record by record: the fields of the current record by their columns,
// and a diagnostic that names the deck, the line, the record expected and the columns of anything
// refused. It takes text, not a file, so the same reader serves files, the console and tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace torv {

// Longest line taken from the console or the deck. A deck record is read from columns 1 to 80
// and a file name is shorter than the system's path limit; anything longer is not such a line,
// and the bound keeps a device such as /dev/zero from filling memory.
inline constexpr size_t MaxLineLength = 4096;

// The most of a deck that is read: far beyond any deck the model can hold (about 40,000 records of
// 80 columns fill every table), and a bound on what a device or an endless pipe can make it hold.
inline constexpr size_t MaxDeckBytes = size_t{64} << 20;

// Field text as a diagnostic shows it: a control character (a carriage return, a NUL) would garble
// or cut the one line of the message, so each is written as \xHH.
std::string Quoted(std::string_view field);

class DeckText {
 public:
  // text is not copied and must outlive the reader. label names the deck in diagnostics. cut says
  // that text is only the first part of a longer deck, so that running out of it is not its end.
  DeckText(std::string_view text, std::string label, bool cut = false)
      : text_(text), label_(std::move(label)), cut_(cut) {}

  // The deck goes on in more once text is used up (the console deck is read in two parts, the
  // report's name being asked between them); lines keep their numbers.
  void Continue(std::string_view more, bool cut) {
    text_ = more;
    pos_ = 0;
    cut_ = cut;
  }

  // The next record, as the kind of record expected: name ("routing record"), its number within
  // its kind and the product type it belongs to when not 0, named in diagnostics as "routing
  // record 3 of product type 2". The name must outlive the record (a literal). Throws RunError
  // when the deck ends first or the line is longer than MaxLineLength.
  void Read(std::string_view name, int32_t number = 0, int32_t productType = 0);

  // The kind of the current record, as diagnostics name it.
  std::string Kind() const;

  // Columns first..last (1-based) of the current record; missing columns read as blanks.
  std::string Columns(int first, int last) const;
  // The part of those columns that the record holds (shorter, or empty, when it ends before
  // them): a numeric field, whose blanks are ignored, is read from it without a copy.
  std::string_view Field(int first, int last) const;

  [[noreturn]] void Refuse(int first, int last, const std::string& why) const;

  int32_t Integer(int first, int last) const;
  double Real(int first, int last) const;
  float Single(int first, int last) const;

  const std::string& Label() const { return label_; }

 private:
  // A real field that is not read: no number at all, or one beyond range (the field's largest
  // magnitude and precision).
  [[noreturn]] void RefuseReal(int first, int last, const char* range) const;

  std::string_view text_;
  size_t pos_ = 0;
  std::string label_;
  bool cut_ = false;
  // The kind of the current record, formed into words only for a diagnostic.
  std::string_view kindName_;
  int32_t kindNumber_ = 0;
  int32_t kindType_ = 0;
  std::string_view line_;
  int32_t lineNumber_ = 0;
};

}  // namespace torv
