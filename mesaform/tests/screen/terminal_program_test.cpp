// The real terminal front end, driven under tmux: the title, the first question, an answer typed
// at the place where the question asks for it, and the drawing surface of a layout and a matrix.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// One tmux server of its own (its own socket), 80 x 25 without a status line, in a fresh folder.
class TmuxSession : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux not installed";
    std::string tmpl = (std::filesystem::temp_directory_path() / "mesaform-tmux-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    socket_ = "mesaform-test-" + std::to_string(::getpid());
    std::ofstream(dir_ / "tmux.conf") << "set -g status off\n";
  }
  void TearDown() override {
    if (!socket_.empty()) Tmux("kill-server");
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  // Runs a tmux command on this test's server; returns what it printed.
  std::string Tmux(const std::string& args) {
    const std::string cmd = "tmux -L " + socket_ + " -f " + Quote((dir_ / "tmux.conf").string()) +
                            " " + args + " 2>/dev/null";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      ::pclose(p);
    }
    return out;
  }

  std::vector<std::string> Capture() {
    std::vector<std::string> rows;
    std::istringstream in(Tmux("capture-pane -p -t t"));
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    return rows;
  }

  // Waits (up to a few seconds, for a loaded machine) until the pane shows `text`.
  std::vector<std::string> WaitFor(const std::string& text) {
    for (int tries = 0; tries < 200; ++tries) {
      std::vector<std::string> rows = Capture();
      for (const std::string& r : rows)
        if (r.find(text) != std::string::npos) return rows;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "the terminal never showed \"" << text << "\"";
    return Capture();
  }

  // WaitFor, then until two captures in a row agree: a whole screen drawn at once can reach the
  // pane in pieces, its first rows before its last on a loaded machine.
  std::vector<std::string> WaitForWhole(const std::string& text) {
    std::vector<std::string> rows = WaitFor(text);
    for (int tries = 0; tries < 200; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::vector<std::string> again = Capture();
      if (again == rows) return rows;
      rows = std::move(again);
    }
    ADD_FAILURE() << "the terminal never stood still after \"" << text << "\"";
    return rows;
  }

  // Polls until (row, col) shows `text`: typed keys may be seen on their way (the "X" before the
  // backspace that takes it back).
  std::vector<std::string> WaitForAt(int row, int col, const std::string& text) {
    for (int tries = 0; tries < 200; ++tries) {
      std::vector<std::string> rows = Capture();
      if (At(rows, row, col, text.size()) == text) return rows;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "the terminal never showed \"" << text << "\" at " << row << "," << col;
    return Capture();
  }

  static std::string At(const std::vector<std::string>& rows, int row, int col, size_t len) {
    if (static_cast<size_t>(row) > rows.size()) return "";
    std::string r = rows[static_cast<size_t>(row - 1)];
    r.resize(std::max(r.size(), static_cast<size_t>(col) - 1 + len), ' ');
    return r.substr(static_cast<size_t>(col) - 1, len);
  }

  std::filesystem::path dir_;
  std::string socket_;
};

TEST_F(TmuxSession, TitleFirstQuestionAndTypedAnswer) {
  const std::string program = "env MESAFORM_START_FLAG=1 " + Quote(MESAFORM_BINARY);
  Tmux("new-session -d -s t -x 80 -y 25 -c " + Quote(dir_.string()) + " " + Quote(program));

  std::vector<std::string> rows = WaitFor("RETURN KEY TO CONT.");
  EXPECT_EQ(At(rows, 9, 35, 8), "MESAFORM");
  EXPECT_EQ(At(rows, 10, 30, 20), "LAYOUT DESIGN SYSTEM");
  EXPECT_EQ(At(rows, 17, 50, 27), "CAPS LOCK SHOULD BE ENGAGED");
  EXPECT_EQ(At(rows, 20, 50, 19), "RETURN KEY TO CONT.");

  Tmux("send-keys -t t Enter");
  rows = WaitFor("DATA FROM DISK");
  EXPECT_EQ(At(rows, 5, 10, 37), "DATA FROM DISK (D) OR KEYBOARD (K) ? ");

  // Typed with a mistake and corrected by backspace: the answer stands where it is asked.
  Tmux("send-keys -t t k X BSpace");
  rows = WaitForAt(5, 47, "k ");
  EXPECT_EQ(At(rows, 5, 47, 2), "k ");
  Tmux("send-keys -t t Enter");
  rows = WaitFor("NUMBER OF DEPARTMENTS");
  EXPECT_EQ(At(rows, 5, 10, 33), "NUMBER OF DEPARTMENTS (MAX 18) ? ");

  Tmux("send-keys -t t 3");
  rows = WaitFor("(MAX 18) ? 3");
  EXPECT_EQ(At(rows, 5, 43, 2), "3 ");
  Tmux("send-keys -t t Enter");
  rows = WaitFor("NAME OF DEPARTMENT");
  EXPECT_EQ(At(rows, 5, 10, 45), "NAME OF DEPARTMENT  1   (8 CHARACTERS MAX) ? ");
}

// The worked example's layout and distance matrix in a UTF-8 terminal: the text stands at its
// place, the outline in box-drawing characters around it.
TEST_F(TmuxSession, LayoutAndMatrixKeepTheirTextInsideTheLines) {
  std::filesystem::copy_file(std::string(MESAFORM_EXAMPLES_DIR) + "/plant.msf", dir_ / "plant.msf");
  const std::string program = "env LANG=C.UTF-8 LC_ALL=C.UTF-8 MESAFORM_START_FLAG=1 " + Quote(MESAFORM_BINARY);
  Tmux("new-session -d -s t -x 80 -y 25 -c " + Quote(dir_.string()) + " " + Quote(program));
  WaitFor("RETURN KEY TO CONT.");
  Tmux("send-keys -t t Enter");
  WaitFor("DATA FROM DISK");
  Tmux("send-keys -t t D Enter");
  WaitFor("PROBLEM NAME");
  Tmux("send-keys -t t plant.msf Enter");
  WaitFor("RECEIVE            600");
  Tmux("send-keys -t t N Enter");
  WaitFor("RELATIONSHIP CHART");
  Tmux("send-keys -t t N Enter");
  WaitFor("CODE SCORES");
  Tmux("send-keys -t t N Enter");
  WaitFor("SCORE");
  Tmux("send-keys -t t Enter");
  WaitFor("MAKE SELECTION");
  Tmux("send-keys -t t 2 Enter");
  std::vector<std::string> rows = WaitForWhole("LAYOUT SCORE");
  ASSERT_GE(rows.size(), 20u);
  EXPECT_EQ(rows[0], "            ┌───────────┬───────────────────┬─────────┬─────────────┐");
  EXPECT_EQ(rows[2], "LAYOUT SCORE│     3     │         4         │    6    │      7      │");
  EXPECT_EQ(rows[18], "            └───────────┴───────────────┴────────────────┴──────────┘");
  Tmux("send-keys -t t A Enter");
  WaitFor("CENTROIDS");
  Tmux("send-keys -t t Enter");
  WaitFor("LOWER CASE - NOT SAT.");
  Tmux("send-keys -t t Enter");
  rows = WaitForWhole("REL-DIST SCORE");
  // The row lines run under the figures (an underline the pane does not show), the column lines
  // between them.
  const std::string firstRow = " 1 │  │ 4│ 8│ 6│ 8│ 8│10│ 2│ 5│  6│  3│  5│";
  EXPECT_EQ(rows[1].substr(0, firstRow.size()), firstRow);
}

TEST_F(TmuxSession, HangUpWritesTheProblemToTheRecoveryFile) {
  const std::string program = "env MESAFORM_START_FLAG=1 " + Quote(MESAFORM_BINARY);
  Tmux("new-session -d -s t -x 80 -y 25 -c " + Quote(dir_.string()) + " " + Quote(program));
  WaitFor("RETURN KEY TO CONT.");
  Tmux("send-keys -t t Enter");
  WaitFor("DATA FROM DISK");
  Tmux("send-keys -t t K Enter");
  WaitFor("NUMBER OF DEPARTMENTS");
  Tmux("send-keys -t t 2 Enter");
  WaitFor("NAME OF DEPARTMENT  1");
  Tmux("send-keys -t t PRESS Enter");
  WaitFor("AREA");
  Tmux("send-keys -t t 500 Enter");
  WaitFor("NAME OF DEPARTMENT  2");

  // Closing the session hangs up the terminal of the planner.
  Tmux("kill-session -t t");
  const auto file = dir_ / "mesaform-recovery.txt";
  for (int tries = 0; tries < 200 && !std::filesystem::exists(file); ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The file appears by a rename, whole.
  ASSERT_TRUE(std::filesystem::exists(file));
  std::ifstream in(file, std::ios::binary);
  std::string first, second;
  std::getline(in, first);
  std::getline(in, second);
  EXPECT_EQ(first, "2\r");
  EXPECT_EQ(second, "\"PRESS\",500\r");
}

}  // namespace
