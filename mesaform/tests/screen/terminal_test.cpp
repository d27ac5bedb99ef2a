// The terminal front end in a real terminal: this test program runs itself inside a detached
// tmux session as a small asking program, types into it with send-keys and reads the pane.
// Covers echo at the asked place, backspace, a refused number, Ctrl-C, SIGTERM with the
// recovery hook, and a terminal that is or becomes too small.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "screen/front_ends.h"
#include "screen/screen.h"

namespace mesa {
namespace {

namespace fs = std::filesystem;

// Each test starts a tmux server on a socket of its own, and the variable named here turns a
// second run of this executable into the program under test. The child leaves its pid, its answers
// and the hook's mark in files, and the shell around it writes the exit status to another. The
// fixture sends keys and then polls the pane or the status file, since nothing tells it when the
// child has caught up. A test therefore waits for the status first and reads the answers
// afterwards.
constexpr const char* ChildVar = "MESAFORM_SCREEN_TEST_CHILD";

// The program that runs in the pane: asks a number and a text on a terminal screen and writes
// the answers (or how the session ended) to the file named by ChildVar.
[[noreturn]] void RunChild(const std::string& out) {
  // The temporary stream closes at the end of the statement, before the screen exists, so a test
  // that sees the prompt can already read the pid.
  std::ofstream(out + ".pid") << ::getpid();
  int status = 0;
  std::string result;
  try {
    Screen scr(MakeTerminalFrontEnd());
    scr.SetRecoveryHook([&out] { std::ofstream(out + ".hook") << "recovered"; });
    scr.SetColors(7, 1, 4);
    scr.Cls();
    scr.Locate(5, 10);
    const float n = scr.AskNumber("COUNT ");
    scr.Locate(6, 10);
    const std::string name = scr.AskText("NAME ");
    std::ostringstream s;
    s << n << "|" << name;
    result = s.str();
  } catch (const SessionEnd& e) {
    result = std::string("end|") + e.what();
    status = e.ExitStatus();
  }
  std::ofstream(out) << result;
  // Leaves without static destructors or a return into start-up, so the test main never runs in
  // the child. The result stream above is already closed and flushed.
  std::_Exit(status);
}

// Runs before the test main when this program was started as the child.
const bool childChecked = [] {
  // Runs during static initialisation: ChildVar is a constant and ready, but Prompt, defined
  // further down, is not yet built, so RunChild must not use it.
  if (const char* out = std::getenv(ChildVar)) RunChild(out);
  return true;
}();

// Returns standard output only. A failed popen gives "" and the command's status is dropped, so a
// failing tmux call looks like one that printed nothing.
std::string RunCommand(const std::string& command) {
  std::string output;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
    ::pclose(p);
  }
  return output;
}

class Terminal : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping here leaves dir_ and socket_ empty, which is how TearDown knows there is nothing to
    // stop or remove.
    if (std::system("command -v tmux > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    std::string templ = (fs::temp_directory_path() / "mesaform-term-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    socket_ = "mesaform-screen-test-" + std::to_string(::getpid());
  }
  void TearDown() override {
    if (!socket_.empty()) Tmux("kill-server 2> /dev/null");
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  std::string Tmux(const std::string& args) { return RunCommand("tmux -L " + socket_ + " " + args); }

  void Start(int cols, int rows) {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    // The escaped \$? passes the outer shell's double quotes unexpanded, so the pane's shell fills
    // in the child's status. The sleep keeps the pane, and with it the session, alive after the
    // child ends.
    const std::string inner = "env " + std::string(ChildVar) + "='" + Out() + "' '" + self +
                              "'; echo \\$? > '" + (dir_ / "rc").string() + "'; sleep 30";
    Tmux("new-session -d -s t -x " + std::to_string(cols) + " -y " + std::to_string(rows) +
         " \"" + inner + "\"");
  }
  std::string Out() const { return (dir_ / "out").string(); }
  std::string Pane() { return Tmux("capture-pane -p -t t"); }
  std::string PaneRow(int row) {
    std::istringstream s(Pane());
    std::string line;
    for (int r = 1; r <= row && std::getline(s, line); ++r) {
    }
    // On a blank row find_last_not_of gives npos, and npos + 1 is 0, so the result is "".
    return line.substr(0, line.find_last_not_of(' ') + 1);
  }
  // The shell splits the words, so "a b" sends two keys and types "ab" without a space.
  void Keys(const std::string& keys) { Tmux("send-keys -t t " + keys); }

  // Polls until the condition holds; a slow machine only makes the test wait longer.
  template <typename F>
  bool WaitFor(F condition) {
    for (int i = 0; i < 200; ++i) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool PaneRowIs(int row, const std::string& text) {
    return WaitFor([&] { return PaneRow(row) == text; });
  }
  std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  int ExitStatus() {
    const std::string rc = (dir_ / "rc").string();
    // The redirection creates the file before echo fills it, so an empty file still counts as not
    // ended.
    if (!WaitFor([&] { return !ReadFile(rc).empty(); })) return -1;
    return std::atoi(ReadFile(rc).c_str());
  }

  fs::path dir_;
  std::string socket_;
};

const std::string Prompt = std::string(9, ' ') + "COUNT ?";

TEST_F(Terminal, TypedAtTheAskedPlaceWithBackspaceAndRefusal) {
  Start(80, 25);
  ASSERT_TRUE(PaneRowIs(5, Prompt)) << Pane();
  Keys("a b");
  ASSERT_TRUE(PaneRowIs(5, Prompt + " ab")) << Pane();
  // Two backspaces remove "ab", so the refused answer is "x1".
  Keys("BSpace BSpace x 1 Enter");
  ASSERT_TRUE(WaitFor([&] { return PaneRow(25).find("NOT A NUMBER") != std::string::npos; }))
      << Pane();
  EXPECT_EQ(PaneRow(5), Prompt) << "the refused answer is taken off";
  Keys("1 2 Enter");
  ASSERT_TRUE(PaneRowIs(6, std::string(9, ' ') + "NAME ?")) << Pane();
  EXPECT_EQ(PaneRow(5), Prompt + " 12");
  EXPECT_EQ(PaneRow(25), "") << "the message goes with the next answer";
  Keys("O F X BSpace F I C E Enter");
  EXPECT_EQ(ExitStatus(), 0);
  EXPECT_EQ(ReadFile(Out()), "12|OFFICE");
}

TEST_F(Terminal, CtrlCAsksOnRow25AndEndsOnlyOnYes) {
  Start(80, 25);
  ASSERT_TRUE(PaneRowIs(5, Prompt)) << Pane();
  Keys("C-c");
  ASSERT_TRUE(PaneRowIs(25, "END THE PLANNER WITHOUT SAVING (Y/N)?")) << Pane();
  Keys("n");
  ASSERT_TRUE(PaneRowIs(25, "")) << Pane();
  Keys("C-c");
  ASSERT_TRUE(PaneRowIs(25, "END THE PLANNER WITHOUT SAVING (Y/N)?")) << Pane();
  Keys("y");
  EXPECT_EQ(ExitStatus(), 130);
  EXPECT_EQ(ReadFile(Out()), "end|mesaform: ended without saving");
}

TEST_F(Terminal, TerminationRunsTheRecoveryHookFirst) {
  Start(80, 25);
  ASSERT_TRUE(PaneRowIs(5, Prompt)) << Pane();
  const pid_t child = std::atoi(ReadFile(Out() + ".pid").c_str());
  // An unreadable pid becomes 0, and kill(0, ...) would signal this test's own process group.
  ASSERT_GT(child, 0);
  ::kill(child, SIGTERM);
  EXPECT_EQ(ExitStatus(), 128 + SIGTERM);
  EXPECT_EQ(ReadFile(Out() + ".hook"), "recovered");
}

TEST_F(Terminal, ShrunkDuringTheSessionShowsAMessageUntilLargeEnough) {
  Start(80, 25);
  ASSERT_TRUE(PaneRowIs(5, Prompt)) << Pane();
  Keys("4");
  ASSERT_TRUE(PaneRowIs(5, Prompt + " 4")) << Pane();
  Tmux("resize-window -t t -x 70 -y 25");
  ASSERT_TRUE(WaitFor([&] { return PaneRow(1).find("TERMINAL TOO SMALL") != std::string::npos; }))
      << Pane();
  Tmux("resize-window -t t -x 80 -y 25");
  ASSERT_TRUE(PaneRowIs(5, Prompt + " 4")) << "screen and typed text come back\n" << Pane();
  // The 2 joins the 4 typed before the resize, and the second Enter answers NAME with nothing:
  // "42|".
  Keys("2 Enter Enter");
  EXPECT_EQ(ExitStatus(), 0);
  EXPECT_EQ(ReadFile(Out()), "42|");
}

TEST_F(Terminal, TooSmallAtStartIsRefusedWithStatus2) {
  Start(70, 20);
  EXPECT_EQ(ExitStatus(), 2);
  EXPECT_NE(ReadFile(Out()).find("needs at least 25 rows and 80 columns"), std::string::npos)
      << ReadFile(Out());
}

}  // namespace
}  // namespace mesa
