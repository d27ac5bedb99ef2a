// Number and text forms of the planner: the free number format of the screen, the same number without
// its blanks as the files hold it, the "#" and "\ \" fields, and the reading of a typed or
// stored number. Pure functions, shared by the screen and the file services.
#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace mesa {

// The value rounded to 7 significant digits, trailing zeros dropped, no leading zero before the
// point (".5", "-.25"), no trailing point ("18"), exponent form when fixed notation would need
// more than 7 digits ("1.234568E+07", "1E-08"). This is the file form of a number.
std::string PlainNumber(float value);

// The screen's free format: a blank or "-", the digits of PlainNumber, one blank (" 5 ", "-.5 ").
std::string FreeNumber(float value);

// A "#" field such as "##", "########", "##.##" or "#######.##": the value rounded half away
// from zero to the format's decimals, right-aligned in a field as wide as the format, a leading
// "0" before the point when there is room. A value too wide for the field is shown in the widest
// form that fits it: with fewer decimals ("123.5" in "##.##"), else in exponent form with as many
// digits as fit ("1.5E+09" in "########"); only where not even that fits (a field of 3 or 4
// places), "%" followed by the value with the format's decimals. REQUIRES: format made of '#'
// with at most one '.'.
std::string UsingNumber(std::string_view format, float value);

// A "\  \" field: the text cut or padded with blanks to the width of the format (its length).
std::string UsingText(std::string_view format, std::string_view text);

// Reads a number: optional blanks, an optional sign, digits with an optional point (at least
// one digit), an optional exponent ("E" or "e", optional sign, digits), optional blanks. Empty
// text is not a number here (the caller decides what empty means). Values beyond the float
// range, "nan", "inf" and hex give no value.
std::optional<float> ParseNumber(std::string_view text);

// Bytes of a file or of an answer, made safe to show. On the screen a control byte, DEL or a
// byte from 0x80 on is a "?" (the screen holds one byte a cell and shows ASCII only); in a
// diagnostic on standard error it is written "\xHH", so that no escape sequence from a file
// reaches the terminal and the byte can still be told.
bool IsShownAsIs(char ch);
std::string ScreenSafeText(std::string_view text);
std::string DiagnosticText(std::string_view text);

// `text` cut in its middle to at most `width` bytes, the cut marked "...": a long path keeps its
// start and its file name. Texts that fit come back whole. REQUIRES: width >= 3.
std::string ShortenMiddle(std::string_view text, std::size_t width);

// True when the value is a whole number (infinity counts as whole, NaN does not); a count or a
// number of a table is checked with this before it is rounded for use.
inline bool IsWhole(float v) { return std::floor(v) == v; }

// True when the text can be stored as a text item of the planner's files, which are written in
// double quotes one record a line: no double quote, no line end.
inline bool FitsTextItem(std::string_view text) {
  return text.find_first_of("\"\r\n") == std::string_view::npos;
}

}  // namespace mesa
