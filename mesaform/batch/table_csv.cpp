/*
 * Turns the saved layouts of a problem file into CSV scores and ranks. PrintSavedLayoutCsv fills
 * one planner from the file, derives its tables, runs the scoring pass and then formats. The order
 * matters: the formatter only reads the scores that the pass stored in the planner. A file that
 * cannot be read ends the run before anything reaches the output stream.
 */
#include "batch/table_csv.h"

#include <charconv>
#include <functional>
#include <iostream>
#include <memory>
#include <ostream>
#include <utility>

#include "core/building.h"
#include "core/dept_scores.h"
#include "core/evaluate.h"
#include "core/problem_file.h"
#include "core/run_modes.h"
#include "core/saved_table.h"
#include "batch/layout_svg.h"
#include "base/number_format.h"
#include "files/text_file.h"

namespace mesa {

namespace {

// The stored float in its shortest form that reads back as the same value ("0.43", "669.1").
std::string CsvNumber(float v) {
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  // to_chars writes no terminating null, so the string is cut at the end pointer it returns.
  return std::string(buf, res.ptr);
}

}  // namespace

std::string CsvField(std::string_view text) {
  const bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                     (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quote) return std::string(text);
  std::string out = "\"";
  for (const char c : text) {
    // A quote inside the field is written twice: a"b comes out as "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

void PrepareReadProblem(Planner& p) {
  ComputeDeptScoreTables(p.Prob, p.Scores);
  UpdateBuildingSize(p.Prob, p.Bldg);
}

void RunTablePass(Planner& p, LayoutSvgWriter* svg, std::ostream* err) {
  EnterMainMenuState(p);
  // Selection 11 shows the layouts of its pass as the review shows them.
  p.TableMode = 1;
  p.ReviewMode = 1;
  std::function<void(const Planner&)> observer = p.OnLayoutShown;
  // The drawing callback replaces the caller's observer for this pass, so that one is not called
  // until it is put back below.
  if (svg != nullptr)
    p.OnLayoutShown = [svg, err](const Planner& q) { svg->Write(q, err != nullptr ? *err : std::cerr); };
  ScoreSavedLayouts(p);
  p.OnLayoutShown = std::move(observer);
}

std::string FormatSavedLayoutCsv(const Planner& p) {
  const bool products = p.Prob.ProdInfoSupplied != 0;
  const char* const header[] = {"layout",          "adjacency score", "R. score",      "rel-dist score",
                                "product movement", "adjacency rank",  "R. score rank", "rel-dist rank",
                                "product movement rank"};
  std::string csv;
  for (const char* h : header) {
    if (!csv.empty()) csv += ',';
    csv += CsvField(h);
  }
  csv += '\n';
  // Saved entries count from 1, and the same number is the row's layout column.
  for (int i = 1; i <= SavedCountOf(p); ++i) {
    const SavedLayout& s = p.Saved[i];
    const SavedRanks r = RankSavedLayout(p, i);
    // Without products the last field is empty but its comma stays, so the row keeps the header's
    // nine columns.
    csv += std::to_string(i) + ',' + CsvNumber(s.SavedAdjScore) + ',' + CsvNumber(s.SavedRScore) + ',' +
           CsvNumber(s.SavedRelDist) + ',' + CsvNumber(s.SavedProdMove) + ',' + std::to_string(r.Adj) + ',' +
           std::to_string(r.RScore) + ',' + std::to_string(r.RelDist) + ',' +
           (products ? std::to_string(r.ProdMove) : std::string()) + '\n';
  }
  return csv;
}

int PrintSavedLayoutCsv(const std::string& path, std::ostream& out, std::ostream& err,
                        LayoutSvgWriter* svg) {
  auto planner = std::make_unique<Planner>();
  Planner& p = *planner;
  ResetPlanner(p);
  std::string text;
  if (const Status st = ReadTextFile(path, text); !st.Ok) {
    err << DiagnosticText("mesaform: " + st.Message) << '\n';
    return 1;
  }
  if (const Status st = ReadProblemText(text, p); !st.Ok) {
    err << "mesaform: " << DiagnosticText(path) << ": " << DiagnosticText(st.Message) << '\n';
    return 1;
  }
  PrepareReadProblem(p);
  RunTablePass(p, svg, &err);
  out << FormatSavedLayoutCsv(p);
  // Flushing first lets a failure to write buffered text show in the stream state tested next.
  out.flush();
  if (!out) {
    err << "mesaform: cannot write the table of " << path << " to standard output\n";
    return 1;
  }
  // An empty table is no failure: the header line is already written and the status stays 0.
  if (p.SavedCount < 1) err << "mesaform: " << path << " holds no saved layouts\n";
  return 0;
}

}  // namespace mesa
