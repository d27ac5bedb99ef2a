// mesaform --optimize: the file it writes (the saved layouts as they were, the layouts found after
// them, nothing else changed, byte for byte the same for the same seed and count, in place), the
// lines it prints against the table pass over that file, kept departments, and every refusal with
// its status, message and untouched output.
#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "batch/optimize.h"
#include "core/table_figures.h"
#include "batch/table_csv.h"
#include "core/problem_file.h"
#include "files/text_file.h"
#include "tests/core/test_search_fixture.h"
#include "tests/dialogue/test_startup_driver.h"

namespace mesa::testing {
namespace {

namespace fs = std::filesystem;

// The tests below rely on what this problem holds: twelve departments, three saved layouts and
// products to move. Numbers such as 12, "(1 to 3)" and "layout 1" to "layout 3" in the checks
// follow from it, so a changed example needs changed checks.
const std::string Example = std::string(MESAFORM_EXAMPLES_DIR) + "/plant.msf";

// Binary mode keeps the line ends as they are on disk, so two files compare byte for byte. A file
// that cannot be opened reads as an empty string, which is why the callers check the run's status
// or the file's existence as well.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The newline that ends the last line adds no empty entry: "a\nb\n" gives two lines, so the size
// is the number of lines printed.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The checks are EXPECT and not ASSERT because ASSERT can only return from a void function. After
// a failed read the caller still gets a planner, never null, but its contents mean nothing.
std::unique_ptr<Planner> ReadProblem(const fs::path& path) {
  auto p = std::make_unique<Planner>();
  ResetPlanner(*p);
  std::string text;
  const Status read = ReadTextFile(path.string(), text);
  EXPECT_TRUE(read.Ok) << read.Message;
  const Status st = ReadProblemText(text, *p);
  EXPECT_TRUE(st.Ok) << st.Message;
  return p;
}

struct JobRun {
  int Status = -1;
  std::string Out, Err;
};

// Runs the job inside the test process with string streams in place of standard output and
// standard error. The options come by value, so a test can change one field and run again.
JobRun Optimize(OptimizeOptions o) {
  std::ostringstream out, err;
  JobRun r;
  r.Status = RunOptimize(o, out, err);
  r.Out = out.str();
  r.Err = err.str();
  return r;
}

// Values are passed as text, as a command line would give them. Limiting the search by a count and
// not by time keeps the result independent of the machine's speed. Seconds, Seed, Start and Keep
// stay unset.
OptimizeOptions Options(const fs::path& problem, const fs::path& outFile, const std::string& objective,
                        std::int64_t evaluations) {
  OptimizeOptions o;
  o.ProblemFile = problem.string();
  o.OutFile = outFile.string();
  o.Objective = objective;
  o.Evaluations = std::to_string(evaluations);
  return o;
}

// The text after `key ` up to the next comma or semicolon.
std::string FieldOf(const std::string& line, const std::string& key) {
  // For the key "R. score" and the text "R. score 85.5, rel-dist", the value starts 8 + 1
  // characters after the match and ends before the comma, giving "85.5". A missing key gives an
  // empty string, which equals no formatted number. A value at the end of the line is taken whole,
  // since substr stops at the end of the string.
  const std::size_t at = line.find(key + " ");
  if (at == std::string::npos) return "";
  const std::size_t from = at + key.size() + 1;
  return line.substr(from, line.find_first_of(",;", from) - from);
}

// Without a precision, to_chars writes the fewest digits that read back as the same float, such as
// "0.1" for 0.1f. Equal text therefore means equal floats, with no tolerance. It writes no
// terminating zero, so the string is built up to res.ptr.
std::string Shortest(float v) {
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

TEST(Optimize, AddsTheLayoutsFoundAfterTheSavedOnesAndPrintsTheTableFigures) {
  TempFolder dir;
  const fs::path out = dir.Path() / "found.msf";
  for (const std::string objective : {"adjacency", "rscore", "reldist", "movement", "all"}) {
    SCOPED_TRACE(objective);
    const JobRun r = Optimize(Options(Example, out, objective, 30000));
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    const auto before = ReadProblem(Example);
    const auto after = ReadProblem(out);
    const int saved = RoundIndex(before->SavedCount);
    const int added = RoundIndex(after->SavedCount) - saved;
    // An assertion, because the line checks below would have nothing to look at if no layout had
    // been added. The search for all objectives may add more than four, while a single objective
    // adds exactly one.
    ASSERT_GE(added, objective == "all" ? 4 : 1);
    if (objective != "all") {
      EXPECT_EQ(added, 1);
    }
    // The problem and the saved layouts as they were: the file up to the count of saved layouts
    // and its layouts are those of the input.
    std::string kept;
    ASSERT_TRUE(FormatProblemFile(*before, kept).Ok);
    // Only the count of the copy is lowered; the added entries stay in its array. The comparison
    // works because the formatter writes just the entries within the count, so both texts cover
    // the same saved layouts.
    Planner trimmed = *after;
    trimmed.SavedCount = before->SavedCount;
    std::string trimmedText;
    ASSERT_TRUE(FormatProblemFile(trimmed, trimmedText).Ok);
    EXPECT_EQ(trimmedText, kept);

    // Each line's figures are what the table pass stores for that entry of the file written.
    Planner scored = *after;
    // The table pass stores its figures in the planner it is given, so it works on a copy,
    // prepared first as a problem just read from a file.
    PrepareReadProblem(scored);
    RunTablePass(scored);
    const std::vector<std::string> lines = Lines(r.Out);
    ASSERT_EQ(static_cast<int>(lines.size()), added) << r.Out;
    for (int i = 0; i < added; ++i) {
      const std::string& line = lines[static_cast<size_t>(i)];
      const SavedLayout& entry = scored.Saved[saved + 1 + i];
      // Searching backwards from position 0 can match only at the start of the line. The colon
      // keeps "layout 1" from passing for "layout 10".
      EXPECT_EQ(line.rfind("layout " + std::to_string(saved + 1 + i) + ": ", 0), 0u) << line;
      EXPECT_EQ(FieldOf(line, "adjacency score"), Shortest(entry.SavedAdjScore)) << line;
      EXPECT_EQ(FieldOf(line, "R. score"), Shortest(entry.SavedRScore)) << line;
      EXPECT_EQ(FieldOf(line, "rel-dist score"), Shortest(entry.SavedRelDist)) << line;
      EXPECT_EQ(FieldOf(line, "product movement"), Shortest(entry.SavedProdMove)) << line;
      EXPECT_NE(line.find(" layouts evaluated in "), std::string::npos) << line;
      if (i == 0) {
        // When all objectives are searched, the best adjacency layout has to be the first one
        // listed.
        const std::string best = "best " + (objective == "all" ? std::string("adjacency") : objective);
        EXPECT_NE(line.find(best), std::string::npos) << line;
      }
      // Twelve departments are beyond enumeration: nothing is said to be proved.
      EXPECT_EQ(line.find(", proved"), std::string::npos) << line;
    }
  }
}

// Three runs with equal options apart from the paths: two into separate files and one over its own
// input.
TEST(Optimize, SameSeedAndCountGiveTheSameFileAlsoInPlace) {
  TempFolder dir;
  const fs::path a = dir.Path() / "a.msf", b = dir.Path() / "b.msf", inPlace = dir.Path() / "plant.msf";
  fs::copy_file(Example, inPlace);
  OptimizeOptions o = Options(Example, a, "all", 40000);
  o.Seed = "12345";
  ASSERT_EQ(Optimize(o).Status, 0);
  o.OutFile = b.string();
  ASSERT_EQ(Optimize(o).Status, 0);
  // The input is the copy in the temporary folder, so writing in place leaves the shared example
  // alone.
  o.ProblemFile = o.OutFile = inPlace.string();
  ASSERT_EQ(Optimize(o).Status, 0);
  EXPECT_EQ(ReadAll(a), ReadAll(b));
  EXPECT_EQ(ReadAll(a), ReadAll(inPlace));
  // Without this check, runs that merely copied their input would pass the two comparisons above.
  EXPECT_NE(ReadAll(a), ReadAll(Example));
}

// Kept departments, named or numbered, keep their places of the start layout.
TEST(Optimize, KeepsDepartmentsOfTheStartLayout) {
  TempFolder dir;
  const fs::path out = dir.Path() / "kept.msf";
  OptimizeOptions o = Options(Example, out, "reldist", 30000);
  o.Start = "2";
  // Names and a number are mixed on purpose; together they stand for departments 1, 5 and 12,
  // which are checked below.
  o.Keep = "RECEIVE,5,OFFICE";
  const JobRun r = Optimize(o);
  ASSERT_EQ(r.Status, 0) << r.Err;
  const auto before = ReadProblem(Example);
  const auto after = ReadProblem(out);
  const Layout& start = before->Saved[2].Place;
  // One objective adds one layout, so the last saved entry is the one found.
  const Layout& found = after->Saved[RoundIndex(after->SavedCount)].Place;
  for (const int d : {1, 5, 12}) EXPECT_EQ(found.DeptLoc[d], start.DeptLoc[d]) << "department " << d;
  int moved = 0;
  // Some other department must have moved, or a search that just returned the start layout would
  // pass.
  for (int d = 1; d <= 12; ++d) moved += found.DeptLoc[d] != start.DeptLoc[d] ? 1 : 0;
  EXPECT_GT(moved, 0);
}

// However short the time, the first layout is evaluated and reported, and nothing is said proved.
TEST(Optimize, ReportsALayoutEvenWithTheShortestTime) {
  TempFolder dir;
  const fs::path out = dir.Path() / "quick.msf";
  for (const std::string objective : {"adjacency", "all"}) {
    // Filled in by hand because Options() would also set an evaluation count, and here the time is
    // to be the only limit.
    OptimizeOptions o;
    o.ProblemFile = Example;
    o.OutFile = out.string();
    o.Objective = objective;
    o.Seconds = "1e-9";
    const JobRun r = Optimize(o);
    ASSERT_EQ(r.Status, 0) << r.Err;
    // With all objectives, a best of each.
    ASSERT_GE(Lines(r.Out).size(), objective == "all" ? 4u : 1u) << r.Out;
    EXPECT_EQ(r.Out.find(", proved"), std::string::npos) << r.Out;
    // The three layouts of the example and at least one new one.
    EXPECT_GE(RoundIndex(ReadProblem(out)->SavedCount), 4);
  }
}

// A problem small enough to enumerate: its line says proved.
TEST(Optimize, SaysProvedForSmallProblems) {
  TempFolder dir;
  const auto planner = MakeSearchProblem({6, 3, 1, 3, 1, false, 61});
  std::string text;
  ASSERT_TRUE(FormatProblemFile(*planner, text).Ok);
  const fs::path problem = dir.Path() / "six.msf";
  ASSERT_TRUE(ReplaceTextFile(problem.string(), text).Ok);
  // Input and output are the same file, so the result is written over the generated problem.
  OptimizeOptions o = Options(problem, problem, "movement", 1000000);
  const JobRun r = Optimize(o);
  ASSERT_EQ(r.Status, 0) << r.Err;
  // The number 1 follows from the generated problem having no saved layouts. The text up to the
  // semicolon also checks that "proved" stands right after the objective.
  EXPECT_NE(r.Out.find("layout 1: best movement, proved; "), std::string::npos) << r.Out;
}

// One refused run. Unset options are passed on unset, except Evaluations, for which the test fills
// in a default. Message need only occur somewhere in the error text, and Name becomes part of the
// test's name, so it must be unique and made of letters, digits or underscores.
struct Refusal {
  const char* Name;
  std::string Objective;
  std::optional<std::string> Seconds, Evaluations, Seed, Start, Keep;
  const char* Problem;  // "example", "noproducts", "full", "missing", "corrupt"
  int Status;
  const char* Message;
};

class OptimizeRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(OptimizeRefuses, WithAMessageAndWritesNothing) {
  const Refusal& c = GetParam();
  TempFolder dir;
  fs::path problem = dir.Path() / "problem.msf";
  // The kind "missing" matches none of the branches below, so problem.msf is never created for it.
  const std::string kind = c.Problem;
  if (kind == "example") {
    fs::copy_file(Example, problem);
  } else if (kind == "noproducts" || kind == "full") {
    const auto planner = MakeSearchProblem({10, 0, 2, 3, 1, false, 71});
    if (kind == "full") {
      planner->Prob.ProdInfoSupplied = 1;
      // Fills every slot, from 1 to MaxSaved, leaving no room for a layout found. Each entry draws
      // from its own seed k, so the file is the same on each run.
      for (int k = 1; k <= MaxSaved; ++k) {
        ProblemDraws draws(static_cast<std::uint64_t>(k));
        planner->Saved[k].Place = LayoutFromPlaces(planner->Prob, RandomPlaces(10, draws));
      }
      planner->SavedCount = MaxSaved;
    }
    std::string text;
    ASSERT_TRUE(FormatProblemFile(*planner, text).Ok);
    ASSERT_TRUE(ReplaceTextFile(problem.string(), text).Ok);
  } else if (kind == "corrupt") {
    std::string text = ReadAll(Example);
    text.replace(text.find("600"), 3, "6x0");
    std::ofstream(problem, std::ios::binary) << text;
  }
  const fs::path out = dir.Path() / "out.msf";
  // Stays empty when there is no problem file, and the comparison at the end is then skipped.
  const std::string original = fs::exists(problem) ? ReadAll(problem) : "";
  OptimizeOptions o;
  o.ProblemFile = problem.string();
  o.OutFile = out.string();
  o.Objective = c.Objective;
  o.Seconds = c.Seconds;
  // The small default keeps a case short even if the job were to accept it by mistake.
  o.Evaluations = c.Evaluations ? c.Evaluations : std::optional<std::string>("2000");
  o.Seed = c.Seed;
  o.Start = c.Start;
  o.Keep = c.Keep;
  const JobRun r = Optimize(o);
  EXPECT_EQ(r.Status, c.Status) << r.Err;
  EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
  EXPECT_EQ(r.Err.rfind("mesaform: ", 0), 0u) << r.Err;
  EXPECT_EQ(r.Out, "");
  // The output path differs from the input, so both can be checked: no new file here, and an
  // unchanged problem below.
  EXPECT_FALSE(fs::exists(out));
  if (!original.empty()) {
    EXPECT_EQ(ReadAll(problem), original);
  }
}

using S = std::optional<std::string>;
// After the objective, the values are Seconds, Evaluations, Seed, Start and Keep, with {} for an
// option not given. Status 2 stands for options that are malformed or do not fit the problem,
// status 1 for a problem file that cannot be read or has no room left. In KeepEmptyItem the comma
// at the end of "3," makes an empty second item, which the message quotes as "".
INSTANTIATE_TEST_SUITE_P(
    Cases, OptimizeRefuses,
    ::testing::Values(
        Refusal{"UnknownObjective", "speed", {}, {}, {}, {}, {}, "example", 2, "--objective \"speed\" is not one of"},
        Refusal{"ZeroSeconds", "adjacency", S("0"), {}, {}, {}, {}, "example", 2, "--seconds \"0\""},
        Refusal{"TextSeconds", "adjacency", S("two"), {}, {}, {}, {}, "example", 2, "--seconds \"two\""},
        Refusal{"NanSeconds", "adjacency", S("nan"), {}, {}, {}, {}, "example", 2, "--seconds \"nan\""},
        Refusal{"FractionalCount", "adjacency", {}, S("1.5"), {}, {}, {}, "example", 2, "--evaluations \"1.5\""},
        Refusal{"ZeroCount", "adjacency", {}, S("0"), {}, {}, {}, "example", 2, "--evaluations \"0\""},
        Refusal{"NegativeSeed", "adjacency", {}, {}, S("-3"), {}, {}, "example", 2, "--seed \"-3\""},
        Refusal{"KeepWithoutStart", "adjacency", {}, {}, {}, {}, S("1"), "example", 2, "--keep needs --start"},
        Refusal{"StartBeyondSaved", "adjacency", {}, {}, {}, S("4"), {}, "example", 2,
                "--start \"4\" is not a saved layout of the problem (1 to 3)"},
        Refusal{"StartZero", "adjacency", {}, {}, {}, S("0"), {}, "example", 2, "--start \"0\""},
        Refusal{"StartWithoutLayouts", "adjacency", {}, {}, {}, S("1"), {}, "noproducts", 2, "(it has none)"},
        Refusal{"KeepUnknownNumber", "adjacency", {}, {}, {}, S("1"), S("3,13"), "example", 2,
                "--keep \"13\" is not a department of the problem (1 to 12 or a name)"},
        Refusal{"KeepUnknownName", "adjacency", {}, {}, {}, S("1"), S("SAW,GRIND"), "example", 2,
                "--keep \"GRIND\" is not a department"},
        Refusal{"KeepEmptyItem", "adjacency", {}, {}, {}, S("1"), S("3,"), "example", 2, "--keep \"\""},
        Refusal{"MovementWithoutProducts", "movement", {}, {}, {}, {}, {}, "noproducts", 2, "the problem has no products"},
        Refusal{"NoRoom", "adjacency", {}, {}, {}, {}, {}, "full", 1, "holds 20 saved layouts"},
        Refusal{"MissingFile", "adjacency", {}, {}, {}, {}, {}, "missing", 1, "cannot open"},
        Refusal{"CorruptFile", "adjacency", {}, {}, {}, {}, {}, "corrupt", 1, "area of department 1 (line 2): \"6x0\" is not a number"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The command line of the program: the options only with --optimize, --out required, and a run.
TEST(OptimizeProgram, RunsAndRefusesOptionsOutOfPlace) {
  TempFolder dir;
  const std::string out = (dir.Path() / "out.msf").string();
  // The final false leaves out the start flag, and the script is empty: the job has to run without
  // the dialogue.
  const PlannerRun ok = RunProgramIn(dir.Path(), MESAFORM_BINARY, {},
                                     {"--optimize", Example, "--out", out, "--evaluations", "5000"}, false);
  EXPECT_EQ(ok.status, 0) << ok.err;
  // With no --objective given, the default must search for a single best layout, hence one line.
  EXPECT_EQ(Lines(ok.out).size(), 1u) << ok.out;
  EXPECT_TRUE(fs::exists(out));
  struct Case {
    std::vector<std::string> Args;
    const char* Message;
  };
  // Each of these is a usage error with status 2. Only part of the message is compared, so the
  // wording around it may change.
  const Case cases[] = {
      {{"--optimize", Example}, "--optimize needs --out FILE"},
      {{"--out", out}, "go with --optimize"},
      {{"--objective", "all"}, "go with --optimize"},
      {{"--optimize", Example, "--out"}, "--out needs a file name"},
      {{"--optimize", Example, "--out", out, "--table", Example}, "--optimize takes none of"},
  };
  for (const Case& c : cases) {
    const PlannerRun r = RunProgramIn(dir.Path(), MESAFORM_BINARY, {}, c.Args, false);
    EXPECT_EQ(r.status, 2) << c.Message;
    EXPECT_NE(r.err.find(c.Message), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace mesa::testing
