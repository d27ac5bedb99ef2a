// Decks at every capacity limit and with extreme values (workloads of 1e-6 and 1e6 minutes in
// one deck, 245 items, six-server stations, pure delays), run through the whole analysis in
// memory: every figure is a number, the printed figures agree with an unscaled long-double
// convolution written here from the definitions, every line keeps its layout's width, and the
// decks that cannot be analysed are refused with one line naming why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "run.h"
#include "core/model.h"
#include "io/report.h"

namespace torv {
namespace {

// ---- Decks without product types, from field texts (so the reference reads the same values) --

struct StationSpec {
  std::string name;
  int servers;
  std::string visits;   // visit frequency, columns 11-20
  std::string minutes;  // processing time per operation, columns 21-30
};

struct NoTypesDeck {
  std::string title;
  std::string flags;
  int items;
  int transportServers;
  std::string moveMinutes;
  std::string operationsPerItem;
  std::vector<StationSpec> stations;

  std::string Text() const {
    std::string deck = title + "\n" + flags + "\n";
    char line[128];
    std::snprintf(line, sizeof line, "%5zu%5d%5d\n", stations.size(), items, 0);
    deck += line;
    std::snprintf(line, sizeof line, "%-5s%5d%10s%10s\n", "AGV", transportServers, moveMinutes.c_str(),
                  operationsPerItem.c_str());
    deck += line;
    for (const StationSpec& s : stations) {
      std::snprintf(line, sizeof line, "%-5s%5d%10s%10s\n", s.name.c_str(), s.servers, s.visits.c_str(),
                    s.minutes.c_str());
      deck += line;
    }
    return deck;
  }
};

// ---- Reference: unscaled long double (its range, 1e±4932, holds every deck of the capacities) --

struct RefNode {
  long double D;
  int c;
};
using LSeries = std::vector<long double>;

LSeries Factors(const RefNode& s, int n) {
  LSeries f(static_cast<size_t>(n) + 1);
  f[0] = 1;
  for (int k = 1; k <= n; ++k) f[k] = f[k - 1] * s.D / std::min(std::max(s.c, 1), k);
  return f;
}

LSeries Consts(const std::vector<RefNode>& nodes, int n, int skip = -1) {
  LSeries g(static_cast<size_t>(n) + 1, 0.0L);
  g[0] = 1;
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (static_cast<int>(i) == skip) continue;
    const LSeries f = Factors(nodes[i], n);
    LSeries h(static_cast<size_t>(n) + 1, 0.0L);
    for (int m = 0; m <= n; ++m)
      for (int k = 0; k <= m; ++k) h[m] += f[k] * g[m - k];
    g = h;
  }
  return g;
}

struct Reference {
  long double rate = 0;  // items per hour
  std::vector<long double> busy, mean;
};

// nodes: the stations with work in station order; itemsPerOperation: VisitFrequency(M+1).
// Means only for the nodes listed in `measured` (the full set is slow in long double).
Reference Solve(const std::vector<RefNode>& nodes, int N, long double itemsPerOperation,
                const std::vector<int>& measured) {
  const LSeries g = Consts(nodes, N);
  Reference r;
  r.rate = 60.0L * itemsPerOperation * g[N - 1] / g[N];
  r.busy.assign(nodes.size(), 0.0L);
  r.mean.assign(nodes.size(), -1.0L);
  for (size_t k = 0; k < nodes.size(); ++k) r.busy[k] = g[N - 1] * nodes[k].D / g[N];
  for (int k : measured) {
    const LSeries rest = Consts(nodes, N, k);
    const LSeries f = Factors(nodes[static_cast<size_t>(k)], N);
    long double mean = 0;
    for (int x = 1; x <= N; ++x) mean += x * f[x] * rest[N - x] / g[N];
    r.mean[static_cast<size_t>(k)] = mean;
  }
  return r;
}

// The reference network of a deck without product types, as the deck's fields say.
std::vector<RefNode> NodesOf(const NoTypesDeck& d, std::vector<int>* stationOfNode = nullptr) {
  std::vector<RefNode> nodes;
  for (size_t i = 0; i < d.stations.size(); ++i) {
    const double work = std::stod(d.stations[i].visits) * std::stod(d.stations[i].minutes);
    if (work <= 0) continue;
    nodes.push_back({work, d.stations[i].servers});
    if (stationOfNode) stationOfNode->push_back(static_cast<int>(i) + 1);
  }
  const double move = std::stod(d.moveMinutes);
  if (move > 0) {
    nodes.push_back({move, std::max(d.transportServers, 1)});
    if (stationOfNode) stationOfNode->push_back(static_cast<int>(d.stations.size()) + 1);
  }
  return nodes;
}

long double ItemsPerOperation(const NoTypesDeck& d) { return 1.0L / std::stof(d.operationsPerItem); }

// ---- The run in memory and the report as lines ------------------------------------------------

struct MemoryRun {
  std::unique_ptr<Model> model = std::make_unique<Model>();
  std::string error;  // the diagnostic, empty when the deck was analysed
  std::vector<std::string> lines;
};

MemoryRun Analyse(const std::string& deck) {
  MemoryRun run;
  ReportWriter report;
  try {
    AnalyseDeckText(deck, "limit.deck", DeckStage::WholeRun, *run.model, report);
  } catch (const RunError& e) {
    run.error = e.what();
  }
  std::istringstream in(report.Text());
  for (std::string l; std::getline(in, l);) run.lines.push_back(l);
  return run;
}

// Lines copied from the deck (title, names) hold no "nan" or "inf" in these decks, so any such
// text is a figure gone wrong; the limit row of the functions of n is the one "inf" of a report.
void ExpectNoNonNumbers(const MemoryRun& run, const std::string& deck) {
  for (size_t i = 0; i < run.lines.size(); ++i) {
    std::string lower = run.lines[i];
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower.rfind(std::string(14, ' ') + "inf", 0) == 0) {
      EXPECT_EQ(lower.substr(lower.size() - 3), "inf") << deck << " line " << i + 1;
      continue;
    }
    for (size_t at; (at = lower.find("information")) != std::string::npos;) lower.erase(at, 11);
    EXPECT_EQ(lower.find("nan"), std::string::npos) << deck << " line " << i + 1 << ": " << run.lines[i];
    EXPECT_EQ(lower.find("inf"), std::string::npos) << deck << " line " << i + 1 << ": " << run.lines[i];
  }
}

