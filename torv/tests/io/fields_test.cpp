// Field editing of the report and the numeric fields of the deck.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "io/fields.h"
#include "io/names.h"
#include "io/report.h"

namespace torv {
namespace {

TEST(EditF, TableOfCases) {
  struct Case {
    double v;
    int w, d;
    const char* want;
  };
  const Case cases[] = {
      {0.5, 6, 3, "  .500"},        {-0.5, 6, 3, " -.500"},       {0.0, 8, 3, "    .000"},
      {1.0, 5, 4, "*****"},          {0.99996, 5, 4, "*****"},     {0.99994, 5, 4, ".9999"},
      {12.3456, 8, 3, "  12.346"},   {-12.3456, 7, 3, "-12.346"},  {-123.456, 7, 3, "*******"},
      {999.9996, 8, 3, "1000.000"},  {1e10, 8, 3, "********"},     {884.569, 9, 3, "  884.569"},
      // The exact binary value is rounded: 2.675 is 2.67499999..., 0.125 is a true tie (to even).
      {2.675, 6, 2, "  2.67"},       {0.125, 5, 2, "  .12"},       {0.375, 5, 2, "  .38"},
      // A negative value that rounds to zero keeps its sign where the field has room for it.
      {-0.00004, 5, 4, ".0000"},     {-0.0004, 6, 3, " -.000"},    {-1.0e-17, 5, 4, ".0000"},
      {-1.0e-17, 6, 4, "-.0000"},    {-0.0, 6, 3, "  .000"},       {-0.4, 2, 0, "-0"},
      {-0.00006, 6, 4, "-.0001"},    {120.0, 10, 2, "    120.00"}, {-3.844, 11, 3, "     -3.844"},
      {std::numeric_limits<double>::quiet_NaN(), 6, 3, "******"},
      {std::numeric_limits<double>::infinity(), 6, 3, "******"},
  };
  for (const Case& c : cases) EXPECT_EQ(EditF(c.v, c.w, c.d), c.want) << c.v << " in F" << c.w << "." << c.d;
}

// The editing as printf's %.*f gives it, through to_chars: the baseline the integer path of
// EditF must match on every value.
std::string EditFByToChars(double v, int w, int d) {
  const size_t width = static_cast<size_t>(w);
  if (!std::isfinite(v)) return std::string(width, '*');
  char buf[400];
  char* first = buf + 1;
  const auto [last, ec] = std::to_chars(first, buf + sizeof buf, std::fabs(v), std::chars_format::fixed, d);
  if (ec != std::errc()) return std::string(width, '*');
  if (last - first > 1 && first[0] == '0' && first[1] == '.') ++first;
  const bool zero = std::find_if(first, last, [](char c) { return c >= '1' && c <= '9'; }) == last;
  if (v < 0.0 && (!zero || static_cast<size_t>(last - first) < width)) *--first = '-';
  const size_t len = static_cast<size_t>(last - first);
  if (len > width) return std::string(width, '*');
  return std::string(width - len, ' ') + std::string(first, len);
}

TEST(EditF, TheIntegerPathEditsAsToCharsDoes) {
  std::mt19937_64 random(20261224);
  std::vector<double> values = {0.0, -0.0, 0.5, 0.125, 0.375, 2.5, 1e-320, -4.9e-324, 0.0005, 0.00049999999999999999,
                                999999999.5, 9.999999999999999e17, 1e18, 123456789012345678.0, 1e300,
                                std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max()};
  // Exact binary ties at every number of decimals: k/2 10^-d and k/8 10^-d where they are exact.
  for (int k = -41; k <= 41; k += 2) {
    for (const double scale : {1.0, 0.1, 0.01, 1e-3, 1e-4, 1e-5}) values.push_back(k * 0.5 * scale);
    values.push_back(k / 8.0);
    values.push_back(k / 1024.0);
  }
  // Random values over the whole range of magnitudes, doubles and floats as the report holds them.
  std::uniform_real_distribution<double> exponent(-30.0, 20.0);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  for (int i = 0; i < 20000; ++i) {
    const double x = mantissa(random) * std::pow(10.0, exponent(random));
    values.push_back(x);
    values.push_back(static_cast<float>(x));
  }
  // Values next to a rounding boundary: a hair either side of k.5 10^-d.
  for (int i = 0; i < 2000; ++i) {
    const double boundary = (static_cast<double>(random() % 2000000) + 0.5) / 1000.0;
    values.push_back(std::nextafter(boundary, 0.0));
    values.push_back(boundary);
    values.push_back(std::nextafter(boundary, 1e9));
  }
  // Every number of decimals of the integer path and beyond it, widths either side of 32 columns.
  for (const double v : values) {
    for (const int d : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12}) {
      for (const int w : {2, 5, 8, 12, 17, 25, 32, 33}) ASSERT_EQ(EditF(v, w, d), EditFByToChars(v, w, d)) << v << " in F" << w << "." << d;
    }
  }
}

TEST(EditF, SinglePrecisionValueIsEditedAsHeld) {
  // A float is edited from its own binary value, not from the decimal it was read as.
  EXPECT_EQ(EditF(0.1f, 10, 9), ".100000001");
  EXPECT_EQ(EditF(0.1, 10, 9), ".100000000");
  EXPECT_EQ(EditF(0.3f, 12, 9), "  .300000012");
}

TEST(EditIA, IntegersAndNames) {
  EXPECT_EQ(EditI(5, 3), "  5");
  EXPECT_EQ(EditI(-12, 3), "-12");
  EXPECT_EQ(EditI(1000, 3), "***");
  EXPECT_EQ(EditI(-5, 2), "-5");
  EXPECT_EQ(EditA("AB", 5), "AB   ");
  EXPECT_EQ(EditA("ABCDEFG", 5), "ABCDE");
  EXPECT_EQ(EditA("", 3), "   ");
}

TEST(DeckFields, Integers) {
  struct Case {
    const char* text;
    std::optional<int32_t> want;
  };
  const Case cases[] = {
      {"    5", 5},        {"     ", 0},       {"", 0},          {"+7", 7},
      {"  - 5", -5},       {"1 2", 12},        {"-2147483648", INT32_MIN},
      {"2147483647", INT32_MAX},               {"2147483648", std::nullopt},
      {"5.0", std::nullopt},                   {"abc", std::nullopt},
      {"-", std::nullopt}, {"0x10", std::nullopt}, {"1e3", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseIntegerField(c.text), c.want) << '"' << c.text << '"';
}

TEST(DeckFields, Reals) {
  struct Case {
    const char* text;
    std::optional<double> want;
  };
  const Case cases[] = {
      {"       2.5", 2.5},  {"25", 25.0},          {".5", 0.5},          {"5.", 5.0},
      {"1.5E2", 150.0},     {"1.5d2", 150.0},      {"-3e-1", -0.3},      {"          ", 0.0},
      {"1 2.5", 12.5},      {"1e-400", 0.0},       {"+.25", 0.25},
      {"nan", std::nullopt}, {"inf", std::nullopt}, {"-infinity", std::nullopt},
      {"0x1p3", std::nullopt}, {"1e400", std::nullopt}, {".", std::nullopt},
      {"1.2.3", std::nullopt}, {"e5", std::nullopt},  {"1e", std::nullopt}, {"1,5", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseRealField(c.text), c.want) << '"' << c.text << '"';
}

TEST(DeckFields, SinglesAreRoundedOnceToFloat) {
  EXPECT_EQ(ParseSingleField("0.1"), 0.1f);
  EXPECT_EQ(ParseSingleField("16777217"), 16777216.0f);
  EXPECT_EQ(ParseSingleField("1e39"), std::nullopt);  // beyond the float range
  EXPECT_EQ(ParseSingleField("inf"), std::nullopt);
  EXPECT_EQ(ParseSingleField(""), 0.0f);
}

TEST(DeckFields, DeviceNames) {
  EXPECT_EQ(ClassifyName("CON"), DeviceName::Console);
  EXPECT_EQ(ClassifyName("user"), DeviceName::Console);
  EXPECT_EQ(ClassifyName("Prn"), DeviceName::Printer);
  EXPECT_EQ(ClassifyName("LPT1"), DeviceName::Printer);
  EXPECT_EQ(ClassifyName("CON.txt"), DeviceName::None);
  EXPECT_EQ(ClassifyName("LPT2"), DeviceName::None);
  EXPECT_EQ(ClassifyName("plant.rpt"), DeviceName::None);
}

// The real fields against strtod and strtof, which read them before: the same value, bit for bit,
// on random fields of every form the syntax allows, from subnormal to just below overflow.
TEST(RealFields, ReadAsStrtodAndStrtofReadThem) {
  std::mt19937_64 random(1224);
  const auto digits = [&](int n) {
    std::string d;
    for (int i = 0; i < n; ++i) d += static_cast<char>('0' + random() % 10);
    return d;
  };
  std::vector<std::string> fields = {"1.", ".5", "+7", "-0", "1E-320", "2.5D-45", "1e-46", "3.4028235E38",
                                     "1.7976931348623157E308", "4.9E-324", "0.000000000000000000001",
                                     // Either side of the digits and decimals that a float or a
                                     // double holds exactly.
                                     "1677721.6", "1677721.7", "-16777216", "0.0000000001", "0.00000000001",
                                     "9007199254740992", "9007199254740993", ".0000000000000000000001",
                                     ".00000000000000000000001", "000000000000000000000012.5"};
  for (int i = 0; i < 30000; ++i) {
    std::string f = random() % 3 == 0 ? "-" : (random() % 4 == 0 ? "+" : "");
    const int whole = static_cast<int>(random() % 7);
    const int decimals = static_cast<int>(random() % 7);
    f += digits(whole);
    if (decimals > 0 || whole == 0) f += "." + digits(std::max(decimals, 1));
    if (random() % 2 == 0) {
      f += "EeDd"[random() % 4];
      f += random() % 2 == 0 ? "-" : "";
      f += std::to_string(random() % 330);
    }
    fields.push_back(f);
  }
  for (const std::string& f : fields) {
    std::string c = f;
    for (char& ch : c)
      if (ch == 'D' || ch == 'd') ch = 'e';
    errno = 0;
    const double d = std::strtod(c.c_str(), nullptr);
    const bool doubleBeyond = errno == ERANGE && std::isinf(d);
    errno = 0;
    const float s = std::strtof(c.c_str(), nullptr);
    const bool singleBeyond = errno == ERANGE && std::isinf(s);
    // Blanks anywhere in the field are ignored.
    const std::string spaced = " " + f.substr(0, f.size() / 2) + " " + f.substr(f.size() / 2);
    for (const std::string& field : {f, spaced}) {
      const std::optional<double> rd = ParseRealField(field);
      const std::optional<float> rs = ParseSingleField(field);
      ASSERT_EQ(rd.has_value(), !doubleBeyond) << field;
      ASSERT_EQ(rs.has_value(), !singleBeyond) << field;
      if (rd) {
        ASSERT_EQ(std::bit_cast<uint64_t>(*rd), std::bit_cast<uint64_t>(d)) << field;
      }
      if (rs) {
        ASSERT_EQ(std::bit_cast<uint32_t>(*rs), std::bit_cast<uint32_t>(s)) << field;
      }
    }
  }
}

}  // namespace
}  // namespace torv
