// mesaform --table PROBLEM as a program: without the start flag and without a single answer it
// prints the table that the dialogue shows for the same file, writes nothing else, and refuses
// files, arguments and outputs it cannot use with a message and a non-zero status.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/number_format.h"
#include "tests/dialogue/test_startup_driver.h"

namespace mesa::testing {
namespace {

namespace fs = std::filesystem;

// The checks below expect three saved layouts in this file: four CSV rows with the header, and
// drawings 1 to 3.
const std::string Example = std::string(MESAFORM_EXAMPLES_DIR) + "/plant.msf";

// Splits at every comma and knows no quoting, which is enough for a table of plain numbers and
// headings. An empty field in the middle is kept, but one at the end of a line is lost: "a,b,"
// gives two fields. The checks for nine fields therefore also catch an empty last column.
std::vector<std::vector<std::string>> CsvRows(const std::string& csv) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(csv);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> row;
    std::string field;
    std::istringstream fields(line);
    while (std::getline(fields, field, ',')) row.push_back(field);
    rows.push_back(row);
  }
  return rows;
}

TEST(TableCsvProgram, PrintsTheExampleTableWithoutTheDialogue) {
  // Separate folders, so that files left by the dialogue cannot show up in the listing of the
  // batch run's folder.
  TempFolder dialogueDir, batchDir;
  const PlannerRun dialogue = RunProgramIn(dialogueDir.Path(), MESAFORM_BINARY,
                                           {"", "D", Example, "N", "N", "N", "", "11", "N", "9"});
  ASSERT_EQ(dialogue.status, 0) << dialogue.err;
  const Frame table = dialogue.FirstShowing("DO YOU WANT TO DELETE SAVED LAYOUT");

  // No start flag and no answers: a run that started the dialogue would end with status 3.
  const PlannerRun batch = RunProgramIn(batchDir.Path(), MESAFORM_BINARY, {}, {"--table", Example}, false);
  ASSERT_EQ(batch.status, 0) << batch.err;
  EXPECT_EQ(batch.err, "");
  const auto rows = CsvRows(batch.out);
  ASSERT_EQ(rows.size(), 4u) << batch.out;
  ASSERT_EQ(rows[0].size(), 9u);
  EXPECT_EQ(rows[0][0], "layout");
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    const auto& r = rows[static_cast<size_t>(i)];
    ASSERT_EQ(r.size(), 9u);
    // The CSV has the four figures in fields 1 to 4 and their ranks in 5 to 8, while the screen
    // puts each rank beside its figure. The fields are therefore taken as 1, 5, 2, 6, 3, 7, 4, 8:
    // figure k goes with rank k + 4. Formatting the parsed values with the screen's own pictures
    // makes both sides comparable as text.
    const auto v = [&](int k) { return std::strtof(r[static_cast<size_t>(k)].c_str(), nullptr); };
    // Columns 1, 9, 23, 34 and 49 for the figures, each rank as "-" and "##" one column after.
    const std::string shown = UsingNumber("##", v(0)) + "      " + UsingNumber("###.##", v(1)) + " -" +
                              UsingNumber("##", v(5)) + "    " + UsingNumber("##.##", v(2)) + " -" +
                              UsingNumber("##", v(6)) + "  " + UsingNumber("########", v(3)) + " -" +
                              UsingNumber("##", v(7)) + "   " + UsingNumber("########", v(4)) + " -" +
                              UsingNumber("##", v(8));
    // Entry 1 stands in row 2 of the frame, so the row is one more than the entry number.
    EXPECT_EQ(table.Row(i + 1), shown);
  }
  // Nothing but the helper's own files: no REL.MSF, no recovery file.
  std::vector<std::string> files;
  // A directory iterator gives no particular order, so the names are sorted before they are
  // compared.
  for (const auto& e : fs::directory_iterator(batchDir.Path())) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"answers.txt", "stderr.txt", "stdout.txt"}));
}

TEST(TableCsvProgram, DrawsEverySavedLayoutWithSvg) {
  TempFolder folder;
  // The drawing option comes before --table here, and the relative folder "out" is expected inside
  // the folder the program runs in.
  const PlannerRun run =
      RunProgramIn(folder.Path(), MESAFORM_BINARY, {}, {"--svg", "out", "--table", Example}, false);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = CsvRows(run.out);
  ASSERT_EQ(rows.size(), 4u);
  for (int k = 1; k <= 3; ++k) {
    const std::string svg = ReadWhole(folder.Path() / "out" / ("layout-" + std::to_string(k) + ".svg"));
    // The CSV figure is rounded to the two decimals of the drawing, and the blanks that pad it on
    // the left are removed.
    std::string score = UsingNumber("###.##", std::strtof(rows[static_cast<size_t>(k)][1].c_str(), nullptr));
    score = score.substr(score.find_first_not_of(' '));
    EXPECT_NE(svg.find(">LAYOUT SCORE " + score + "</text>"), std::string::npos) << k;
  }
  EXPECT_FALSE(fs::exists(folder.Path() / "out" / "layout-4.svg"));
}