// The numbers printed after `label` on the first line holding it after line `from`; a field of
// asterisks ends the list.
std::vector<double> FiguresAfter(const MemoryRun& run, const std::string& label, size_t from = 0,
                                 size_t* at = nullptr) {
  for (size_t i = from; i < run.lines.size(); ++i) {
    const size_t pos = run.lines[i].find(label);
    if (pos == std::string::npos) continue;
    if (at) *at = i;
    std::istringstream in(run.lines[i].substr(pos + label.size()));
    std::vector<double> out;
    for (double v; in >> v;) out.push_back(v);
    return out;
  }
  ADD_FAILURE() << "no line with '" << label << "'";
  return {};
}

// Start of station i's summary page.
size_t PageOf(const MemoryRun& run, int station) {
  char heading[64];
  std::snprintf(heading, sizeof heading, "1summary for station number%3d :", station);
  for (size_t i = 0; i < run.lines.size(); ++i)
    if (run.lines[i].rfind(heading, 0) == 0) return i;
  ADD_FAILURE() << "no page for station " << station;
  return run.lines.size();
}

// A printed F w.3 figure against its exact value: half a unit of the last place, plus the
// single-precision rounding of the figure as held.
void ExpectPrinted(double printed, long double exact, const std::string& what) {
  EXPECT_NEAR(printed, static_cast<double>(exact), 0.00051 + 2e-7 * std::fabs(static_cast<double>(exact))) << what;
}

// Station summaries of the stations listed: busy servers and mean items against the reference.
void ExpectStationPages(const MemoryRun& run, const Reference& ref, const std::vector<int>& stationOfNode,
                        const std::vector<int>& measured) {
  for (int k : measured) {
    const int station = stationOfNode[static_cast<size_t>(k)];
    const size_t page = PageOf(run, station);
    size_t serverLine = 0;
    FiguresAfter(run, "busy servers", page, &serverLine);
    const std::vector<double> server = FiguresAfter(run, "", serverLine + 3);
    ASSERT_EQ(server.size(), 3u) << "station " << station;  // servers, utilisation, busy servers
    ExpectPrinted(server[2], ref.busy[static_cast<size_t>(k)], "busy servers of station " + std::to_string(station));
    const std::vector<double> mean = FiguresAfter(run, "items at station", page);
    ASSERT_EQ(mean.size(), 1u) << "station " << station;
    ExpectPrinted(mean[0], ref.mean[static_cast<size_t>(k)], "mean at station " + std::to_string(station));
  }
}

