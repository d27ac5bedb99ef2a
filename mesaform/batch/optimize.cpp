/*
 * Runs one layout search from command options and adds the layouts found to the problem's saved
 * ones. The options become a SearchRequest, checked first on their own and then against the loaded
 * problem. The search fills a SearchResult, the table's evaluator works out the figures of each
 * layout kept, and the result lines are printed only once the output file is written. A refused
 * option ends the run with status 2; a failure to read, find, hold or write ends it with 1.
 */
#include "batch/optimize.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <sstream>
#include <string_view>
#include <vector>

#include "base/number_format.h"
#include "core/building.h"
#include "core/dept_scores.h"
#include "core/layout_search.h"
#include "core/table_figures.h"
#include "core/planner.h"
#include "core/problem_file.h"
#include "files/text_file.h"

namespace mesa {

namespace {

// The position of a name is its SearchObjective value in RunOptimize and its bit number in
// BestOfText, so the order here must follow that enum.
constexpr std::string_view ObjectiveNames[ObjectiveCount] = {"adjacency", "rscore", "reldist", "movement"};

// The most layouts a run may evaluate when counted: far beyond any useful search, and a count that
// stays exact in the per-second figure.
constexpr std::int64_t MaxEvaluationCount = 1'000'000'000'000LL;
// The refusal of --seconds spells this limit out as 1000000; change both together.
constexpr double MaxSeconds = 1e6;

// A refusal: the message on `err`, exit status 2.
int Refuse(std::ostream& err, const std::string& message) {
  err << "mesaform: " << message << '\n';
  return 2;
}

// A whole number lo..hi written in decimal digits only.
bool ParseWhole(const std::string& text, std::int64_t lo, std::int64_t hi, std::int64_t& v) {
  const char* end = text.data() + text.size();
  if (text.empty() || text.front() == '+' || text.front() == '-') return false;
  const auto res = std::from_chars(text.data(), end, v);
  // Stopping short of the end refuses "12x". A number outside lo..hi has already been stored in v
  // by then, so v counts only when the result is true.
  return res.ec == std::errc() && res.ptr == end && v >= lo && v <= hi;
}

bool ParseSeconds(const std::string& text, double& v) {
  const char* end = text.data() + text.size();
  if (text.empty() || text.front() == '+') return false;
  const auto res = std::from_chars(text.data(), end, v);
  // from_chars also reads "inf" and "nan", which the isfinite test turns away.
  return res.ec == std::errc() && res.ptr == end && std::isfinite(v) && v > 0 && v <= MaxSeconds;
}

// The stored float in its shortest form that reads back as the same value, as the CSV table shows it.
std::string FigureText(float v) {
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// One --keep item: a department number 1..n or a department name as stored.
int FindDepartment(const Problem& prob, const std::string& item) {
  const int n = RoundIndex(prob.DeptCount);
  std::int64_t number = 0;
  // The number is tried first: with 5 departments "3" is department 3 even if another one is named
  // "3", while "7" is out of range and is looked up as a name. Of equal names the lowest
  // department wins, and 0 means no match.
  if (ParseWhole(item, 1, n, number)) return static_cast<int>(number);
  for (int d = 1; d <= n; ++d)
    if (prob.DeptName[d] == item) return d;
  return 0;
}

std::string BestOfText(unsigned bestOf) {
  std::string text;
  for (int k = 0; k < ObjectiveCount; ++k) {
    // Bit k stands for ObjectiveNames[k]: a value of 5 has bits 0 and 2 set and gives "best
    // adjacency and reldist"; 0 gives "undominated".
    if ((bestOf & (1u << k)) == 0) continue;
    if (!text.empty()) text += " and ";
    text += ObjectiveNames[k];
  }
  return text.empty() ? "undominated" : "best " + text;
}

std::string ResultLine(int entry, const FoundLayout& f, const TableFigures& figures) {
  std::ostringstream line;
  line << "layout " << entry << ": " << BestOfText(f.BestOf);
  if (f.BestOf != 0) line << (f.Proved ? ", proved" : ", not proved");
  line << "; adjacency score " << FigureText(figures.AdjScore) << ", R. score " << FigureText(figures.RScore)
       << ", rel-dist score " << FigureText(figures.RelDist) << ", product movement " << FigureText(figures.ProdMove)
       << "; " << f.Evaluations << " layouts evaluated in ";
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f", f.Seconds);
  line << seconds << " s";
  // A run too short for the clock to measure would divide by zero, so it gets no rate. The rate
  // uses the unrounded time, not the two decimals printed.
  if (f.Seconds > 0) {
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.0f", static_cast<double>(f.Evaluations) / f.Seconds);
    line << " (" << rate << " per second)";
  }
  return line.str();
}

}  // namespace

int RunOptimize(const OptimizeOptions& o, std::ostream& out, std::ostream& err) {
  // The options that need no problem.
  SearchRequest request;
  bool knownObjective = o.Objective == "all";
  request.AllObjectives = knownObjective;
  for (int k = 0; k < ObjectiveCount; ++k) {
    if (o.Objective != ObjectiveNames[k]) continue;
    request.Objective = static_cast<SearchObjective>(k);
    knownObjective = true;
  }
  if (!knownObjective)
    return Refuse(err, "--objective " + Quoted(o.Objective) +
                           " is not one of adjacency, rscore, reldist, movement, all");
  if (o.Seconds && !ParseSeconds(*o.Seconds, request.Seconds))
    return Refuse(err, "--seconds " + Quoted(*o.Seconds) + " is not a number of seconds above 0 and at most 1000000");
  if (o.Evaluations &&
      !ParseWhole(*o.Evaluations, 1, MaxEvaluationCount, request.MaxEvaluations))
    return Refuse(err, "--evaluations " + Quoted(*o.Evaluations) + " is not a whole number from 1 to " +
                           std::to_string(MaxEvaluationCount));
  if (o.Seed) {
    // Read as unsigned 64 bits because ParseWhole stops at the signed range. For an unsigned type
    // from_chars accepts no sign, so "-1" is refused.
    std::uint64_t seed = 0;
    const char* end = o.Seed->data() + o.Seed->size();
    const auto res = std::from_chars(o.Seed->data(), end, seed);
    if (o.Seed->empty() || res.ec != std::errc() || res.ptr != end)
      return Refuse(err, "--seed " + Quoted(*o.Seed) + " is not a whole number from 0 to 18446744073709551615");
    request.Seed = seed;
  }
  if (o.Keep && !o.Start) return Refuse(err, "--keep needs --start, the saved layout whose places are kept");

  auto planner = std::make_unique<Planner>();
  Planner& p = *planner;
  ResetPlanner(p);
  {
    std::string text;
    if (const Status st = ReadTextFile(o.ProblemFile, text); !st.Ok) {
      err << DiagnosticText("mesaform: " + st.Message) << '\n';
      return 1;
    }
    if (const Status st = ReadProblemText(text, p); !st.Ok) {
      err << "mesaform: " << DiagnosticText(o.ProblemFile) << ": " << DiagnosticText(st.Message) << '\n';
      return 1;
    }
  }
  // As after a disk start-up: the default code scores (the file holds none) and the building's size.
  ComputeDeptScoreTables(p.Prob, p.Scores);
  UpdateBuildingSize(p.Prob, p.Bldg);
  const std::string name = DiagnosticText(o.ProblemFile);
  const int saved = RoundIndex(p.SavedCount);

  if (o.Start) {
    std::int64_t k = 0;
    // Saved layouts count from 1, and k must name one the file really holds, not just a slot
    // within MaxSaved.
    if (!ParseWhole(*o.Start, 1, MaxSaved, k) || k > saved)
      return Refuse(err, name + ": --start " + Quoted(*o.Start) + " is not a saved layout of the problem (" +
                             (saved == 0 ? std::string("it has none") : "1 to " + std::to_string(saved)) + ")");
    request.HasStart = true;
    request.Start = p.Saved[static_cast<int>(k)].Place;
  }
  if (o.Keep) {
    std::string_view rest = *o.Keep;
    while (true) {
      const std::size_t comma = rest.find(',');
      // Without a comma left, substr takes all of the rest. "3,7" gives "3", then "7", and the
      // loop ends there. Blanks are not trimmed, so "3, 7" looks for " 7".
      const std::string item(rest.substr(0, comma));
      const int d = FindDepartment(p.Prob, item);
      if (d == 0)
        return Refuse(err, name + ": --keep " + Quoted(item) + " is not a department of the problem (1 to " +
                               std::to_string(RoundIndex(p.Prob.DeptCount)) + " or a name)");
      // A DeptLoc of 0 marks a department the start layout leaves unplaced, so there is no place
      // to keep.
      if (request.Start.DeptLoc[d] == 0)
        return Refuse(err, name + ": --keep " + Quoted(item) + ": department " + std::to_string(d) +
                               " has no place in saved layout " + *o.Start);
      request.Keep[d] = true;
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  // Only movement as the single objective is refused; "all" still runs without products, as the
  // other objectives have something to compare.
  if (!request.AllObjectives && request.Objective == SearchObjective::Movement && p.Prob.ProdInfoSupplied == 0)
    return Refuse(err, name + ": --objective movement: the problem has no products, so every layout moves nothing");

  // Checked before the search, so that a full problem does not cost the whole search time first.
  const int room = MaxSaved - saved;
  if (room < 1) {
    err << "mesaform: " << name << " holds " << saved << " saved layouts, the most a problem can hold: no room for"
        << " the layouts found; delete some in the table of saved layouts (selection 11) first\n";
    return 1;
  }

  const SteadySearchClock clock;
  // The request holds only a pointer, so the clock must live until RunLayoutSearch returns.
  request.Clock = &clock;
  const SearchModel model = BuildSearchModel(p.Prob, p.Bldg, p.Scores);
  auto result = std::make_unique<SearchResult>();
  RunLayoutSearch(model, request, *result);

  // What is saved and printed comes from the table's own evaluation.
  TableFigureEvaluator table(p.Prob, p.Bldg, p.Scores);
  // With room for 3 and 5 layouts found, the first 3 are saved and the closing line reports 2
  // more.
  const int count = std::min(result->FoundCount, room);
  if (count < 1) {
    err << "mesaform: " << name << ": the search found no layout\n";
    return 1;
  }
  std::vector<TableFigures> figures;
  for (int i = 0; i < count; ++i) {
    // New entries follow the existing ones, which stay as they were: with 4 saved and 2 found,
    // slots 5 and 6 are filled. The same number is printed as the entry in ResultLine.
    SavedLayout& entry = p.Saved[saved + 1 + i];
    entry.Place = LayoutFromPlaces(p.Prob, result->Found[i].Place);
    figures.push_back(table.Evaluate(entry.Place));
  }
  // Must be raised before FormatProblemFile, which is given p and not the count of new layouts.
  p.SavedCount = static_cast<float>(saved + count);

  std::string text;
  // The whole text is formed in memory first, so data the format cannot hold ends the run before
  // the output file is touched.
  if (const Status st = FormatProblemFile(p, text); !st.Ok) {
    err << "mesaform: " << DiagnosticText(o.OutFile) << ": " << DiagnosticText(st.Message) << '\n';
    return 1;
  }
  if (const Status st = ReplaceTextFile(o.OutFile, text); !st.Ok) {
    err << DiagnosticText("mesaform: " + st.Message) << '\n';
    return 1;
  }
  for (int i = 0; i < count; ++i) out << ResultLine(saved + 1 + i, result->Found[i], figures[i]) << '\n';
  if (result->FoundCount > count)
    out << "(" << result->FoundCount - count << " more undominated layouts found: no room for them)\n";
  // Buffered output may fail only when it is flushed, so the stream is tested after this. The
  // status is then 1 although the file has been written, which the message says.
  out.flush();
  if (!out) {
    err << "mesaform: cannot write the results to standard output (" << o.OutFile << " is written)\n";
    return 1;
  }
  return 0;
}

}  // namespace mesa