TEST(TableCsvProgram, FilesAndArgumentsItCannotUseAreRefused) {
  TempFolder folder;
  const fs::path dir = folder.Path();
  std::ofstream(dir / "damaged.msf") << "2\r\n\"OFFICE\",400\r\n\"STORE\",2x0\r\n";
  std::ofstream(dir / "empty.msf") << "";
  // ESC [2J clears a terminal when printed raw, which makes it a telling test of how the message
  // quotes the file.
  std::ofstream(dir / "escape.msf") << "2\r\n\"OFFICE\",4\x1B[2J\xC3\x89\r\n";
  // A complete problem without saved layouts. It is no error: the run ends with status 0, prints
  // the header row alone and says so on standard error.
  std::ofstream(dir / "none.msf")
      << "2\r\n\"OFFICE\",400\r\n\"STORE\",250\r\n\"E\"\r\n450,150,150,50,19,6,15,1.35,42.69075,31.62278,1\r\n0\r\n0\r\n";
  const struct {
    std::vector<std::string> Args;
    int Status;
    std::string Err;
    std::string Out;
  } cases[] = {
      {{"--table", "absent.msf"}, 1, "mesaform: cannot open absent.msf: No such file or directory\n", ""},
      {{"--table", "."}, 1, "mesaform: cannot open .: not a regular file\n", ""},
      {{"--table", "damaged.msf"}, 1,
       "mesaform: damaged.msf: area of department 2 (line 3): \"2x0\" is not a number\n", ""},
      {{"--table", "empty.msf"}, 1, "", ""},  // message checked below: it names the file
      // Bytes of the file reach standard error as \xHH, never raw.
      {{"--table", "escape.msf"}, 1,
       "mesaform: escape.msf: area of department 1 (line 2): \"4\\x1B[2J\\xC3\\x89\" is not a number\n", ""},
      {{"--table"}, 2, "mesaform: --table needs a problem file name\n", ""},
      {{"--png", "pics", "--table", "none.msf"}, 2,
       "mesaform: --png does not apply to --table, which asks nothing\n", ""},
      {{"--svg", "damaged.msf", "--table", "none.msf"}, 2,
       "mesaform: cannot use the drawing folder damaged.msf: Not a directory\n", ""},
      {{"--table", "none.msf"}, 0, "mesaform: none.msf holds no saved layouts\n",
       "layout,adjacency score,R. score,rel-dist score,product movement,adjacency rank,R. score rank,"
       "rel-dist rank,product movement rank\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args.back());
    const PlannerRun run = RunProgramIn(dir, MESAFORM_BINARY, {}, c.Args, false);
    EXPECT_EQ(run.status, c.Status);
    // An empty Err marks the one case whose message is checked only by its beginning. A case that
    // should print no message at all cannot be expressed this way.
    if (c.Err.empty())
      EXPECT_EQ(run.err.rfind("mesaform: empty.msf: ", 0), 0u) << run.err;
    else
      EXPECT_EQ(run.err, c.Err);
    EXPECT_EQ(run.out, c.Out);
  }
  // All cases share the folder, so this one look after the loop covers every run.
  EXPECT_FALSE(fs::exists(dir / "REL.MSF"));
  EXPECT_FALSE(fs::exists(dir / "pics"));
}

TEST(TableCsvProgram, AnOutputThatCannotBeWrittenIsAFailure) {
  struct stat st {};
  // Writes to /dev/full fail as on a full disk. Systems without this character device skip the
  // test.
  if (::stat("/dev/full", &st) != 0 || !S_ISCHR(st.st_mode)) GTEST_SKIP() << "no /dev/full";
  TempFolder folder;
  // Goes through the shell because the output has to be redirected to the device, while the helper
  // used elsewhere collects it in a file. Single quotes keep paths with spaces in one piece.
  const std::string command = "cd '" + folder.Path().string() + "' && '" MESAFORM_BINARY "' --table '" + Example +
                              "' > /dev/full 2> err.txt";
  const int status = std::system(command.c_str());
  // std::system returns a wait status, and its exit code may be read only once WIFEXITED has
  // confirmed a normal end.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadWhole(folder.Path() / "err.txt"),
            "mesaform: cannot write the table of " + Example + " to standard output\n");
}

}  // namespace
}  // namespace mesa::testing
