// Problem files through the dialogues: a problem saved by selection 10 and read back by the disk
// start-up of a new run, files that cannot be read (asked again, nothing of them used), saves
// that fail (reported, the problem kept), and the writer's refusal to put a plain file in the
// place of a device or a folder.
#include <sys/stat.h>

#include <algorithm>

#include "files/text_file.h"
#include "tests/dialogue/test_startup_driver.h"

namespace mesa::testing {
namespace {

namespace fs = std::filesystem;

// The keyboard start-up on PRESS 500, LATHE 450, WELD 400 with the codes of the pairs (1,2),
// (1,3), (2,3), building shape 1, then either one product P1 (10 unit loads, sequence 1 2 3 2)
// or no products and no hand placement; the main menu follows.
std::vector<std::string> KeyboardToMenu(const std::vector<std::string>& codes, bool withProduct) {
  std::vector<std::string> a = DeptAnswers(ThreeDepts());
  a.push_back("N");
  a += codes;
  a += {"N", "N", "", "1"};
  if (withProduct)
    a += {"Y", "1", "P1", "10", "1", "2", "3", "2", "0", ""};
  else
    a += {"N", "N"};
  return a;
}

// The disk start-up of `name` with no department, chart or score change; the main menu follows.
std::vector<std::string> DiskToMenu(const std::string& name) { return {"", "D", name, "N", "N", "N", ""}; }

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

void Put(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// Two departments as the file format's own example, with a sound building record.
constexpr const char* TwoDeptFile =
    "2\r\n\"OFFICE\",400\r\n\"STORE\",250\r\n\"E\"\r\n"
    "450,150,150,50,19,6,15,1.35,42.69075,31.62278,1\r\n0\r\n0\r\n";

// Selection 9 stops at once; a problem changed since it was read or saved goes to the recovery
// file first, and standard error says where.
TEST(DiskFiles, SelectionNineKeepsChangesNotSavedInTheRecoveryFile) {
  const std::string example = std::string(MESAFORM_EXAMPLES_DIR) + "/plant.msf";
  const struct {
    const char* Name;
    std::vector<std::string> Script;
    bool Recovered;
  } cases[] = {
      {"typed, never saved", KeyboardToMenu({"A", "E", ""}, false) + std::vector<std::string>{"9"}, true},
      {"typed and saved", KeyboardToMenu({"A", "E", ""}, false) + std::vector<std::string>{"10", "p.msf", "9"},
       false},
      {"saved, then the building changed",
       KeyboardToMenu({"A", "E", ""}, false) + std::vector<std::string>{"10", "p.msf", "5", "4", "9"}, true},
      {"saved, then the score vector changed (not part of the file)",
       KeyboardToMenu({"A", "E", ""}, false) +
           std::vector<std::string>{"10", "p.msf", "4", "N", "Y", "9", "5", "2", "1", "0", "-9", "N", "", "9"},
       false},
      {"read, nothing changed", DiskToMenu(example) + std::vector<std::string>{"9"}, false},
      {"read, a layout saved", DiskToMenu(example) + std::vector<std::string>{"1", "S", "9"}, true},
      {"read, saved after a change", DiskToMenu(example) + std::vector<std::string>{"1", "S", "10", "q.msf", "9"},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder folder;
    const fs::path dir = folder.Path();
    const PlannerRun run = RunProgramIn(dir, MESAFORM_BINARY, c.Script);
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path file = dir / "mesaform-recovery.txt";
    EXPECT_EQ(fs::exists(file), c.Recovered);
    if (!c.Recovered) {
      EXPECT_EQ(run.err, "");
      continue;
    }
    EXPECT_EQ(run.err, "mesaform: the problem had changes that were not saved; they are kept in " +
                           fs::absolute(file).string() + " (a problem file: read it at the disk start-up)\n");
    // The recovery file is a problem file: a new run reads it at the disk start-up.
    const PlannerRun again = RunProgramIn(dir, MESAFORM_BINARY, DiskToMenu(file.string()) + std::vector<std::string>{"9"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(again.Answers().back().Shows("MAKE SELECTION"));
    EXPECT_EQ(again.err, "");
  }
}

TEST(DiskFiles, ARecoveryFileThatCannotBeWrittenIsAFailure) {
  TempFolder folder;
  const fs::path dir = folder.Path();
  fs::create_directory(dir / "mesaform-recovery.txt");
  const PlannerRun run =
      RunProgramIn(dir, MESAFORM_BINARY, KeyboardToMenu({"A", "E", ""}, false) + std::vector<std::string>{"9"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "mesaform: the problem had changes that were not saved, and " +
                         fs::absolute(dir / "mesaform-recovery.txt").string() +
                         " could not be written: not a regular file\n");
  EXPECT_TRUE(fs::is_directory(dir / "mesaform-recovery.txt"));
}

TEST(DiskFiles, SavedProblemReadBackInANewRun) {
  TempFolder folder;
  const fs::path dir = folder.Path();
  // Random layout saved with S, then the problem saved as plant.msf.
  const PlannerRun first = RunProgramIn(dir, MESAFORM_BINARY,
                                        KeyboardToMenu({"A", "AB", ""}, true) +
                                            std::vector<std::string>{"1", "S", "10", "plant.msf", "9"});
  ASSERT_EQ(first.status, 0) << first.err;
  const Frame ask = first.FirstShowing("ASSIGNED PROBLEM NAME:");
  EXPECT_EQ(ask.Row(5), "    ASSIGNED PROBLEM NAME:");
  EXPECT_EQ(Where(ask), "5,28");
  const std::string saved = ReadWhole(dir / "plant.msf");
  ASSERT_TRUE(StartsWith(saved, "3\r\n\"PRESS\",500\r\n\"LATHE\",450\r\n\"WELD\",400\r\n\"A\"\r\n")) << saved;
  EXPECT_NE(saved.find("\r\n\"AB\"\r\n\"\"\r\n"), std::string::npos);
  EXPECT_NE(saved.find("\r\n1\r\n\"P1\",10,1,4\r\n4\r\n1\r\n2\r\n3\r\n2\r\n1\r\n"), std::string::npos) << saved;

  // A new run reads it, shows it, and saves it again: the same file but for the code cut to A.
  fs::remove(dir / "REL.MSF");
  const PlannerRun second =
      RunProgramIn(dir, MESAFORM_BINARY, DiskToMenu("plant.msf") + std::vector<std::string>{"10", "copy.msf", "9"});
  ASSERT_EQ(second.status, 0) << second.err;
  const std::vector<Frame> f = second.Answers();
  ASSERT_GE(f.size(), 4u);
  EXPECT_EQ(f[2].Row(5), "    PROBLEM NAME:");
  EXPECT_EQ(Where(f[2]), "5,19");
  const Frame table = f[3];
  EXPECT_EQ(table.Row(1), "                   DEPARTMENT        AREA");
  EXPECT_EQ(table.Row(3), "                1  PRESS              500");
  EXPECT_EQ(table.Row(5), "                3  WELD               400");
  EXPECT_EQ(table.Row(21), "                      TOTAL AREA  1350");
  EXPECT_EQ(table.Row(23), "   DO YOU WANT TO CHANGE DEPARTMENT INFORMATION ?");

  const Frame chart = second.FirstShowing("RELATIONSHIP CHART");
  EXPECT_EQ(chart.Row(1), "                RELATIONSHIP CHART");
  EXPECT_EQ(chart.Row(3), " 1  PRESS  .  .  .  .  .  .  A  A");
  EXPECT_EQ(chart.Row(4), " 2  LATHE  .  .  .  .  .  .  .  .");
  EXPECT_EQ(ReadWhole(dir / "REL.MSF"), "3\r\n\"A\"\r\n\"A\"\r\n\"\"\r\n");

  // The scores are the defaults again, and the menu shows the saved layout and the building.
  EXPECT_TRUE(second.FirstShowing("CODE SCORES").Shows("A   10"));
  const Frame menu = second.LastShowing("MAKE SELECTION");
  EXPECT_EQ(menu.Row(20).substr(44), "NUMBER LAYOUTS SAVED  1");
  EXPECT_EQ(menu.Row(22).substr(44), "LENGTH      42.69");
  EXPECT_EQ(menu.Row(2), "");

  std::string expected = saved;
  expected.replace(expected.find("\"AB\""), 4, "\"A\"");
  EXPECT_EQ(ReadWhole(dir / "copy.msf"), expected);

  // Changing department information after the read, even to the same values, drops the saved
  // layouts, whose areas might no longer fit.
  const PlannerRun third = RunProgramIn(
      dir, MESAFORM_BINARY,
      {"", "D", "plant.msf", "Y", "1", "PRESS", "500", "N", "N", "N", "", "9"});
  EXPECT_EQ(third.status, 0) << third.err;
  EXPECT_EQ(third.LastShowing("MAKE SELECTION").Row(20).substr(44), "NUMBER LAYOUTS SAVED  0");
}

TEST(DiskFiles, AFileThatCannotBeReadIsReportedAndTheNameAskedAgain) {
  const std::string good = TwoDeptFile;
  struct Case {
    const char* Name;
    std::string Text;  // written under Name unless empty
    const char* Shown;
  } cases[] = {
      {"absent.msf", "", "cannot open absent.msf: No such file or directory"},
      {"short.msf", good.substr(0, good.find("450,")),
       "short.msf: frame width in pixels (line 5): the file ends before this item"},
      {"damaged.msf", "2\r\n\"OFFICE\",400\r\n\"STORE\",2x0\r\n",
       "damaged.msf: area of department 2 (line 3): \"2x0\" is not a number"},
      {"nosaved.msf", good.substr(0, good.size() - 3) + "1\r\n",
       "nosaved.msf: saved layout 1, zone 1 right place (line 8): the file ends before this item"},
      {".", "", "cannot open .: not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder folder;
    if (!c.Text.empty()) Put(folder.Path() / c.Name, c.Text);
    Put(folder.Path() / "good.msf", good);
    // The bad name, then the good one: the good file is read whole and nothing of the bad one.
    const PlannerRun run = RunProgramIn(folder.Path(), MESAFORM_BINARY,
                                        {"", "D", c.Name, "good.msf", "N", "N", "N", "", "9"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<Frame> f = run.Answers();
    ASSERT_GE(f.size(), 5u);
    const Frame again = f[3];
    EXPECT_EQ(Where(again), "5,19");
    EXPECT_EQ(again.Row(5), "    PROBLEM NAME:");
    EXPECT_EQ(again.Row(8), "    THE PROBLEM FILE WAS NOT READ:");
    // A long reason wraps on to the next row.
    const std::string reason = again.Row(9).size() == 80 ? again.Row(9) + again.Row(10) : again.Row(9);
    EXPECT_EQ(reason, std::string("    ") + c.Shown);
    EXPECT_EQ(f[4].Row(3), "                1  OFFICE             400");
    EXPECT_EQ(f[4].Row(5), "");
    EXPECT_EQ(ReadWhole(folder.Path() / "REL.MSF"), "2\r\n\"E\"\r\n");
  }

  // An empty name goes back to the disk-or-keyboard question; no REL file is written for a
  // problem that was never read.
  TempFolder folder;
  Put(folder.Path() / "short.msf", cases[1].Text);
  const PlannerRun back = RunProgramIn(folder.Path(), MESAFORM_BINARY, {"", "d", "short.msf", ""});
  EXPECT_EQ(back.status, 3);
  ASSERT_EQ(back.Answers().size(), 5u);
  EXPECT_EQ(back.Answers()[4].Row(5), "         DATA FROM DISK (D) OR KEYBOARD (K) ?");
  EXPECT_FALSE(fs::exists(folder.Path() / "REL.MSF"));
}

TEST(DiskFiles, ALongPathIsShortenedInItsMiddleAndTheReasonKept) {
  // A 67-character folder that does not exist: the whole message would pass column 80.
  TempFolder folder;
  const std::string dir(67, 'd');
  std::vector<std::string> script = KeyboardToMenu({"E", "", "X"}, false);
  script += {"10", dir + "/problem.msf", "9"};
  const PlannerRun run = RunProgramIn(folder.Path(), MESAFORM_BINARY, script);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string shown = run.Answers().back().Row(25);
  EXPECT_EQ(shown, "NOT SAVED: cannot create " + std::string(12, 'd') + "..." + std::string(1, 'd') +
                       "/problem.msf: No such file or directory");
  EXPECT_EQ(shown.size(), 80u);
}

TEST(DiskFiles, ASaveThatFailsIsReportedAndTheProblemKept) {
  TempFolder folder;
  const fs::path dir = folder.Path();
  Put(dir / "kept.msf", "OLD\r\n");
  std::vector<std::string> script = KeyboardToMenu({"E", "", "X"}, false);
  script += {"10", "nodir/p.msf", "10", "", "10", "kept.msf/x", "10", "p.msf", "9"};
  struct stat st {};
  const bool realDevice = ::stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode);
  if (realDevice) script.insert(script.end() - 3, {"10", "/dev/full"});
  const PlannerRun run = RunProgramIn(dir, MESAFORM_BINARY, script);
  ASSERT_EQ(run.status, 0) << run.err;

  std::vector<std::string> shown;
  for (const Frame& f : run.Answers())
    if (f.Shows("MAKE SELECTION") && !f.Row(25).empty()) shown.push_back(f.Row(25));
  std::vector<std::string> expected = {
      "NOT SAVED: cannot create nodir/p.msf: No such file or directory",
      "NOT SAVED: NO FILE NAME WAS GIVEN",
      "NOT SAVED: cannot create kept.msf/x: Not a directory",
  };
  if (realDevice) expected.push_back("NOT SAVED: cannot write /dev/full: not a regular file");
  EXPECT_EQ(shown, expected);
  if (realDevice) {
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
  }

  // The last save writes the problem typed at the start, and nothing else was touched.
  EXPECT_EQ(ReadWhole(dir / "kept.msf"), "OLD\r\n");
  const std::string saved = ReadWhole(dir / "p.msf");
  EXPECT_TRUE(StartsWith(saved, "3\r\n\"PRESS\",500\r\n\"LATHE\",450\r\n\"WELD\",400\r\n\"E\"\r\n\"\"\r\n\"X\"\r\n"))
      << saved;
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"REL.MSF", "answers.txt", "kept.msf", "p.msf", "stderr.txt",
                                             "stdout.txt"}));
}

// The example must stay exactly what the planner writes. When a dialogue or a layout rule changes
// on purpose, make it again: in an empty folder run
//   MESAFORM_START_FLAG=1 build/bin/mesaform < examples/plant-entry.answers > /dev/null
// and copy the plant.msf it wrote over examples/plant.msf.
TEST(DiskFiles, TheExampleProblemIsWhatItsAnswersMakeAndOpensWithItsLayouts) {
  const fs::path examples = MESAFORM_EXAMPLES_DIR;
  std::vector<std::string> answers;
  {
    std::ifstream in(examples / "plant-entry.answers");
    for (std::string line; std::getline(in, line);) answers.push_back(line);
  }
  ASSERT_GT(answers.size(), 100u);
  TempFolder folder;
  const PlannerRun entry = RunProgramIn(folder.Path(), MESAFORM_BINARY, answers);
  ASSERT_EQ(entry.status, 0) << entry.err;
  const std::string made = ReadWhole(folder.Path() / "plant.msf");
  EXPECT_EQ(made, ReadWhole(examples / "plant.msf"));

  const PlannerRun open = RunProgramIn(folder.Path(), MESAFORM_BINARY,
                                       DiskToMenu("plant.msf") + std::vector<std::string>{"11", "N", "9"});
  ASSERT_EQ(open.status, 0) << open.err;
  EXPECT_EQ(open.Answers()[3].Row(14), "                12 OFFICE             400");
  const Frame table = open.FirstShowing("DO YOU WANT TO DELETE SAVED LAYOUT");
  for (int row = 2; row <= 4; ++row) EXPECT_EQ(table.At(row, 1, 2), " " + std::to_string(row - 1));
  EXPECT_EQ(table.Row(5), "");
}

TEST(DiskFiles, TheWriterFollowsALinkAndNeverReplacesAFolder) {
  TempFolder folder;
  const fs::path target = folder.Path() / "real.msf";
  const fs::path link = folder.Path() / "link.msf";
  Put(target, "OLD\r\n");
  fs::create_symlink(target, link);
  EXPECT_TRUE(ReplaceTextFile(link.string(), "NEW\r\n").Ok);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadWhole(target), "NEW\r\n");

  const fs::path sub = folder.Path() / "sub";
  fs::create_directory(sub);
  const Status st = ReplaceTextFile(sub.string(), "NEW\r\n");
  EXPECT_FALSE(st.Ok) << "a folder was replaced";
  EXPECT_EQ(ScreenReason(st), "cannot write " + sub.string() + ": not a regular file");
  EXPECT_TRUE(fs::is_directory(sub));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 3);
}

}  // namespace
}  // namespace mesa::testing
