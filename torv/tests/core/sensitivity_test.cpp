// The sensitivity tables against the network itself: each station row's rate changes agree with a
// central difference of the production rate solved again with the station's workload moved up and
// down, on single-server, multi-server and delay stations; stations without work get no row; and
// product rows take the closed forms of a mix whose types all share one routing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/length_increment.h"
#include "core/model.h"
#include "core/network.h"
#include "core/sensitivity.h"
#include "increment_reference.h"

namespace torv {
namespace {

struct StationSpec {
  int32_t Servers;
  double Visits;   // per operation (a deck without product types)
  double Minutes;  // per visit
};

// Every figure ComputeSensitivity reads, as the run forms it: workload model, network, system
// measures and each station's LengthIncrement.
void Analyse(Model& m) {
  CompleteWorkloadModel(m);
  SolveModelNetwork(m);
  ASSERT_EQ(m.Network.Status, SolveStatus::Ok);
  ComputeSystemMeasures(m);
  auto reduced = std::make_unique<ReducedNormConsts>();
  auto measures = std::make_unique<StationMeasures>();
  ComputeReducedNormConsts(m.Network, m.ItemCount, *reduced);
  LengthIncrementSet increments;
  for (int32_t i = 1; i <= m.TransportStation(); ++i) {
    const int32_t node = m.NodeOfStation[static_cast<size_t>(i)];
    if (node < 0) continue;
    ComputeStationMeasures(m.Network, *reduced, node, m.ItemCount, *measures);
    AddLengthIncrement(increments, node, *measures);
  }
  StoreLengthIncrements(m, increments);
}

// A deck without product types: stations as given, the transport last.
std::unique_ptr<Model> StationModel(const std::vector<StationSpec>& stations, StationSpec transport, int32_t n) {
  auto model = std::make_unique<Model>();
  Model& m = *model;
  m.StationCount = static_cast<int32_t>(stations.size());
  m.ItemCount = n;
  m.OperationsPerItem = 4.0f;
  for (int32_t i = 1; i <= m.StationCount; ++i) {
    const StationSpec& s = stations[static_cast<size_t>(i - 1)];
    m.StationAt(i).ServerCount = s.Servers;
    m.StationAt(i).VisitFrequency = s.Visits;
    m.StationAt(i).ProcessingTime = s.Minutes;
  }
  m.StationAt(m.TransportStation()).ServerCount = transport.Servers;
  m.StationAt(m.TransportStation()).ProcessingTime = transport.Minutes;
  Analyse(m);
  return model;
}

// The production rate in double with station i's workload times factor, the network solved again.
double RateWithWorkload(const Model& base, int32_t i, double factor) {
  auto m = std::make_unique<Model>(base);
  m->StationAt(i).Workload *= factor;
  SolveModelNetwork(*m);
  return m->Network.Ratio(m->ItemCount) * m->StationAt(m->TransportStation()).VisitFrequency * 60.0;
}

struct StationCase {
  const char* Name;
  std::vector<StationSpec> Stations;
  StationSpec Transport;
  int32_t N;
};

void PrintTo(const StationCase& c, std::ostream* os) { *os << c.Name; }

class StationRows : public testing::TestWithParam<StationCase> {};

TEST_P(StationRows, RateChangesAgreeWithTheNetworkSolvedAgain) {
  const StationCase& c = GetParam();
  const auto model = StationModel(c.Stations, c.Transport, c.N);
  const Model& m = *model;
  const auto tables = std::make_unique<SensitivityTables>();
  ComputeSensitivity(m, *tables);

  // One row per station with work, in station order.
  std::vector<int32_t> withWork;
  for (int32_t i = 1; i <= m.TransportStation(); ++i)
    if (m.StationAt(i).Workload > 0.0) withWork.push_back(i);
  ASSERT_EQ(tables->StationRowCount, static_cast<int32_t>(withWork.size()));

  const double rate = m.System.ProductionRate;
  constexpr double h = 1e-3;  // relative step of the central differences
  for (int32_t r = 0; r < tables->StationRowCount; ++r) {
    const StationSensitivity& row = tables->Stations[static_cast<size_t>(r)];
    const int32_t i = withWork[static_cast<size_t>(r)];
    const Station& st = m.StationAt(i);
    SCOPED_TRACE(testing::Message() << c.Name << ", station " << i);
    ASSERT_EQ(row.Station, i);
    EXPECT_EQ(row.PercentPercent, m.LengthIncrement[static_cast<size_t>(i)]);

    // Rate gained per unit of workload taken off, as the network gives it.
    const double perWorkload = (RateWithWorkload(m, i, 1 - h) - RateWithWorkload(m, i, 1 + h)) / (2 * h * st.Workload);
    const double tolerance = 2e-4 * std::fabs(perWorkload) * st.Workload + 1e-9;
    EXPECT_NEAR(row.UtilRateChange * st.Workload, perWorkload * st.Workload, tolerance);
    // The workload is proportional to the processing time (per visit at a workstation, per move at
    // the transport), so a minute off the one takes Workload / ProcessingTime off the other.
    EXPECT_NEAR(row.MinuteRateChange * st.ProcessingTime, perWorkload * st.Workload, tolerance);
    // One percent off the processing time is one percent off the workload.
    EXPECT_NEAR(row.PercentRateChange, perWorkload * st.Workload * 0.01, tolerance * 0.01);
    // The percent columns are the same changes over the production rate.
    EXPECT_NEAR(row.MinutePercent, 100.0 * row.MinuteRateChange / rate, 1e-5 * std::fabs(row.MinutePercent) + 1e-9);
    EXPECT_NEAR(row.UtilPercent, 100.0 * row.UtilRateChange / rate, 1e-5 * std::fabs(row.UtilPercent) + 1e-9);
    // Taking work off never lowers the rate.
    EXPECT_GE(row.UtilRateChange, 0.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Networks, StationRows,
    testing::Values(
        StationCase{"two single servers", {{1, 0.5, 3.0}, {1, 0.5, 2.0}}, {1, 0, 1.5}, 6},
        StationCase{"a multi-server bottleneck", {{3, 0.6, 9.0}, {1, 0.4, 2.5}}, {2, 0, 1.0}, 10},
        // More servers than items: a pure delay, whose rate changes only through its delay.
        StationCase{"a delay station", {{12, 0.5, 4.0}, {1, 0.5, 1.0}}, {1, 0, 0.5}, 8},
        // Station 2 has no work: it has no row, and the rows after it keep station order.
        StationCase{"a station without work", {{1, 0.5, 2.0}, {2, 0.0, 3.0}, {2, 0.5, 5.0}}, {1, 0, 1.0}, 5},
        StationCase{"one item", {{1, 0.3, 1.0}, {2, 0.7, 6.0}}, {1, 0, 2.0}, 1}),
    [](const testing::TestParamInfo<StationCase>& info) {
      std::string name = info.param.Name;
      for (char& ch : name)
        if (ch == ' ' || ch == '-') ch = '_';
      return name;
    });

// 245 items in a network whose transport is the bottleneck: the five-server station and the
// single server, with 1e-8 minutes of work, are far from saturation, and their increments (about
// 1e-72 in truth) come out of the two double means as rounding of either sign, about 1e-19.
// Divided by a processing time of 1e-8 minutes, such a rounding read as an increment gave rate
// changes of hundredths of an item per hour, of either sign. The model keeps the true increments,
// within a millionth, and the rate changes they give (nothing that single precision holds), while
// the bottleneck keeps its double difference as it is.
TEST(LengthIncrement, TinyIncrementsAreTheTrueOnes) {
  const auto model = StationModel({{5, 0.5, 1e-8}, {1, 0.5, 1e-8}}, {1, 0, 1e-8}, 245);
  const Model& m = *model;
  auto reduced = std::make_unique<ReducedNormConsts>();
  auto measures = std::make_unique<StationMeasures>();
  ComputeReducedNormConsts(m.Network, m.ItemCount, *reduced);
  for (int32_t i = 1; i <= 2; ++i) {
    SCOPED_TRACE(i);
    const int32_t node = m.NodeOfStation[static_cast<size_t>(i)];
    ComputeStationMeasures(m.Network, *reduced, node, m.ItemCount, *measures);
    const double exact = reference::LengthIncrement(m.Network, node, m.ItemCount);
    ASSERT_GT(exact, 0.0);
    ASSERT_LT(exact, 1e-60);
    // The raw difference is rounding: far from the true increment.
    EXPECT_GT(std::fabs(measures->LengthIncrement), 1e20 * exact);
    EXPECT_NEAR(m.LengthIncrement[static_cast<size_t>(i)], exact, 1e-6 * exact);
  }
  ComputeStationMeasures(m.Network, *reduced, m.NodeOfStation[3], m.ItemCount, *measures);
  EXPECT_EQ(m.LengthIncrement[3], measures->LengthIncrement);
  EXPECT_NEAR(m.LengthIncrement[3], 1.0, 1e-12);

  const auto tables = std::make_unique<SensitivityTables>();
  ComputeSensitivity(m, *tables);
  ASSERT_EQ(tables->StationRowCount, 3);
  const double rate = m.System.ProductionRate;
  for (int32_t r = 0; r < 2; ++r) {
    SCOPED_TRACE(r);
    const StationSensitivity& row = tables->Stations[static_cast<size_t>(r)];
    const double li = m.LengthIncrement[static_cast<size_t>(row.Station)];
    EXPECT_EQ(row.PercentPercent, li);
    // About 1e-55 items per hour, below the range of single precision: 0, and never -0.
    ASSERT_LT(rate * li / 1e-8, 1e-50);
    for (const float f : {row.MinuteRateChange, row.MinutePercent, row.PercentRateChange, row.UtilRateChange,
                          row.UtilPercent}) {
      EXPECT_EQ(f, 0.0f);
      EXPECT_FALSE(std::signbit(f));
    }
  }
  EXPECT_GT(tables->Stations[2].PercentRateChange, 0.0f);
}

// An increment at a station with room to grow is the double difference of the means, bit for
// bit, at every station of a network that is not saturated.
TEST(LengthIncrement, AnIncrementFarAboveTheRoundingIsKept) {
  const auto model = StationModel({{2, 0.6, 3.0}, {1, 0.4, 2.5}}, {1, 0, 1.0}, 6);
  const Model& m = *model;
  auto reduced = std::make_unique<ReducedNormConsts>();
  auto measures = std::make_unique<StationMeasures>();
  ComputeReducedNormConsts(m.Network, m.ItemCount, *reduced);
  for (int32_t i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    ComputeStationMeasures(m.Network, *reduced, m.NodeOfStation[static_cast<size_t>(i)], m.ItemCount, *measures);
    EXPECT_GT(measures->LengthIncrement, 0.01);
    EXPECT_EQ(m.LengthIncrement[static_cast<size_t>(i)], measures->LengthIncrement);
  }
}

// Product types that all follow one routing: the type's share of every station's work equals its
// share of the operations, so each type's elasticity is the sum of the workstations'
// LengthIncrements, 1 less the transport's (the increments of all stations add up to 1).
TEST(ProductRows, TypesSharingOneRoutingTakeTheClosedForm) {
  auto model = std::make_unique<Model>();
  Model& m = *model;
  m.StationCount = 2;
  m.ItemCount = 7;
  m.ProductTypeCount = 2;
  m.StationAt(1).ServerCount = 2;
  m.StationAt(2).ServerCount = 1;
  m.StationAt(3).ServerCount = 1;
  m.StationAt(3).ProcessingTime = 1.25;
  const double values[] = {0, 40.0, 15.0};
  const double fractions[] = {0, 0.7, 0.3};
  WorkloadSummary summary;
  for (int32_t k = 1; k <= 2; ++k) {
    m.ProductAt(k).ProductionFraction = fractions[k];
    m.ProductAt(k).ItemValue = values[k];
    AddRoutingOperation(m, k, 1, 6.0f, 1.0f);
    AddRoutingOperation(m, k, 2, 2.5f, 2.0f);
    SummariseProductType(m, k, summary);
  }
  Analyse(m);
  const auto tables = std::make_unique<SensitivityTables>();
  ComputeSensitivity(m, *tables);

  const double transportIncrement = m.LengthIncrement[3];
  double sum = 0;
  for (int32_t i = 1; i <= 3; ++i) sum += m.LengthIncrement[static_cast<size_t>(i)];
  ASSERT_NEAR(sum, 1.0, 1e-12);
  const double rate = m.System.ProductionRate;
  for (int32_t k = 1; k <= 2; ++k) {
    SCOPED_TRACE(k);
    const ProductSensitivity& row = tables->Products[static_cast<size_t>(k)];
    const double e = 1.0 - transportIncrement;
    EXPECT_NEAR(row.Percent, e, 1e-6);
    EXPECT_NEAR(row.RateChange, rate * 0.01 * e, 1e-6 * rate);
    // The value of production is rate x (0.7 x 40 + 0.3 x 15); 0.01 less of type k trades its
    // value for the mix's average value, on top of the rate change.
    const double total = rate * (0.7 * 40.0 + 0.3 * 15.0);
    EXPECT_NEAR(row.ValueChange, (total * e - rate * values[k]) * 0.01, 1e-5 * total);
    ASSERT_TRUE(row.ValuePercentDefined);
    EXPECT_NEAR(row.ValuePercent, 100.0 * row.ValueChange / total, 1e-5);
  }
}

}  // namespace
}  // namespace torv
