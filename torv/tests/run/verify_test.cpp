// --verify: the long double constants against closed forms, every check passing on the example
// plant and on a deck at the model's limits, and each check failing when the figure it watches
// is corrupted.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "run.h"
#include "core/results.h"
#include "tests/run_helper.h"
#include "core/verify.h"

namespace torv_test {
namespace {

// 49 workstations of 1 to 6 servers (one with more servers than items: a pure delay), the
// transport fleet, 245 items; no product types, so the station records give the work directly.
std::string LargeDeck() {
  std::string deck = "Large deck for the self-check\n0000\n   49  245    0\n";
  char line[64];
  std::snprintf(line, sizeof line, "%-5s%5d%10.3f%10.3f\n", "AGV", 4, 1.5, 9.0);
  deck += line;
  for (int j = 1; j <= 49; ++j) {
    const int servers = j == 7 ? 300 : 1 + (j * 5) % 6;
    const double minutes = servers * (0.8 + 0.05 * ((j * 11) % 13));
    std::snprintf(line, sizeof line, "W%-4d%5d%10.5f%10.3f\n", j, servers, 1.0 / 49, minutes);
    deck += line;
  }
  return deck;
}

class VerifyTest : public TempRun {
 protected:
  // The model of a whole run of deck, as the run hands it on after its report.
  std::unique_ptr<torv::Model> RunModel(const std::string& deck) {
    WriteFile("in.deck", deck);
    std::unique_ptr<torv::Model> model;
    const std::filesystem::path back = std::filesystem::current_path();
    std::filesystem::current_path(Path(""));  // short names: the name buffer holds 80 characters
    torv::RunAnalysis("in.deck in.rpt",
                      [&model](const torv::Model& m, const torv::RunFiles&) { model = std::make_unique<torv::Model>(m); });
    std::filesystem::current_path(back);
    return model;
  }
};

// A model of bare stations: workloads (minutes per operation) and server counts, no transport work.
std::unique_ptr<torv::Model> BareModel(std::vector<std::pair<double, int32_t>> stations, int32_t n, double vf) {
  auto m = std::make_unique<torv::Model>();
  m->StationCount = static_cast<int32_t>(stations.size());
  m->ItemCount = n;
  for (size_t i = 0; i < stations.size(); ++i) {
    m->StationAt(static_cast<int32_t>(i + 1)).Workload = stations[i].first;
    m->StationAt(static_cast<int32_t>(i + 1)).ServerCount = stations[i].second;
  }
  m->StationAt(m->TransportStation()).ServerCount = 1;
  m->StationAt(m->TransportStation()).VisitFrequency = vf;
  return m;
}

TEST_F(VerifyTest, LongDoubleRatesFollowTheClosedForms) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, int32_t>> stations;
    std::function<long double(int)> rate;  // items per hour with vf = 0.5
  };
  const Case cases[] = {
      {"one single server of 10 minutes", {{10.0, 1}}, [](int) { return 3.0L; }},
      {"single servers of 1 and 2 minutes: g(n) = 2^(n+1) - 1",
       {{1.0, 1}, {2.0, 1}},
       [](int n) { return 30.0L * (std::ldexp(1.0L, n) - 1) / (std::ldexp(1.0L, n + 1) - 1); }},
      {"a delay of 3 minutes: g(n) = 3^n / n!", {{3.0, 400}}, [](int n) { return 30.0L * n / 3.0L; }},
      {"two servers of 2 minutes: f(k) = 2 for k >= 1", {{2.0, 2}}, [](int n) { return n == 1 ? 15.0L : 30.0L; }},
  };
  for (const Case& c : cases) {
    const auto m = BareModel(c.stations, 240, 0.5);
    std::array<long double, torv::MaxPopulationIndex + 1> rate{};
    torv::LongDoubleProductionRates(*m, rate);
    for (int n = 1; n <= 245; ++n)
      EXPECT_NEAR(static_cast<double>(rate[static_cast<size_t>(n)] / c.rate(n)), 1.0, 1e-15) << c.what << ", n = " << n;
  }
}

TEST_F(VerifyTest, EveryCheckPassesOnTheExamplePlantAndOnALargeDeck) {
  WriteFile("plant.deck", Slurp(TORV_EXAMPLES_DIR "/plant.deck"));
  WriteFile("large.deck", LargeDeck());
  for (const char* deck : {"plant.deck", "large.deck"}) {
    const RunResult r = Run(std::string("--verify ") + deck + " out.rpt");
    EXPECT_EQ(r.Status, 0) << deck << ": " << r.Out << r.Err;
    size_t lines = 0;
    size_t ok = 0;
    for (size_t at = r.Out.find("verify: "); at != std::string::npos; at = r.Out.find("verify: ", at + 1)) {
      ++lines;
      const size_t end = r.Out.find('\n', at);
      if (r.Out.compare(end - 4, 4, ", ok") == 0) ++ok;
    }
    EXPECT_EQ(lines, 6u) << deck;
    EXPECT_EQ(ok, 6u) << deck << ": " << r.Out;
    EXPECT_EQ(r.Out.substr(r.Out.size() - 27), "Stop - Program terminated.\n");
  }
}

