/*
 * Lays out the sections of the printed report, mostly from figures already worked out in the model
 * or in the tables handed in. The functions append their lines to the ReportWriter in printing
 * order and keep nothing, so the order of the calls is the order of the report. Headings and rows
 * carry their column widths as separate literals, and a width changed in one has to be matched in
 * the other. Stations and product types are numbered from 1, while the row arrays for workload
 * lines, functions of n and station sensitivities start at 0.
 */
#include "io/report.h"

#include <algorithm>
#include <cmath>

namespace torv {

// ---- Report sections ------------------------------------------------------------------------

namespace {

const std::string_view StarLine = "* * * * * * * * * * * * * * * * * * * * * * *";

// The numbers between the two stars add up to 43 in each box line: 18 + 7 + 18 for the name and 5
// + 33 + 5 for the notice. A change to one line has to keep that sum, or the right edge of the box
// breaks.
void PutEmptyBox(ReportWriter& w, int times) {
  for (int i = 0; i < times; ++i) w.Put(Line().B(20).T("*").B(43).T("*"));
}

}  // namespace

void WriteBanner(ReportWriter& w, const std::string& deckTitle) {
  // A 1 in the first position is the carriage control mark for a new page, not part of the text;
  // the section titles below begin with it for the same reason.
  w.Put("1");
  w.Put(Line().B(20).T(StarLine));
  PutEmptyBox(w, 3);
  w.Put(Line().B(20).T("*").B(18).T("t o r v").B(18).T("*"));
  PutEmptyBox(w, 2);
  w.Put(Line().B(20).T("*").B(5).A(BannerNotice, 33).B(5).T("*"));
  PutEmptyBox(w, 2);
  w.Put(Line().B(20).T(StarLine));
  w.Skip(3);
  w.Put(Line().B(5).A(deckTitle, 80));
}

// Writes the headings only. The rows come from separate calls of WriteRoutingLine, which have to
// follow this one to stand under them.
void WriteRoutingHeading(ReportWriter& w, const std::string& productTypeName) {
  w.Put(Line().T("1routing for product type: ").A(productTypeName, 5));
  w.Skip(2);
  w.Put(Line().B(6).T("operation").B(5).T("station").B(5).T("processing").B(5).T("operation"));
  w.Put(Line().B(7).T("number").B(7).T("number").B(9).T("time").B(8).T("frequency"));
  w.Skip(2);
}

// The station is printed by number alone, so this row needs no lookup in the model.
void WriteRoutingLine(ReportWriter& w, int32_t operation, int32_t station, float time, float frequency) {
  w.Put(Line().B(6).I(operation, 5).B(8).I(station, 5).B(6).F(time, 10, 3).B(4).F(frequency, 10, 3));
}

void WriteWorkloadSummary(ReportWriter& w, const Model& m, int32_t k, const WorkloadSummary& summary,
                          bool detailLines) {
  // The rows below come from summary but the closing figures from product k of the model, so the
  // caller must pass a summary that belongs to k; nothing here checks it.
  const ProductType& p = m.ProductAt(k);
  w.Skip(3);
  w.Put(" workload summary for this product type");
  w.Skip(2);
  w.Put(Line().B(6).T("station").B(5).T("number of").B(2).T("  visit").B(4).T("   total").B(6).T("  average").B(5).T(
      "relative"));
  w.Put(Line().B(18).T(" visits").B(4).T("frequency").B(2).T("process time").B(2).T("process time").B(2).T(
      "workload"));
  w.Skip(2);
  // Without detail lines only the station rows are left out; the headings and the closing figures
  // are still printed.
  if (detailLines) {
    for (int32_t n = 0; n < summary.LineCount; ++n) {
      // Each line carries its own station number, used for the name lookup, so the lines need not
      // cover every station or follow station order.
      const WorkloadLine& l = summary.Lines[static_cast<size_t>(n)];
      w.Put(Line()
                .B(4)
                .I(l.Station, 3)
                .B(2)
                .A(m.StationAt(l.Station).StationName, 5)
                .B(3)
                .F(l.Visits, 8, 3)
                .B(4)
                .F(l.VisitFrequency, 6, 3)
                .B(6)
                .F(l.TotalTime, 8, 3)
                .B(6)
                .F(l.AverageTime, 8, 3)
                .B(5)
                .F(l.RelativeWorkload, 7, 3));
    }
  }
  w.Skip(3);
  w.Put(Line().T(" average number of operations to complete one item =").F(p.ProductOperations, 7, 3));
  w.Skip(2);
  w.Put(Line().T(" desired fraction of production =").F(p.ProductionFraction, 6, 3));
  w.Skip(2);
  w.Put(Line().T(" value of one item =").F(p.ItemValue, 10, 2));
}

void WriteInputSummary(ReportWriter& w, const Model& m) {
  w.Put("1input data summary");
  w.Skip(4);
  w.Put(Line().B(17).T("number of").B(5).T("visit").B(9).T("average").B(8).T("relative").B(5).T("workload"));
  w.Put(Line().B(5).T("station").B(6).T("servers").B(4).T("frequency").B(3).T("processing time").B(4).T(
      "workload").B(4).T("per server"));
  // The transport station has the highest number and is printed as the last row, in the same
  // layout as the others.
  for (int32_t i = 1; i <= m.TransportStation(); ++i) {
    const Station& st = m.StationAt(i);
    w.Skip(2);
    // The last column is worked out here and not stored: a workload of 6 on 3 servers prints as 2.
    // It relies on each station having at least one server.
    w.Put(Line()
              .B(1)
              .I(i, 3)
              .B(3)
              .A(st.StationName, 5)
              .B(7)
              .I(st.ServerCount, 3)
              .B(4)
              .F(st.VisitFrequency, 10, 5)
              .B(7)
              .F(st.ProcessingTime, 10, 5)
              .B(6)
              .F(st.Workload, 10, 5)
              .B(2)
              .F(st.Workload / st.ServerCount, 10, 5));
  }
  w.Skip(4);
  w.Put(Line().T(" number of items in system =").B(1).I(m.ItemCount, 3));
  w.Skip(3);
  w.Put(Line().T(" mean number of operations to complete an item =").F(m.OperationsPerItem, 10, 5));
}

void WriteSystemMeasures(ReportWriter& w, const Model& m) {
  const SystemMeasures& s = m.System;
  w.Put("1system performance measures");
  w.Skip(3);
  w.Put(Line().B(10).T("production rate =").F(s.ProductionRate, 8, 3).B(2).T("items per hour"));
  // A model without product types skips this whole block, total value included, and goes straight
  // on to the time in system.
  if (m.ProductTypeCount > 0) {
    w.Skip(2);
    w.Put(Line().B(10).T("production rates by product type"));
    w.Skip(2);
    w.Put(Line().B(25).T("number").B(6).T("value"));
    for (int32_t k = 1; k <= m.ProductTypeCount; ++k) {
      // Both arrays are indexed by the product number itself, so entry 0 is not used here.
      const size_t ix = static_cast<size_t>(k);
      w.Put(Line()
                .B(15)
                .A(m.ProductAt(k).ProductTypeName, 5)
                .B(3)
                .F(s.NumberPerHour[ix], 8, 3)
                .B(3)
                .F(s.ValuePerHour[ix], 8, 3));
    }
    w.Skip(2);
    // The total is taken from the measures, not added up from the rows, so it can differ in the
    // last digit from the sum of the rounded figures above.
    w.Put(Line().B(20).T("total value =").F(s.TotalValue, 9, 3));
    w.Skip(3);
  }
  w.Put(Line().B(10).T("average time in system =").F(s.TimeInSystem, 9, 2).B(2).T("minutes"));
  w.Skip(2);
  // The three parts are printed as stored; nothing here makes them add up to the average time
  // above.
  w.Put(Line().B(22).T("processing").B(2).F(s.ProcessingPerItem, 9, 2));
  w.Put(Line().B(22).T("traveling").B(3).F(s.TravelingPerItem, 9, 2));
  w.Put(Line().B(22).T("waiting").B(5).F(s.WaitingPerItem, 9, 2));
}

void WriteFunctionsOfN(ReportWriter& w, const Model& m, const FunctionsOfN& f) {
  // Three rows of dots under the columns stand for values of n that are not listed.
  const auto dots = [&w] {
    for (int i = 0; i < 3; ++i) w.Put(Line().B(16).T(".").B(12).T(".").B(22).T("."));
  };
  w.Skip(3);
  w.Put(Line().B(10).T("functions of n, number of items in system"));
  w.Skip(2);
  w.Put(Line().B(16).T("n").B(4).T("production rate").B(5).T("average time in system"));
  w.Skip(2);
  // The row for n = 1 has its own field and is printed whatever RowCount is, so Rows should not
  // repeat it.
  w.Put(Line().B(16).T("1").B(8).F(f.First.Rate, 8, 3).B(14).F(f.First.Time, 9, 3));
  // Whether there is a gap between 1 and the first listed row is decided by whoever fills f; this
  // function does not compare the numbers.
  if (f.LeadingDots) dots();
  for (int32_t r = 0; r < f.RowCount; ++r) {
    const FunctionsRow& row = f.Rows[static_cast<size_t>(r)];
    w.Put(Line().B(14).I(row.n, 3).B(8).F(row.Rate, 8, 3).B(14).F(row.Time, 9, 3));
  }
  dots();
  // As n grows the rate tends to a finite limit while the time in system grows without bound, so
  // the time column holds a word where the rate column holds a number.
  w.Put(Line().B(14).T("inf").B(8).F(f.LimitProductionRate, 8, 3).B(18).T("inf"));
  w.Skip(2);
  w.Put(Line().B(15).T("the bottleneck station is").B(1).I(m.BottleneckStation, 2));
}

void WriteStationTable(ReportWriter& w, const Model& m) {
  w.Put("1station performance measures");
  w.Skip(3);
  w.Put(Line().B(1).T("station").B(5).T("station").B(7).T("server").B(8).T("ave. no. of"));
  w.Put(Line().B(2).T("number").B(7).T("name").B(6).T("utilization").B(5).T("busy servers"));
  w.Skip(2);
  for (int32_t i = 1; i <= m.TransportStation(); ++i) {
    // The figures are computed row by row as the table is written, so this section needs no
    // measures passed in, unlike the station page.
    const StationTableRow row = ComputeStationTableRow(m, i);
    w.Put(Line()
              .B(3)
              .I(i, 2)
              .B(9)
              .A(m.StationAt(i).StationName, 5)
              .B(8)
              .F(row.ServerUtilization, 6, 3)
              .B(10)
              .F(row.BusyServers, 6, 3));
    w.Skip(2);
  }
}

void WriteStationPage(ReportWriter& w, const Model& m, int32_t i, const StationMeasures& s) {
  const Station& st = m.StationAt(i);
  // The page figures are derived from the same measures that are printed directly below, so s must
  // be those of station i or the page would mix two stations.
  const StationPageFigures p = ComputeStationPage(m, i, s);
  w.Put(Line().T("1summary for station number").I(i, 3).T(" :").B(2).A(st.StationName, 5));
  w.Skip(4);
  w.Put(Line().B(5).T("number of").B(7).T("server").B(8).T("ave. no. of"));
  w.Put(Line().B(6).T("servers").B(6).T("utilization").B(5).T("busy servers"));
  w.Skip(2);
  w.Put(Line().B(7).I(st.ServerCount, 3).B(10).F(s.ServerUtilization, 6, 3).B(12).F(s.BusyServers, 6, 3));
  w.Skip(3);
  w.Put(Line().B(5).T("steady state average number of:"));
  w.Skip(2);
  w.Put(Line().B(20).T("items at station").B(5).F(s.MeanAtStation, 7, 3));
  // An item in process occupies one server, so the average number in process is the busy server
  // figure printed above.
  w.Put(Line().B(20).T("items in process").B(5).F(s.BusyServers, 7, 3));
  w.Put(Line().B(20).T("items waiting").B(8).F(p.ItemsWaiting, 7, 3));
  w.Skip(3);
  w.Put(Line().B(5).T("average time spent at this station").B(6).T("per operation").B(8).T("per item"));
  w.Skip(2);
  w.Put(Line().B(15).T("total time (minutes)").B(12).F(p.TotalPerOperation, 7, 3).B(12).F(p.TotalPerItem, 7, 3));
  w.Put(Line().B(18).T("processing").B(19).F(st.ProcessingTime, 7, 3).B(12).F(p.ProcessingPerItem, 7, 3));
  w.Put(Line().B(18).T("waiting").B(22).F(p.WaitingPerOperation, 7, 3).B(12).F(p.WaitingPerItem, 7, 3));
  w.Skip(3);
  // The distribution table is for detail level 3 and up; at lower levels the page ends here.
  if (m.StationDetailLevel < 3) return;
  w.Skip(4);
  w.Put(Line().B(5).T("fraction of time").B(4).T("x items at station").B(7).T("x items exceeded"));
  w.Skip(2);
  // The row for x = 0 is written by itself because its two figures are separate fields; the arrays
  // are read from index 1.
  w.Put(Line().B(10).T("x =  0").B(15).F(s.P0, 5, 4).B(20).F(s.E0, 5, 4));
  const int32_t last = DistributionLastRow(s, m.ItemCount);
  // When the last row is 0 the loop writes nothing and the table consists of the row above alone.
  for (int32_t x = 1; x <= last; ++x) {
    const size_t ix = static_cast<size_t>(x);
    w.Put(Line()
              .B(10)
              .T("x =")
              .I(x, 3)
              .B(15)
              .F(s.QueueProbability[ix], 5, 4)
              .B(20)
              .F(s.ExceedProbability[ix], 5, 4));
  }
}

void WriteSensitivity(ReportWriter& w, const Model& m, const SensitivityTables& tables) {
  const auto stationRows = [&](int table) {
    for (int32_t r = 0; r < tables.StationRowCount; ++r) {
      const StationSensitivity& s = tables.Stations[static_cast<size_t>(r)];
      // The table number picks the pair of figures: 1 for a minute less, 2 for a percent less, any
      // other value for relative utilization. The two selections must stay in step, or a change
      // would be printed beside the percentage of another table.
      const double change = table == 1 ? s.MinuteRateChange : table == 2 ? s.PercentRateChange : s.UtilRateChange;
      const double percent = table == 1 ? s.MinutePercent : table == 2 ? s.PercentPercent : s.UtilPercent;
      // The gap is put before each row, so the headings need none after them, and with no rows the
      // next heading simply follows.
      w.Skip(1);
      w.Put(Line()
                .B(9)
                .I(s.Station, 2)
                .B(2)
                .A(m.StationAt(s.Station).StationName, 5)
                .B(16)
                .F(change, 6, 3)
                .T(" units/hour (")
                .F(percent, 7, 4)
                .T(" percent)"));
    }
  };
  const auto productRow = [&](int32_t k, double change, double percent, bool percentDefined) {
    w.Skip(1);
    // The line is kept in a variable because the choice between number and asterisks falls in the
    // middle of it.
    Line line;
    line.B(9).A(m.ProductAt(k).ProductTypeName, 5).B(15).F(change, 11, 3).T(" items/hour (");
    // An undefined percentage (no value produced at all) fills its field with asterisks.
    if (percentDefined)
      line.F(percent, 7, 4);
    else
      line.T(std::string(7, '*'));
    w.Put(line.T(" percent)"));
  };

  w.Put("1sensitivity information");
  w.Skip(2);
  w.Put(Line().B(1).T("a one minute decrease in").B(15).T("will increase the"));
  w.Put(Line().B(1).T("processing time at station").B(13).T("production rate by"));
  stationRows(1);
  w.Skip(3);
  w.Put(Line().B(1).T("a one percent decrease in").B(14).T("will increase the"));
  w.Put(Line().B(1).T("processing time at station").B(13).T("production rate by"));
  stationRows(2);
  w.Skip(2);
  w.Put(Line().B(1).T("a one minute decrease in").B(15).T("will increase the"));
  w.Put(Line().B(1).T("relative utilization at station").B(8).T("production rate by"));
  stationRows(3);
  // The remaining two tables vary product proportions, so without product types the section ends
  // after the station tables.
  if (m.ProductTypeCount <= 0) return;
  w.Skip(2);
  w.Put(Line().B(1).T("a decrease of .01 in the").B(15).T("will increase the"));
  w.Put(Line().B(1).T("proportion of product type").B(16).T("production rate by"));
  for (int32_t k = 1; k <= m.ProductTypeCount; ++k) {
    // Products is indexed by product number from 1, unlike Stations, whose rows start at 0 and
    // name their station.
    const ProductSensitivity& p = tables.Products[static_cast<size_t>(k)];
    // The percentage of the rate is printed as a number in every case; only the value table below
    // passes on a flag that can turn it into asterisks.
    productRow(k, p.RateChange, p.Percent, true);
  }
  w.Skip(2);
  w.Put(Line().B(1).T("a decrease of .01 in the").B(15).T("will increase the"));
  w.Put(Line().B(1).T("proportion of product type").B(16).T("value of production by"));
  for (int32_t k = 1; k <= m.ProductTypeCount; ++k) {
    const ProductSensitivity& p = tables.Products[static_cast<size_t>(k)];
    productRow(k, p.ValueChange, p.ValuePercent, p.ValuePercentDefined);
  }
}

}  // namespace torv