// Every figure the model holds for the report is a number.
void ExpectNumbers(const Model& m) {
  const SystemMeasures& s = m.System;
  for (const float v : {s.ProductionRate, s.TotalValue, s.TimeInSystem, s.ProcessingPerItem, s.TravelingPerItem,
                        s.WaitingPerItem})
    EXPECT_FALSE(std::isnan(v));
  for (int32_t i = 1; i <= m.TransportStation(); ++i) EXPECT_TRUE(std::isfinite(m.LengthIncrement[i])) << i;
}

// ---- The decks ----------------------------------------------------------------------------------

// Workloads of 1e-6 and 1e6 minutes in one deck, 245 items, six-server stations, a pure delay
// (more servers than items), a transport of 1e-6 minutes a move.
NoTypesDeck ExtremeDeck(const std::string& flags) {
  return {"Extreme workloads, 245 items",
          flags,
          245,
          1,
          "1.0E-6",
          "1.0",
          {{"TINY", 1, ".2", "5.0E-6"},
           {"HUGE6", 6, ".2", "5.0E6"},
           {"BIG6", 6, ".2", "4.9E6"},
           {"DELAY", 300, ".2", "5.0E6"},
           {"MID", 2, ".2", "5.0"}}};
}

// 49 workstations of 2 to 6 servers and the transport station, 245 items.
NoTypesDeck CapacityDeck(const std::string& flags) {
  NoTypesDeck d{"Capacity: 49 workstations, 245 items", flags, 245, 3, "0.35", "4.0", {}};
  for (int j = 1; j <= 49; ++j) {
    const int c = 2 + (j * 7) % 5;
    d.stations.push_back({"W" + std::to_string(j), c, ".02", std::to_string(c * (30 + (j * 13) % 17)) + ".5"});
  }
  return d;
}

// The same stations with moderate times: the report of the same layout, line for line.
NoTypesDeck Tame(NoTypesDeck d) {
  d.moveMinutes = "1.0";
  for (StationSpec& s : d.stations) {
    s.visits = ".2";
    s.minutes = "1.0";
  }
  return d;
}

void ExpectSameLayout(const NoTypesDeck& deck) {
  const MemoryRun run = Analyse(deck.Text());
  const MemoryRun tame = Analyse(Tame(deck).Text());
  ASSERT_EQ(run.error, "");
  ASSERT_EQ(tame.error, "");
  ASSERT_EQ(run.lines.size(), tame.lines.size());
  for (size_t i = 0; i < run.lines.size(); ++i)
    EXPECT_EQ(run.lines[i].size(), tame.lines[i].size()) << "line " << i + 1 << ": " << run.lines[i];
}

TEST(Limits, ExtremeWorkloadsGiveTheExactFigures) {
  const NoTypesDeck deck = ExtremeDeck("0031");
  const MemoryRun run = Analyse(deck.Text());
  ASSERT_EQ(run.error, "");
  ExpectNoNonNumbers(run, "extreme");
  ExpectNumbers(*run.model);

  std::vector<int> stationOfNode;
  const std::vector<RefNode> nodes = NodesOf(deck, &stationOfNode);
  ASSERT_EQ(nodes.size(), 6u);
  const std::vector<int> measured = {0, 1, 2, 3, 4, 5};
  const Reference ref = Solve(nodes, 245, ItemsPerOperation(deck), measured);
  // The rate is far below the printed .001, so it is checked as held, to single precision.
  EXPECT_NEAR(run.model->System.ProductionRate, static_cast<double>(ref.rate), 1e-6 * static_cast<double>(ref.rate));
  ExpectStationPages(run, ref, stationOfNode, measured);
  // Nearly every item waits at the two six-server stations or sits in the delay.
  long double items = 0;
  for (long double m : ref.mean) items += m;
  EXPECT_NEAR(static_cast<double>(items), 245.0, 1e-9);
}

