// Field editing of the report and the numeric fields of the deck.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

}  // namespace
}  // namespace torv