TEST_F(VerifyTest, FiguresBeyondSinglePrecisionAreCountedNotFailed) {
  // A move time of 1E300 at N = 245 (every rate below single precision, held as 0) and a routing
  // time of 3.4E38 (times per item beyond it): the reports are right, and so is every check of
  // what single precision can hold.
  struct Case {
    const char* what;
    const char* transport;
    const char* routing;
    const char* size;
  };
  const Case cases[] = {
      {"move time 1E300", "AGV      1     1E300", "    1       4.0", "    2  245    1"},
      {"routing time 3.4E38", "AGV      1       1.0", "    1    3.4E38", "    2    5    1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("in.deck", std::string("Extreme\n0031\n") + c.size + "\n" + c.transport +
                             "\nM1       1\nM2       2\nP1       2        1.      10.\n" + c.routing +
                             "\n    2       6.0\n");
    const RunResult r = Run("--verify in.deck out.rpt");
    EXPECT_EQ(r.Status, 0) << r.Out << r.Err;
    EXPECT_EQ(Count(r.Out, ", ok"), 6u) << r.Out;
    EXPECT_TRUE(Has(r.Out, "beyond single precision, not compared)")) << r.Out;
    EXPECT_FALSE(Has(r.Out, "exceeds")) << r.Out;
  }
  // A figure beyond single precision is still one that must agree where it can be held: a
  // corrupted rate of the same run fails.
  const auto model = RunModel(Slurp(TORV_EXAMPLES_DIR "/plant.deck"));
  ASSERT_TRUE(model);
  const auto figures = std::make_unique<torv::RunFigures>();
  torv::CollectRunFigures(*model, *figures);
  figures->Curve[3].Rate = 0.0f;
  const torv::VerifyReport r = torv::VerifyRun(*model, *figures);
  EXPECT_FALSE(r.Checks[0].Passed());
  EXPECT_EQ(r.Checks[0].BeyondSinglePrecision, 0);
}

TEST(VerifyLine, SaysHowManyFiguresWereBeyondSinglePrecision) {
  EXPECT_EQ(torv::VerifyLine({"rates", 1.5e-8, 0}), "verify: rates: largest relative difference 1.50e-08, ok");
  EXPECT_EQ(torv::VerifyLine({"rates", 2e-5, 1}),
            "verify: rates: largest relative difference 2.00e-05, exceeds 1e-05 (1 figure beyond single precision, "
            "not compared)");
  EXPECT_EQ(torv::VerifyLine({"rates", 0, 251}),
            "verify: rates: largest relative difference 0.00e+00, ok (251 figures beyond single precision, not "
            "compared)");
}

TEST_F(VerifyTest, ACorruptedFigureFailsItsCheck) {
  const auto model = RunModel(Slurp(TORV_EXAMPLES_DIR "/plant.deck"));
  ASSERT_TRUE(model);
  const auto clean = std::make_unique<torv::RunFigures>();
  torv::CollectRunFigures(*model, *clean);
  const torv::VerifyReport passing = torv::VerifyRun(*model, *clean);
  ASSERT_EQ(passing.Checks.size(), 6u);
  for (const torv::VerifyCheck& c : passing.Checks) EXPECT_LT(c.LargestDifference, 1e-6) << c.Name;
  EXPECT_TRUE(passing.Passed());

  // Check indices: 0 rates, 1 distribution sums, 2 busy servers, 3 utilisation, 4 Little, 5 sum of means.
  struct Case {
    const char* what;
    size_t fails;
    std::function<void(torv::RunFigures&)> tamper;
  };
  const Case cases[] = {
      {"a rate of the curve", 0, [](torv::RunFigures& f) { f.Curve[7].Rate *= 1.0001f; }},
      {"an exact-x fraction", 1, [](torv::RunFigures& f) { f.Stations[2].Measures.QueueProbability[3] += 1e-4; }},
      {"P0 apart from the distribution", 1, [](torv::RunFigures& f) { f.Stations[0].Measures.P0 += 1e-4f; }},
      {"busy servers", 2, [](torv::RunFigures& f) { f.Stations[1].Measures.BusyServers *= 1.0001f; }},
      {"busy servers not a number", 2, [](torv::RunFigures& f) { f.Stations[1].Measures.BusyServers = NAN; }},
      {"a utilisation", 3, [](torv::RunFigures& f) { f.Stations[6].Measures.ServerUtilization *= 0.9999f; }},
      {"time per item at a station", 4, [](torv::RunFigures& f) { f.Stations[3].Page.TotalPerItem *= 1.0001f; }},
      {"a station mean", 5, [](torv::RunFigures& f) { f.Stations[4].Measures.MeanAtStation += 1e-3f; }},
  };
  for (const Case& c : cases) {
    const auto tampered = std::make_unique<torv::RunFigures>(*clean);
    c.tamper(*tampered);
    const torv::VerifyReport r = torv::VerifyRun(*model, *tampered);
    EXPECT_FALSE(r.Passed()) << c.what;
    EXPECT_FALSE(r.Checks[c.fails].Passed()) << c.what;
    EXPECT_NE(torv::VerifyLine(r.Checks[c.fails]).find("exceeds 1e-05"), std::string::npos) << c.what;
    if (c.fails != 0) {
      EXPECT_TRUE(r.Checks[0].Passed()) << c.what;
    }
  }

  // Constants corrupted before the figures are formed: the long double constants disagree.
  auto corrupt = std::make_unique<torv::Model>(*model);
  corrupt->Network.Scaled[6] *= 1.0001;
  const auto figures = std::make_unique<torv::RunFigures>();
  torv::CollectRunFigures(*corrupt, *figures);
  EXPECT_FALSE(torv::VerifyRun(*corrupt, *figures).Checks[0].Passed());
}

}  // namespace
}  // namespace torv_test