TEST(Limits, FortyNineMultiServerStationsAtTwoHundredFortyFiveItems) {
  const NoTypesDeck deck = CapacityDeck("0031");
  const MemoryRun run = Analyse(deck.Text());
  ASSERT_EQ(run.error, "");
  ExpectNoNonNumbers(run, "capacity");
  ExpectNumbers(*run.model);
  // Moderate figures everywhere: no field overflows (the banner's box aside).
  for (size_t i = 16; i < run.lines.size(); ++i)
    EXPECT_EQ(run.lines[i].find('*'), std::string::npos) << "line " << i + 1 << ": " << run.lines[i];

  std::vector<int> stationOfNode;
  const std::vector<RefNode> nodes = NodesOf(deck, &stationOfNode);
  // The bottleneck, a lightly loaded station, the last workstation and the transport.
  const std::vector<int> measured = {0, 22, 48, 49};
  const Reference ref = Solve(nodes, 245, ItemsPerOperation(deck), measured);
  const std::vector<double> rate = FiguresAfter(run, "production rate =");
  ASSERT_EQ(rate.size(), 1u);
  ExpectPrinted(rate[0], ref.rate, "production rate");
  ExpectStationPages(run, ref, stationOfNode, measured);
}

TEST(Limits, EightyProductTypesAtEveryLimit) {
  // 49 workstations, 80 product types of two operations, 245 items.
  std::string deck = "Capacity: 49 workstations, 80 product types, 245 items\n0031\n   49  245   80\n";
  deck += "AGV      2     0.080\n";
  char line[64];
  for (int j = 1; j <= 49; ++j) {
    std::snprintf(line, sizeof line, "W%-4d%5d\n", j, 2 + (j * 7) % 5);
    deck += line;
  }
  for (int k = 1; k <= 80; ++k) {
    std::snprintf(line, sizeof line, "P%-4d%5d%10.5f%10.2f\n", k, 2, 1.0 / 80, 10.0 + k);
    deck += line;
    for (int o = 1; o <= 2; ++o) {
      std::snprintf(line, sizeof line, "%5d%10.3f\n", 1 + (k * 31 + o * 17) % 49, 0.5 + ((k * 7 + o * 11) % 40) / 4.0);
      deck += line;
    }
  }
  const MemoryRun run = Analyse(deck);
  ASSERT_EQ(run.error, "");
  ExpectNoNonNumbers(run, "eighty types");
  const Model& m = *run.model;
  ExpectNumbers(m);
  // The reference network from the completed workload model (itself tested on small decks).
  std::vector<RefNode> nodes;
  std::vector<int> stationOfNode;
  for (int32_t i = 1; i <= m.TransportStation(); ++i) {
    if (m.StationAt(i).Workload <= 0) continue;
    nodes.push_back({m.StationAt(i).Workload, m.StationAt(i).ServerCount});
    stationOfNode.push_back(i);
  }
  const std::vector<int> measured = {0, static_cast<int>(nodes.size()) - 1};
  const Reference ref = Solve(nodes, 245, m.StationAt(m.TransportStation()).VisitFrequency, measured);
  const std::vector<double> rate = FiguresAfter(run, "production rate =");
  ASSERT_EQ(rate.size(), 1u);
  ExpectPrinted(rate[0], ref.rate, "production rate");
  ExpectStationPages(run, ref, stationOfNode, measured);
  // The by-type lines: one per type, each its share of the rate.
  size_t first = 0;
  FiguresAfter(run, "production rates by product type", 0, &first);
  for (int k = 1; k <= 80; ++k) {
    char name[8];
    std::snprintf(name, sizeof name, "P%-4d", k);
    const std::vector<double> byType = FiguresAfter(run, name, first);
    ASSERT_EQ(byType.size(), 2u) << k;
    EXPECT_NEAR(byType[0], static_cast<double>(ref.rate / 80), 0.00051) << k;
  }
}

TEST(Limits, SixServerBottleneckNearAnotherAtTwoHundredTwentyItems) {
  // The subtraction that undoes a multi-server station cancels here; the means must stay exact.
  const NoTypesDeck deck{"Six-server bottleneck", "0021", 220, 1, "0.1", "1.0",
                         {{"SIX1", 6, ".4", "15.0"}, {"SIX2", 6, ".4", "14.9"}, {"ONE", 1, ".2", "1.0"}}};
  const MemoryRun run = Analyse(deck.Text());
  ASSERT_EQ(run.error, "");
  ExpectNoNonNumbers(run, "six-server");
  std::vector<int> stationOfNode;
  const std::vector<RefNode> nodes = NodesOf(deck, &stationOfNode);
  const Reference ref = Solve(nodes, 220, ItemsPerOperation(deck), {0, 1, 2, 3});
  ExpectStationPages(run, ref, stationOfNode, {0, 1, 2, 3});
}

