// The routing workload model, the bottleneck, the rows of the functions-of-n table and the
// cut-off of the distribution table.
#include <gtest/gtest.h>

#include <memory>

#include "core/model.h"

namespace torv {
namespace {

std::unique_ptr<Model> NewModel(int32_t m, int32_t n, int32_t p) {
  auto model = std::make_unique<Model>();
  model->StationCount = m;
  model->ItemCount = n;
  model->ProductTypeCount = p;
  for (int32_t i = 1; i <= m + 1; ++i) model->StationAt(i).ServerCount = 1;
  return model;
}

TEST(WorkloadModel, RoutingsAreAccumulatedAndWeightedByTheMix) {
  auto model = NewModel(3, 4, 2);
  Model& m = *model;
  m.StationAt(4).ProcessingTime = 1.5;  // transport move
  m.ProductAt(1).ProductionFraction = 0.6;
  m.ProductAt(2).ProductionFraction = 0.4;
  WorkloadSummary summary;

  // Type 1 visits station 1 twice (the second with frequency 2.5) and station 2 once.
  AddRoutingOperation(m, 1, 1, 2.0f, 1.0f);
  AddRoutingOperation(m, 1, 1, 4.0f, 2.5f);
  AddRoutingOperation(m, 1, 2, 3.0f, 1.0f);
  SummariseProductType(m, 1, summary);
  EXPECT_DOUBLE_EQ(m.ProductAt(1).ProductOperations, 4.5);
  ASSERT_EQ(summary.LineCount, 2);  // station 3 is not visited: no line
  const WorkloadLine& l = summary.Lines[0];
  EXPECT_EQ(l.Station, 1);
  EXPECT_DOUBLE_EQ(l.Visits, 3.5);
  EXPECT_DOUBLE_EQ(l.TotalTime, 12.0);
  EXPECT_EQ(l.VisitFrequency, static_cast<float>(3.5 / 4.5));
  EXPECT_EQ(l.AverageTime, static_cast<float>(12.0 / 3.5));
  EXPECT_EQ(l.RelativeWorkload, l.VisitFrequency * l.AverageTime);
  EXPECT_EQ(m.ProductAt(1).ProductWorkload[3], 0.0);
  EXPECT_EQ(m.StationAt(1).StationVisits, 0.0);  // accumulators back to 0 for the next type
  EXPECT_EQ(m.OperationsPerItem, 2.7f);

  AddRoutingOperation(m, 2, 2, 5.0f, 1.0f);
  SummariseProductType(m, 2, summary);
  ASSERT_EQ(summary.LineCount, 1);
  EXPECT_EQ(summary.Lines[0].Station, 2);

  CompleteWorkloadModel(m);
  const double opi = m.OperationsPerItem;
  EXPECT_NEAR(opi, 3.1, 1e-6);
  EXPECT_DOUBLE_EQ(m.StationAt(4).VisitFrequency, 1.0 / opi);
  EXPECT_DOUBLE_EQ(m.StationAt(4).Workload, 1.5);
  // Station 1: 0.6 x 12 minutes per item over 0.6 x 3.5 visits per item.
  EXPECT_NEAR(m.StationAt(1).ProcessingTime, 12.0 / 3.5, 1e-12);
  EXPECT_NEAR(m.StationAt(1).VisitFrequency, 2.1 / opi, 1e-12);
  EXPECT_NEAR(m.StationAt(1).Workload, 7.2 / opi, 1e-12);
  EXPECT_NEAR(m.StationAt(2).Workload, (0.6 * 3.0 + 0.4 * 5.0) / opi, 1e-12);
  EXPECT_EQ(m.StationAt(3).Workload, 0.0);
  EXPECT_EQ(m.BottleneckStation, 1);
  EXPECT_EQ(m.PeakServerWorkload, static_cast<float>(m.StationAt(1).Workload));
  EXPECT_EQ(CountStationsWithWork(m), 3);
}

TEST(WorkloadModel, BottleneckTiesKeepTheEarlierCandidate) {
  struct Case {
    double transportTime;
    int32_t want;
  };
  // Stations: 1 has 2 minutes per server, 2 has 4 minutes on 2 servers (also 2 per server).
  const Case cases[] = {{2.0, 3}, {1.0, 1}, {2.5, 3}};
  for (const Case& c : cases) {
    auto model = NewModel(2, 3, 0);
    Model& m = *model;
    m.OperationsPerItem = 2.0f;
    m.StationAt(3).ProcessingTime = c.transportTime;
    m.StationAt(1).VisitFrequency = 0.5;
    m.StationAt(1).ProcessingTime = 4.0;
    m.StationAt(2).VisitFrequency = 0.5;
    m.StationAt(2).ProcessingTime = 8.0;
    m.StationAt(2).ServerCount = 2;
    CompleteWorkloadModel(m);
    EXPECT_EQ(m.BottleneckStation, c.want) << "transport time " << c.transportTime;
    // Without product types the station values are used as read.
    EXPECT_EQ(m.StationAt(2).ProcessingTime, 8.0);
    EXPECT_EQ(m.StationAt(2).VisitFrequency, 0.5);
    EXPECT_EQ(m.StationAt(3).VisitFrequency, 0.5);
  }
}

TEST(FunctionsOfNTable, RowsAroundN) {
  struct Case {
    int32_t n;
    bool dots;
    int32_t first, last;
  };
  const Case cases[] = {{1, false, 2, 6}, {6, false, 2, 11}, {7, false, 2, 12}, {8, true, 3, 13}, {20, true, 15, 25}};
  for (const Case& c : cases) {
    // One single-server station of 3 minutes, no transport time: g(n) = 3^n, so every row has
    // the rate 60 x VF / D and the time n x D / VF.
    auto model = NewModel(1, c.n, 0);
    Model& m = *model;
    m.OperationsPerItem = 2.0f;
    m.StationAt(1).VisitFrequency = 1.0;
    m.StationAt(1).ProcessingTime = 3.0;
    CompleteWorkloadModel(m);
    SolveModelNetwork(m);
    FunctionsOfN f;
    ComputeFunctionsOfN(m, f);
    EXPECT_EQ(f.LeadingDots, c.dots) << "N = " << c.n;
    ASSERT_EQ(f.RowCount, c.last - c.first + 1) << "N = " << c.n;
    EXPECT_EQ(f.Rows[0].n, c.first);
    EXPECT_EQ(f.Rows[static_cast<size_t>(f.RowCount - 1)].n, c.last);
    EXPECT_FLOAT_EQ(f.First.Rate, 10.0f);
    EXPECT_FLOAT_EQ(f.First.Time, 6.0f);  // OperationsPerItem x g(1)
    for (int32_t r = 0; r < f.RowCount; ++r) {
      EXPECT_FLOAT_EQ(f.Rows[static_cast<size_t>(r)].Rate, 10.0f);
      EXPECT_FLOAT_EQ(f.Rows[static_cast<size_t>(r)].Time, 6.0f * static_cast<float>(f.Rows[static_cast<size_t>(r)].n));
    }
    EXPECT_FLOAT_EQ(f.LimitProductionRate, 10.0f);
  }
}

TEST(StationTable, StationWithoutWorkShowsZeros) {
  auto model = NewModel(2, 3, 0);
  Model& m = *model;
  m.OperationsPerItem = 1.0f;
  m.StationAt(1).VisitFrequency = 1.0;
  m.StationAt(1).ProcessingTime = 2.0;
  m.StationAt(1).ServerCount = 4;  // never more than 3 items: a pure delay
  CompleteWorkloadModel(m);
  SolveModelNetwork(m);
  const StationTableRow idle = ComputeStationTableRow(m, 2);
  EXPECT_EQ(idle.BusyServers, 0.0f);
  EXPECT_EQ(idle.ServerUtilization, 0.0f);
  const StationTableRow delay = ComputeStationTableRow(m, 1);
  EXPECT_FLOAT_EQ(delay.BusyServers, 3.0f);  // every item is in service
  EXPECT_FLOAT_EQ(delay.ServerUtilization, 0.75f);
}

TEST(DistributionTable, CutOffAtTheFirstRowWithBothFractionsBelowThreshold) {
  auto s = std::make_unique<StationMeasures>();
  const double q[] = {0, 0.3, 0.00004, 0.00004, 0.1};
  const double e[] = {0, 0.2, 0.0001, 0.00003, 0.1};
  for (size_t x = 1; x <= 4; ++x) {
    s->QueueProbability[x] = q[x];
    s->ExceedProbability[x] = e[x];
  }
  // Row 2 stays (its exceed fraction passes); row 3 ends the table although row 4 would pass.
  EXPECT_EQ(DistributionLastRow(*s, 4), 2);
  EXPECT_EQ(DistributionLastRow(*s, 1), 1);
  // The threshold is the float nearest 0.00005 (4.99999987e-05), below the decimal value.
  s->ExceedProbability[3] = 4.9999999e-05;
  EXPECT_EQ(DistributionLastRow(*s, 4), 4);
  s->QueueProbability[1] = 0.00001;
  s->ExceedProbability[1] = 0.0;
  EXPECT_EQ(DistributionLastRow(*s, 4), 0);
}

}  // namespace
}  // namespace torv
