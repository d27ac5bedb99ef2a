// Number texts: the free format, the "#" and "\ \" fields, and the reading of typed numbers.
#include <gtest/gtest.h>

#include <cfloat>

#include "base/number_format.h"

namespace mesa {
namespace {

struct FreeCase {
  float value;
  const char* text;
};

// The cases pin down where the exponent form begins. 1234567 still fits in seven digits, but
// 12345678 needs eight and is rounded to 1.234568E+07. Likewise .0000001 fits in seven places,
// while 1.5e-7 would need eight. Negative zero shows no minus.
TEST(FreeNumber, SignBlankSevenDigitsAndTrailingBlank) {
  const FreeCase cases[] = {
      {0.0f, " 0 "},          {-0.0f, " 0 "},          {5.0f, " 5 "},
      {-5.0f, "-5 "},         {0.5f, " .5 "},          {-0.25f, "-.25 "},
      {1350.0f, " 1350 "},    {42.69f, " 42.69 "},     {0.1f, " .1 "},
      {1.0f / 3, " .3333333 "}, {2.0f / 3, " .6666667 "}, {123.456f, " 123.456 "},
      {1234567.0f, " 1234567 "}, {12345678.0f, " 1.234568E+07 "}, {1e7f, " 1E+07 "},
      {1e-7f, " .0000001 "},  {1.5e-7f, " 1.5E-07 "},  {-2.5e-12f, "-2.5E-12 "},
      {FLT_MAX, " 3.402823E+38 "}, {100.0f, " 100 "},  {0.01f, " .01 "},
  };
  for (const auto& c : cases) EXPECT_EQ(FreeNumber(c.value), c.text) << c.value;
}

// The blank that holds a positive number's sign goes, but a minus stays.
TEST(PlainNumber, FileFormHasNoBlanks) {
  EXPECT_EQ(PlainNumber(0.5f), ".5");
  EXPECT_EQ(PlainNumber(1350.0f), "1350");
  EXPECT_EQ(PlainNumber(-18.0f), "-18");
  EXPECT_EQ(PlainNumber(12345678.0f), "1.234568E+07");
}

struct UsingCase {
  const char* format;
  float value;
  const char* text;
};

// The sign takes one of the places: -12 in "####" leaves one blank. 12.25 is exact in binary, so
// its rounding to 12.3 shows a true half going away from zero, whereas 12.345f and 1.005f are
// decided by the float's real value.
TEST(UsingNumber, RoundedRightAlignedAsWideAsTheFormat) {
  const UsingCase cases[] = {
      {"#######.##", 42.6907f, "     42.69"},
      {"#######.##", 31.6228f, "     31.62"},
      {"########", 400.0f, "     400"},
      {"########", 2.5f, "       3"},   // half away from zero
      {"########", -2.5f, "      -3"},
      {"##", 5.0f, " 5"},
      {"###", 999.4f, "999"},
      {"####", -12.0f, " -12"},
      {"#####", 0.0f, "    0"},
      {"##.##", 0.5f, " 0.50"},
      {"##.##", -0.5f, "-0.50"},
      {"##.##", -0.001f, " 0.00"},      // no minus on a value that rounds to zero
      {"###.##", 12.345f, " 12.35"},    // 12.345f lies just above 12.345
      {"###.##", 1.005f, "  1.00"},     // 1.005f lies just below 1.005
      {"######.#", 12.25f, "    12.3"},
      {"#######.##", 1234567.0f, "1234567.00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UsingNumber(c.format, c.value), c.text) << c.format << " " << c.value;
}

TEST(UsingNumber, TooWideGivesPercentAndTheNumber) {
  // Fields of a few places, where not even the exponent form fits.
  EXPECT_EQ(UsingNumber("##", 123.0f), "%123");
  // The minus counts towards the width, so this needs four places and the field has three.
  EXPECT_EQ(UsingNumber("###", -123.0f), "%-123");
  // The width is judged after rounding: 999.5 becomes 1000, which no longer fits three places.
  EXPECT_EQ(UsingNumber("###", 999.5f), "%1000");
  EXPECT_EQ(UsingNumber("####", 12345.0f), "%12345");
}

// Decimals are given up first: 99.999 would be "100.00", six wide in a field of five, so it is
// shown as "100.0". When even the whole number is too wide, the exponent form keeps as many
// decimals as fit. 99999999.0f is stored as 100000000, hence "1.00E+08".
TEST(UsingNumber, TooWideForItsDecimalsFitsWithFewerOrInExponentForm) {
  const struct {
    const char* format;
    float value;
    const char* text;
  } cases[] = {
      {"##.##", 99.999f, "100.0"},
      {"##.##", -123.45f, " -123"},
      {"##.##", 1234.5f, " 1235"},
      {"##.##", -12345.0f, "-1E+04"},  // wider than the field: "%" below
      {"###.##", 1e10f, " 1E+10"},
      {"###.##", -10000.0f, "-10000"},
      {"###.##", -1.53e8f, "-2E+08"},
      {"########", 1.234567e9f, "1.23E+09"},
      {"########", -123456789.0f, "-1.2E+08"},
      {"########", 99999999.0f, "1.00E+08"},
      {"######.#", 1234567.0f, " 1234567"},
      {"#######.##", 3e38f, "3.0000E+38"},
  };
  for (const auto& c : cases) {
    const std::string shown = UsingNumber(c.format, c.value);
    // A text wider than its format marks a case where nothing fits, as with the six characters of
    // "-1E+04" in a field of five. The result then differs from the listed text, so just its
    // leading "%" is checked.
    if (std::string_view(c.format).size() < std::string_view(c.text).size()) {
      EXPECT_EQ(shown.front(), '%') << c.format << " " << c.value;
      continue;
    }
    EXPECT_EQ(shown, c.text) << c.format << " " << c.value;
    // Catches a listed text that is itself too short, since columns line up only when the result
    // fills the field.
    EXPECT_EQ(shown.size(), std::string_view(c.format).size()) << c.format << " " << c.value;
  }
}

// Each byte is judged by itself: the two bytes of one UTF-8 letter become two question marks, or
// two hex escapes in the diagnostic form.
TEST(SafeText, ControlDelAndEightBitBytesAreMarked) {
  const struct {
    // A view carries its own length, which the last case needs: its zero byte would end a plain C
    // string after the "A".
    std::string_view Raw;
    const char* Screen;
    const char* Diagnostic;
  } cases[] = {
      {"PLAIN ~ TEXT", "PLAIN ~ TEXT", "PLAIN ~ TEXT"},
      {"\x1B[2J", "?[2J", "\\x1B[2J"},
      {"CAF\xC3\x89", "CAF??", "CAF\\xC3\\x89"},
      {"\x7F\x80\xFF", "???", "\\x7F\\x80\\xFF"},
      {std::string_view("A\0B\t\r\n", 6), "A?B???", "A\\x00B\\x09\\x0D\\x0A"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScreenSafeText(c.Raw), c.Screen) << c.Raw;
    EXPECT_EQ(DiagnosticText(c.Raw), c.Diagnostic) << c.Raw;
  }
}

// The three dots count towards the width. At 15 there are 12 characters left, six for each end; at
// 8 there are five, and the odd one goes to the end. A text exactly as wide as allowed is left
// alone, and a width of 3 has room for the dots only.
TEST(ShortenMiddle, KeepsTheStartAndTheEndWithinTheWidth) {
  EXPECT_EQ(ShortenMiddle("short/path.msf", 14), "short/path.msf");
  EXPECT_EQ(ShortenMiddle("a-long-folder-name/p.msf", 15), "a-long.../p.msf");
  EXPECT_EQ(ShortenMiddle("abcdefghij", 8), "ab...hij");
  EXPECT_EQ(ShortenMiddle("abcdefghij", 3), "...");
}

// Both backslashes count as places, so four blanks between them make a field of six, and an empty
// text still fills it with blanks.
TEST(UsingText, LeftAlignedCutOrPadded) {
  EXPECT_EQ(UsingText("\\           \\", "OFFICE"), "OFFICE       ");
  EXPECT_EQ(UsingText("\\    \\", "WAREHOUSES"), "WAREHO");
  EXPECT_EQ(UsingText("\\    \\", ""), "      ");
}

TEST(ParseNumber, AcceptsSignPointAndExponent) {
  const std::pair<const char*, float> ok[] = {
      {"12", 12.0f}, {"-.5", -0.5f}, {"+3", 3.0f},   {"1E3", 1000.0f}, {"1e-3", 0.001f},
      {" 7 ", 7.0f}, {"3.", 3.0f},   {".5E+2", 50.0f}, {"0", 0.0f},    {"2.5", 2.5f},
      {"3.4E38", 3.4e38f},
  };
  for (const auto& [text, value] : ok) {
    const auto v = ParseNumber(text);
    // Stops the test here, since the next line reads the value and an empty optional has none.
    ASSERT_TRUE(v.has_value()) << text;
    EXPECT_EQ(*v, value) << text;
  }
}

// The whole text has to be a number, so "5a" and "1 2" fail despite a good start. "nan", "inf" and
// "0x10" are spellings that strtod would take. 4e38 fits a double but not a float, and 1e400 fits
// neither.
TEST(ParseNumber, RefusesEverythingElse) {
  for (const char* text : {"", "  ", "abc", "nan", "NaN", "inf", "-inf", "0x10", "1e", "1e+",
                           "1e400", "4e38", "--1", "1.2.3", "1,5", "E5", ".", "-", "1 2", "5a",
                           "1d3"})
    EXPECT_FALSE(ParseNumber(text).has_value()) << '"' << text << '"';
}

}  // namespace
}  // namespace mesa