TEST(Limits, ExtremeFiguresKeepTheirFieldWidths) {
  ExpectSameLayout(ExtremeDeck("0021"));
  ExpectSameLayout(CapacityDeck("0021"));
}

TEST(Limits, StationBusyBelowSinglePrecisionGetsItsTimes) {
  // Station 1 is busy about 2e-46 of the time (2e-38 minutes of work, while station 2 with 1e8
  // minutes lets 1e-8 operations a minute through): both its means underflow single precision,
  // and its time per operation is its processing time, not 0 / 0.
  const NoTypesDeck deck{"Rarely busy", "0021", 5, 1, "0.0", "1.0",
                         {{"RARE", 1, "2.0E-39", "10.0"}, {"M2", 1, "1.0", "1.0E8"}}};
  const MemoryRun run = Analyse(deck.Text());
  ASSERT_EQ(run.error, "");
  const size_t page = PageOf(run, 1);
  const std::vector<double> total = FiguresAfter(run, "total time (minutes)", page);
  ASSERT_EQ(total.size(), 2u);
  EXPECT_EQ(total[0], 10.0);
  EXPECT_EQ(total[1], 0.0);
  const std::vector<double> waiting = FiguresAfter(run, std::string(18, ' ') + "waiting", page);
  ASSERT_EQ(waiting.size(), 2u);
  EXPECT_EQ(waiting[0], 0.0);
  ExpectNoNonNumbers(run, "rarely busy");
}

TEST(Limits, ModerateFiguresFromHugeVisitsAndTinyTimes) {
  // A station record starts the visit count at 1e300: per visit the station takes 6e-300 minutes,
  // per item it still takes 6 minutes of processing, which must print as such.
  const std::string deck =
      "Huge visit count\n0021\n    1    3    1\nAGV      1       1.0\nM1       1    1.E300\n"
      "P1       1        1.      10.\n    1       6.0\n";
  const MemoryRun run = Analyse(deck);
  ASSERT_EQ(run.error, "");
  const size_t page = PageOf(run, 1);
  const std::vector<double> processing = FiguresAfter(run, std::string(18, ' ') + "processing", page);
  ASSERT_EQ(processing.size(), 2u);
  EXPECT_EQ(processing[0], 0.0);  // 6e-300 minutes per operation
  EXPECT_EQ(processing[1], 6.0);
  // Per item: 6 minutes of work at a single server shared by 3 items with a transport of 1 minute.
  const Reference ref = Solve({{6.0L, 1}, {1.0L, 1}}, 3, 1.0L, {0});
  const std::vector<double> total = FiguresAfter(run, "total time (minutes)", page);
  ASSERT_EQ(total.size(), 2u);
  ExpectPrinted(total[1], ref.mean[0] / (ref.rate / 60.0L), "time at the station per item");
  ExpectNoNonNumbers(run, "huge visits");
}

TEST(Limits, FiguresBeyondSinglePrecisionPrintAsAsterisks) {
  // 1e38 minutes per operation and 5 items: the time in system and the waiting times are beyond
  // single precision; held as infinities they print as asterisks, never as NaN or a wrong number.
  const NoTypesDeck deck{"Beyond single", "0031", 5, 1, "1.0", "1.0", {{"SLOW", 1, "1.0", "1.0E38"}}};
  const MemoryRun run = Analyse(deck.Text());
  ASSERT_EQ(run.error, "");
  ExpectNoNonNumbers(run, "beyond single");
  ExpectNumbers(*run.model);
  EXPECT_TRUE(std::isinf(run.model->System.TimeInSystem));
  EXPECT_TRUE(std::isinf(run.model->System.WaitingPerItem));
  EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), "                      waiting     *********"),
            run.lines.end());
  EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), "                      traveling        1.00"),
            run.lines.end());
}

