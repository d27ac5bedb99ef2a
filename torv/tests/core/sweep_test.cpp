// Sweeps: the text of a sweep read and refused, names resolved against the model, and the points
// of a grid equal to the model built with the point's values.
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>
#include <vector>

#include "core/sweep.h"

namespace torv {
namespace {

TEST(SweepText, ValueLists) {
  // The part left of '=' is expected back unchanged in written; target is what follows its colon,
  // still as text, and empty when there is no colon.
  struct Case {
    const char* text;
    SweepParameter parameter;
    const char* written;
    const char* target;
    std::vector<double> values;
  };
  const Case cases[] = {
      {"N=5", SweepParameter::Population, "N", "", {5}},
      {"N=1,4,9", SweepParameter::Population, "N", "", {1, 4, 9}},
      {"N=3..7", SweepParameter::Population, "N", "", {3, 4, 5, 6, 7}},
      {"vehicles=1..10/4", SweepParameter::Vehicles, "vehicles", "", {1, 4, 7, 10}},
      {"servers:MILL=2..4", SweepParameter::Servers, "servers:MILL", "MILL", {2, 3, 4}},
      {"time:3=0.5..1.5/3", SweepParameter::Time, "time:3", "3", {0.5, 1.0, 1.5}},
      {"time:LATHE=1.5..3.2", SweepParameter::Time, "time:LATHE", "LATHE", {1.5, 2.5}},
      {"mix:P1=0,0.25,1", SweepParameter::Mix, "mix:P1", "P1", {0, 0.25, 1}},
      {"mix:P1=0.2..0.2/1", SweepParameter::Mix, "mix:P1", "P1", {0.2}},
  };
  for (const Case& c : cases) {
    SweepAxis axis;
    EXPECT_EQ(ParseSweepAxis(c.text, axis), "") << c.text;
    EXPECT_EQ(axis.Parameter, c.parameter) << c.text;
    EXPECT_EQ(axis.Written, c.written) << c.text;
    EXPECT_EQ(axis.Target, c.target) << c.text;
    // The doubles are compared exactly, with no tolerance for the steps of a range.
    EXPECT_EQ(axis.Values, c.values) << c.text;
  }
}

// Range points are checked after they are formed: 1..10/3 has whole ends but gives 1, 5.5, 10, and
// the 5.5 refuses it.
TEST(SweepText, Refusals) {
  struct Case {
    const char* text;
    const char* reason;  // a part of the message
  };
  const Case cases[] = {
      {"N", "no '='"},
      {"speed=1", "unknown parameter 'speed'"},
      {"servers=1..3", "needs a station"},
      {"mix=0.5", "needs a type"},
      {"N:MILL=3", "takes no name"},
      {"N=", "'' is not a number"},
      {"N=1,,3", "'' is not a number"},
      {"N=1..x", "'x' is not a number"},
      {"N=5..3", "ends below its start"},
      {"N=1..5/0", "number of points"},
      {"N=1..5/2.5", "number of points"},
      {"N=1..10/4.0e0x", "number of points"},
      {"N=0..3", "outside 1..245"},
      {"N=246", "outside 1..245"},
      {"N=2.5", "not a whole number"},
      {"N=1..10/3", "not a whole number"},
      {"servers:MILL=0..3", "servers below 1"},
      {"vehicles=-1", "servers below 1"},
      {"servers:MILL=1e7", "more than"},
      {"time:MILL=0", "must be positive"},
      {"mix:P1=1.5", "outside 0..1"},
      {"mix:P1=-0.1,0.5", "outside 0..1"},
      {"N=1..1e9", "more than 100000 values"},
      {"N=1..5/200000", "more than 100000 values"},
      {"N=nan", "not a number"},
      {"time:MILL=inf", "not a number"},
  };
  for (const Case& c : cases) {
    SweepAxis axis;
    const std::string reason = ParseSweepAxis(c.text, axis);
    // An accepted text returns an empty reason, in which no expected part can be found, so wrongly
    // accepting a case fails here too.
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.text << ": " << reason;
  }
}

// The limit is inclusive: 200 x 500 is exactly 100000 points and passes, while 200 x 501 = 100200
// is refused.
TEST(SweepText, GridChecks) {
  std::vector<SweepAxis> axes(2);
  ASSERT_EQ(ParseSweepAxis("N=1..200", axes[0]), "");
  ASSERT_EQ(ParseSweepAxis("servers:1=1..500", axes[1]), "");
  EXPECT_EQ(CheckSweepGrid(axes), "");
  EXPECT_EQ(SweepPointCount(axes), 100000);
  ASSERT_EQ(ParseSweepAxis("servers:1=1..501", axes[1]), "");
  EXPECT_NE(CheckSweepGrid(axes).find("more than 100000 points"), std::string::npos);
  // Parsing into an axis already in use must replace its old values. The grid is now only 200 x 2
  // = 400 points, so the repeated parameter is the reason for the refusal.
  ASSERT_EQ(ParseSweepAxis("N=1,2", axes[1]), "");
  EXPECT_NE(CheckSweepGrid(axes).find("'N' is swept twice"), std::string::npos);
}

// Three workstations and two product types, built through the product phase as a deck would.
std::unique_ptr<Model> Plant(int32_t n) {
  // The stations and the type's fraction are set before its routing is added, each type is
  // summarised into the one shared summary, and only then is the workload completed, the network
  // solved and the measures formed. The sweeps compare against these final figures.
  auto model = std::make_unique<Model>();
  Model& m = *model;
  m.StationCount = 3;
  m.ItemCount = n;
  m.ProductTypeCount = 2;
  // Names are padded to five columns, yet the tests look up 'MILL' and 'P1' without blanks, so a
  // lookup has to disregard the padding. Entry 0 is a filler because stations count from 1; entry
  // 4 is the transport, one past StationCount.
  const char* names[] = {"", "MILL ", "LATHE", "DRILL", "AGV  "};
  const int32_t servers[] = {0, 2, 1, 3, 2};
  for (int32_t i = 1; i <= 4; ++i) {
    m.StationAt(i).StationName = names[i];
    m.StationAt(i).ServerCount = servers[i];
  }
  m.StationAt(4).ProcessingTime = 0.4;
  m.ProductAt(1).ProductTypeName = "P1   ";
  // 0.75 and 0.25 are exact in binary and add up to 1, which suits the bit-for-bit comparison when
  // the mix is swept at its own value.
  m.ProductAt(1).ProductionFraction = 0.75;
  m.ProductAt(1).ItemValue = 1.0;
  m.ProductAt(2).ProductTypeName = "P2   ";
  m.ProductAt(2).ProductionFraction = 0.25;
  m.ProductAt(2).ItemValue = 1.0;
  WorkloadSummary summary;
  AddRoutingOperation(m, 1, 1, 6.0f, 1.0f);
  AddRoutingOperation(m, 1, 2, 3.5f, 1.0f);
  AddRoutingOperation(m, 1, 3, 2.0f, 0.5f);
  SummariseProductType(m, 1, summary);
  AddRoutingOperation(m, 2, 2, 4.25f, 1.0f);
  AddRoutingOperation(m, 2, 3, 7.0f, 1.0f);
  AddRoutingOperation(m, 2, 1, 1.0f, 2.0f);
  SummariseProductType(m, 2, summary);
  CompleteWorkloadModel(m);
  SolveModelNetwork(m);
  ComputeSystemMeasures(m);
  return model;
}

// Stricter than ==: 0.0 and -0.0 count as different, and a NaN equals another with the same bits.
bool Same(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// Parses, checks and then resolves, in the order a sweep needs before RunSweep. The checks are
// EXPECT because ASSERT can't be used in a function that returns a value; a failure is recorded
// and the axes are still returned.
std::vector<SweepAxis> Axes(std::initializer_list<const char*> texts, const Model& m) {
  std::vector<SweepAxis> axes;
  for (const char* text : texts) {
    axes.emplace_back();
    EXPECT_EQ(ParseSweepAxis(text, axes.back()), "") << text;
  }
  EXPECT_EQ(CheckSweepGrid(axes), "");
  EXPECT_EQ(ResolveSweepAxes(m, axes), "");
  return axes;
}

TEST(SweepNames, ResolvedByNameOrNumber) {
  const auto m = Plant(8);
  std::vector<SweepAxis> axes = Axes({"servers:LATHE=1", "time:3=1", "mix:P2=0.5"}, *m);
  EXPECT_EQ(axes[0].Index, 2);
  EXPECT_EQ(axes[1].Index, 3);
  EXPECT_EQ(axes[2].Index, 2);
  struct Case {
    const char* text;
    const char* reason;
  };
  // Station 4 is the transport, so it is refused both by number and as 'AGV'; only the three
  // workstations can be named.
  const Case cases[] = {{"servers:SAW=1", "no workstation 'SAW' (the deck has 3)"},
                        {"servers:4=1", "no workstation '4'"},
                        {"time:AGV=1", "no workstation 'AGV'"},
                        {"mix:P3=0.5", "no product type 'P3' (the deck has 2)"}};
  for (const Case& c : cases) {
    std::vector<SweepAxis> one(1);
    // Parsing succeeds even for unknown names, since it sees no model; the refusal comes from
    // resolving.
    ASSERT_EQ(ParseSweepAxis(c.text, one[0]), "");
    EXPECT_NE(ResolveSweepAxes(*m, one).find(c.reason), std::string::npos) << c.text;
  }
  // A whole name longer than the report's 5 columns is the name.
  auto whole = Plant(8);
  whole->StationAt(1).Name = "MILLING CENTRE";
  EXPECT_EQ(FindWorkstation(*whole, "MILLING CENTRE"), 1);
  // Once Name is set, the short StationName no longer matches. 0 means not found, which is
  // unambiguous because stations count from 1.
  EXPECT_EQ(FindWorkstation(*whole, "MILL"), 0);
  EXPECT_EQ(FindWorkstation(*whole, "1"), 1);
  auto zero = Plant(8);
  // P1 is the only other type, so with its fraction at 0 there is no mix left to scale up for the
  // 0.5 that P2 would leave.
  zero->ProductAt(1).ProductionFraction = 0.0;
  std::vector<SweepAxis> mix(1);
  ASSERT_EQ(ParseSweepAxis("mix:P2=0.5", mix[0]), "");
  EXPECT_NE(ResolveSweepAxes(*zero, mix).find("other product types all have fraction 0"), std::string::npos);
}

// A point whose values are the deck's own gives the deck's figures bit for bit, whatever is swept.
TEST(SweepPoints, TheDecksOwnValuesGiveItsFigures) {
  const auto m = Plant(8);
  // The time value is a factor on the station's times, not minutes, so 1 leaves them as they are.
  // The vehicles are the transport's servers, 2 in this plant.
  for (const char* text : {"N=8", "vehicles=2", "servers:MILL=2", "time:DRILL=1", "mix:P1=0.75"}) {
    std::vector<SweepPoint> points;
    RunSweep(*m, Axes({text}, *m), points);
    ASSERT_EQ(points.size(), 1u);
    ASSERT_TRUE(points[0].Solved) << text;
    EXPECT_TRUE(Same(points[0].ProductionRate, m->System.ProductionRate)) << text;
    EXPECT_TRUE(Same(points[0].TimeInSystem, m->System.TimeInSystem)) << text;
    EXPECT_EQ(points[0].Bottleneck, m->BottleneckStation) << text;
    for (int32_t i = 1; i <= 4; ++i)
      EXPECT_TRUE(Same(points[0].Utilization[i], ComputeStationTableRow(*m, i).ServerUtilization)) << text;
    EXPECT_TRUE(Same(points[0].TypeRate[2], m->System.NumberPerHour[2])) << text;
  }
}

// A grid, the first axis slowest; each point as the model built with its values directly.
TEST(SweepPoints, GridPointsEqualTheModelsBuiltWithTheirValues) {
  const auto base = Plant(8);
  std::vector<SweepPoint> points;
  // 2 x 3 x 2 = 12 points. The loops below nest in the order of the axes, so p steps through them
  // in sequence: N = 12 with one LATHE server and factor 0.5 is point 6.
  RunSweep(*base, Axes({"N=3,12", "servers:LATHE=1..3", "time:MILL=0.5,2"}, *base), points);
  ASSERT_EQ(points.size(), 12u);
  size_t p = 0;
  for (const int32_t n : {3, 12}) {
    for (const int32_t c : {1, 2, 3}) {
      for (const double factor : {0.5, 2.0}) {
        // Each point starts from a fresh copy of the base, so no earlier point's values carry
        // over.
        auto m = std::make_unique<Model>(*base);
        m->ItemCount = n;
        m->StationAt(2).ServerCount = c;
        std::array<double, MaxStations + 1> factors;
        factors.fill(1.0);
        factors[1] = factor;
        // The factors have to be in the workload before the network is solved, and the measures
        // are read from that solution.
        RebuildWorkloadModel(*m, factors);
        SolveModelNetwork(*m);
        ComputeSystemMeasures(*m);
        const SweepPoint& point = points[p++];
        EXPECT_EQ(point.Values[0], n);
        EXPECT_EQ(point.Values[1], c);
        EXPECT_EQ(point.Values[2], factor);
        EXPECT_TRUE(Same(point.ProductionRate, m->System.ProductionRate)) << n << " " << c << " " << factor;
        EXPECT_EQ(point.Bottleneck, m->BottleneckStation);
      }
    }
  }
  // More of the slow station's time moves the bottleneck to it.
  EXPECT_EQ(points[1].Bottleneck, 1);
  // Points 0 and 1 share N = 3 and one LATHE server; only the MILL factor differs, 0.5 against 2.
  EXPECT_LT(points[1].ProductionRate, points[0].ProductionRate);
}

TEST(SweepPoints, MixKeepsTheSumAndMovesTheTypeRates) {
  const auto base = Plant(10);
  std::vector<SweepPoint> points;
  // Both ends of the mix: P1 at 0 moves P2 from 0.25 to 1, and P1 at 1 moves P2 to 0. The absent
  // type's rate must be exactly 0, while the other may differ from the production rate by float
  // rounding.
  RunSweep(*base, Axes({"mix:P1=0,1"}, *base), points);
  ASSERT_EQ(points.size(), 2u);
  ASSERT_TRUE(points[0].Solved && points[1].Solved);
  EXPECT_EQ(points[0].TypeRate[1], 0.0f);
  EXPECT_FLOAT_EQ(points[0].TypeRate[2], points[0].ProductionRate);  // all of P2, fraction 1
  EXPECT_FLOAT_EQ(points[1].TypeRate[1], points[1].ProductionRate);
  EXPECT_EQ(points[1].TypeRate[2], 0.0f);
}

}  // namespace
}  // namespace torv