TEST(Limits, RatesBeyondSinglePrecisionKeepTheModerateFigures) {
  // Type PA, a fraction 1e-30 of the mix, brings all the work: 1e-37 minutes per operation, so
  // 6e38 items per hour, beyond single precision. Type PB brings no work, so its mix sensitivity is
  // 0 items per hour, and the value it would cost is -100 / (sum of fraction x value) = -1 percent
  // of the value of production: moderate figures that a rate held as infinity makes inf x 0.
  const std::string deck =
      "Rate beyond single\n0001\n    1    2    2\nAGV      1       0.0\nM1       1\n"
      "PA       1   1.0E-30\n    1    1.0E-7\nPB       1        1.\n    1       0.0\n";
  const MemoryRun run = Analyse(deck);
  ASSERT_EQ(run.error, "");
  ExpectNoNonNumbers(run, "rate beyond single");
  ExpectNumbers(*run.model);
  EXPECT_TRUE(std::isinf(run.model->System.ProductionRate));
  const std::string rateRow = "         PB                         .000 items/hour (  .0000 percent)";
  const std::string valueRow = "         PB                  *********** items/hour (-1.0000 percent)";
  EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), rateRow), run.lines.end());
  EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), valueRow), run.lines.end());
}

TEST(Limits, BottleneckAmongWorkloadsOutsideSinglePrecision) {
  // Held in single precision both stations' workloads per server are 0 (or both infinite): the
  // bottleneck is still station 2, never the transport station without work, nor the first of
  // two that merely look alike.
  for (const char* const minutes : {"1.0E-46", "1.0E39"}) {
    const NoTypesDeck deck{"Bottleneck", "0020", 4, 1, "0.0", "1.0",
                           {{"ONE", 1, "1.0", minutes}, {"TWO", 1, "2.0", minutes}}};
    const MemoryRun run = Analyse(deck.Text());
    ASSERT_EQ(run.error, "") << minutes;
    EXPECT_EQ(run.model->BottleneckStation, 2) << minutes;
    EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), "               the bottleneck station is  2"),
              run.lines.end())
        << minutes;
    ExpectNoNonNumbers(run, minutes);
  }
}

TEST(Limits, NetworkOfASubnormalWorkloadIsOutOfRange) {
  // Its rate of work, the reciprocal, is beyond double precision: no constants to use.
  NormConstTable t;
  t.NodeCount = 1;
  t.Nodes[0] = NetworkNode{1, 1e-310, 1};
  t.MaxN = 7;
  SolveNetwork(t);
  EXPECT_EQ(t.Status, SolveStatus::OutOfRange);
}

TEST(Limits, DecksBeyondThePrecisionsAreRefusedInOneLine) {
  const std::string opening = "t\n0031\n";
  struct Case {
    const char* what;
    std::string deck;
    std::string error;
  };
  const Case cases[] = {
      {"operations per item beyond single",
       opening + "    1    3    1\nAGV      1       1.0\nM1       1\nP1       2   1.0E300      10.\n"
                 "    1       4.0   3.0E38\n    1       6.0   3.0E38\n",
       "limit.deck: product records: the mean number of operations per item, weighted by the desired fractions of "
       "production (columns 11-20), is beyond single precision"},
      {"workload beyond double",
       opening + "    1    5    0\nAGV      1       1.0       1.0\nM1       1    1.E300    1.E300\n",
       "limit.deck: station 1 (M1   ): its visit frequency, processing time or workload is beyond double precision"},
      {"workload below double", opening + "    1    3    0\nAGV      1       0.0       1.0\nM1       1       1.0  1.0E-310\n",
       "limit.deck: station 1 (M1   ): its workload, 1e-310 minutes, is below the range of double precision"},
      {"control characters in a field", opening + "    1    3    0\nAGV      1  \r\x01 1.0       1.0\n",
       "limit.deck:4: transport record, columns 11-20: \"  \\x0d\\x01 1.0"},
  };
  for (const Case& c : cases) {
    const MemoryRun run = Analyse(c.deck);
    EXPECT_EQ(run.error.rfind(c.error, 0), 0u) << c.what << ": " << run.error;
    EXPECT_EQ(run.error.find('\n'), std::string::npos) << c.what;
    const auto measures = [](const std::string& l) { return l.find("system performance measures") != std::string::npos; };
    EXPECT_EQ(std::find_if(run.lines.begin(), run.lines.end(), measures), run.lines.end()) << c.what;
  }
}

}  // namespace
}  // namespace torv
