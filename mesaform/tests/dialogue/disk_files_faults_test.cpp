// Saves that fail part way: a double of the file layer's system calls fails the N-th create,
// write, fsync, close or rename of a save, for every N that the save makes, at selection 10 and
// for REL.MSF; and a real limit on the file size stops a real write. Each failure must give its
// message on row 25, keep the old file whole, leave no temporary file and lose nothing in memory.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dialogue/disk_files.h"
#include "core/planner.h"
#include "core/problem_file.h"
#include "screen/front_ends.h"
#include "screen/screen.h"
#include "files/text_file.h"
#include "tests/dialogue/test_startup_driver.h"

namespace mesa::testing {
namespace {

namespace fs = std::filesystem;

enum class Call { Create, Write, Fsync, Close, Rename };
constexpr Call AllCalls[] = {Call::Create, Call::Write, Call::Fsync, Call::Close, Call::Rename};

const char* NameOf(Call c) {
  switch (c) {
    case Call::Create: return "create";
    case Call::Write: return "write";
    case Call::Fsync: return "fsync";
    case Call::Close: return "close";
    case Call::Rename: return "rename";
  }
  return "?";
}

// The real calls, with writes cut to `chunk` bytes so that one save makes many of them, and the
// `nth` call of kind `fail` (counted from 1; 0 = none) failing with `err`. A failed close has
// closed the descriptor all the same, as close(2) does.
class FaultyOps : public FileOps {
 public:
  FaultyOps(Call fail, int nth, int err, std::size_t chunk = 41) : fail_(fail), nth_(nth), err_(err), chunk_(chunk) {}

  int CreateExclusive(const std::string& path) override {
    return Fails(Call::Create) ? -1 : SystemFileOps().CreateExclusive(path);
  }
  ssize_t Write(int fd, const void* data, std::size_t size) override {
    return Fails(Call::Write) ? -1 : SystemFileOps().Write(fd, data, std::min(size, chunk_));
  }
  int Fsync(int fd) override { return Fails(Call::Fsync) ? -1 : SystemFileOps().Fsync(fd); }
  int Close(int fd) override {
    const int r = SystemFileOps().Close(fd);
    return Fails(Call::Close) ? -1 : r;
  }
  int Rename(const std::string& from, const std::string& to) override {
    return Fails(Call::Rename) ? -1 : SystemFileOps().Rename(from, to);
  }
  int Unlink(const std::string& path) override { return SystemFileOps().Unlink(path); }

  int Count(Call c) const { return counts_[static_cast<int>(c)]; }

 private:
  bool Fails(Call c) {
    if (++counts_[static_cast<int>(c)] != nth_ || c != fail_) return false;
    errno = err_;
    return true;
  }
  Call fail_;
  int nth_;
  int err_;
  std::size_t chunk_;
  int counts_[5] = {};
};

// The example plant with its three saved layouts, a changed code score and a layout on show: a
// save that changed anything in memory would show in one of them.
std::unique_ptr<Planner> ExamplePlanner() {
  auto p = std::make_unique<Planner>();
  ResetPlanner(*p);
  const std::string text = ReadWhole(fs::path(MESAFORM_EXAMPLES_DIR) / "plant.msf");
  const Status st = ReadProblemText(text, *p);
  EXPECT_TRUE(st.Ok) << st.Message;
  p->Prob.CodeScore[1] = 8;
  p->Current = p->Saved[2].Place;
  return p;
}

// Everything a save could touch, as text.
std::string MemoryOf(const Planner& p) {
  std::string text;
  EXPECT_TRUE(FormatProblemFile(p, text).Ok);
  std::ostringstream s;
  s << text << "|" << p.Prob.CodeScore[1] << "|" << p.Prob.FlowChartActive << "|";
  for (int d = 1; d <= MaxDepts; ++d) s << p.Current.DeptLoc[d] << ",";
  return s.str();
}

// Runs one dialogue step in-process on the transcript front end, the answers given one a line,
// and returns row 25 as it stands after the step.
class InProcess {
 public:
  explicit InProcess(const std::string& answers)
      : in_(answers), scr_(MakeTranscriptFrontEnd(in_, out_)) {}
  Screen& Scr() { return scr_; }
  std::string Row25() const { return scr_.RowText(25); }

 private:
  std::istringstream in_;
  std::ostringstream out_;
  Screen scr_;
};

class SaveFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    fs::current_path(folder_.Path());
  }
  void TearDown() override { fs::current_path(old_); }

  std::vector<std::string> FilesHere() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder_.Path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempFolder folder_;
  fs::path old_;
};

// A save that fails at any one of its calls.
struct Expected {
  Call call;
  int err;
  const char* verb;  // how the message names the step
};
constexpr Expected Failures[] = {
    {Call::Create, EACCES, "create"}, {Call::Write, ENOSPC, "write"}, {Call::Fsync, EIO, "write"},
    {Call::Close, EIO, "write"},      {Call::Rename, EXDEV, "replace"},
};

TEST_F(SaveFaults, SelectionTenFailingAtEveryCallKeepsTheOldFileAndTheProblem) {
  const std::unique_ptr<Planner> p = ExamplePlanner();
  const std::string memory = MemoryOf(*p);
  std::string wanted;
  ASSERT_TRUE(FormatProblemFile(*p, wanted).Ok);
  const std::string old = "1\r\n\"OLD\",5\r\n450,150,150,50,19,6,15,1.35,2.598076,1.924501,1\r\n0\r\n0\r\n";

  // The calls one whole save makes; every one of them is then failed in turn.
  FaultyOps counting(Call::Create, 0, 0);
  {
    InProcess run("plant.msf\n");
    SaveProblemData(*p, run.Scr(), counting);
    EXPECT_EQ(run.Row25(), "");
  }
  ASSERT_EQ(ReadWhole("plant.msf"), wanted);
  ASSERT_GT(counting.Count(Call::Write), 20);  // the example is written in many short writes

  int cases = 0;
  for (const Expected& f : Failures) {
    for (int nth = 1; nth <= counting.Count(f.call); ++nth, ++cases) {
      SCOPED_TRACE(std::string(NameOf(f.call)) + " " + std::to_string(nth));
      { std::ofstream(folder_.Path() / "plant.msf", std::ios::binary) << old; }
      FaultyOps ops(f.call, nth, f.err);
      InProcess run("plant.msf\n");
      SaveProblemData(*p, run.Scr(), ops);
      EXPECT_EQ(run.Row25(), std::string("NOT SAVED: cannot ") + f.verb + " plant.msf: " + std::strerror(f.err));
      EXPECT_EQ(ReadWhole("plant.msf"), old);
      EXPECT_EQ(FilesHere(), std::vector<std::string>{"plant.msf"});
      EXPECT_EQ(MemoryOf(*p), memory);
      EXPECT_EQ(p->Prob.ProblemName, "plant.msf");
    }
  }
  EXPECT_GT(cases, 25);

  // Nothing was lost: the next save, which does not fail, writes the whole problem.
  FaultyOps none(Call::Create, 0, 0);
  InProcess run("plant.msf\n");
  SaveProblemData(*p, run.Scr(), none);
  EXPECT_EQ(run.Row25(), "");
  EXPECT_EQ(ReadWhole("plant.msf"), wanted);
}

TEST_F(SaveFaults, RelFileFailingAtEveryCallKeepsTheLastChartWritten) {
  const std::unique_ptr<Planner> p = ExamplePlanner();
  const std::string memory = MemoryOf(*p);
  std::string wanted;
  ASSERT_TRUE(FormatRelFile(p->Prob, wanted).Ok);
  const std::string old = "2\r\n\"E\"\r\n";

  FaultyOps counting(Call::Create, 0, 0, 13);
  {
    InProcess run("");
    EXPECT_TRUE(WriteRelFile(*p, run.Scr(), counting));
  }
  ASSERT_EQ(ReadWhole(RelFileName), wanted);
  ASSERT_GT(counting.Count(Call::Write), 20);

  for (const Expected& f : Failures) {
    for (int nth = 1; nth <= counting.Count(f.call); ++nth) {
      SCOPED_TRACE(std::string(NameOf(f.call)) + " " + std::to_string(nth));
      { std::ofstream(folder_.Path() / RelFileName, std::ios::binary) << old; }
      FaultyOps ops(f.call, nth, f.err, 13);
      InProcess run("");
      EXPECT_FALSE(WriteRelFile(*p, run.Scr(), ops));
      EXPECT_EQ(run.Row25(), std::string("REL.MSF NOT WRITTEN: cannot ") + f.verb + " REL.MSF: " + std::strerror(f.err));
      EXPECT_EQ(ReadWhole(RelFileName), old);
      EXPECT_EQ(FilesHere(), std::vector<std::string>{RelFileName});
      EXPECT_EQ(MemoryOf(*p), memory);
    }
  }

  // While the chart in memory is the one derived from product flows, the file is not touched:
  // a failing layer is never even called.
  p->Prob.FlowChartActive = 1;
  FaultyOps never(Call::Create, 1, EIO);
  InProcess run("");
  EXPECT_FALSE(WriteRelFile(*p, run.Scr(), never));
  EXPECT_EQ(never.Count(Call::Create), 0);
  EXPECT_EQ(run.Row25(), "");
  EXPECT_EQ(ReadWhole(RelFileName), old);
}

// The device itself: the writer refuses to put a plain file in place of /dev/full, so the user
// sees that the name is not a regular file, the device stays a device and the problem is kept.
TEST_F(SaveFaults, ASaveToADeviceIsRefusedAndTheDeviceKept) {
  struct stat st {};
  if (::stat("/dev/full", &st) != 0 || !S_ISCHR(st.st_mode)) GTEST_SKIP() << "no /dev/full here";
  const std::unique_ptr<Planner> p = ExamplePlanner();
  const std::string memory = MemoryOf(*p);
  InProcess run("/dev/full\n");
  SaveProblemData(*p, run.Scr(), SystemFileOps());
  EXPECT_EQ(run.Row25(), "NOT SAVED: cannot write /dev/full: not a regular file");
  ASSERT_EQ(::stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(MemoryOf(*p), memory);
  EXPECT_EQ(FilesHere(), std::vector<std::string>{});
}

// A real write that the system stops: in a child process whose files may not grow past 200
// bytes, the save of the example and the REL file fail in write(2) itself (EFBIG); both old files
// stay whole, and once the limit is lifted the same planner saves both whole.
TEST_F(SaveFaults, ARealWriteStoppedByTheSystemKeepsTheOldFilesAndTheProblem) {
  const std::unique_ptr<Planner> p = ExamplePlanner();
  const std::string memory = MemoryOf(*p);
  std::string wantedProblem, wantedRel;
  ASSERT_TRUE(FormatProblemFile(*p, wantedProblem).Ok);
  ASSERT_TRUE(FormatRelFile(p->Prob, wantedRel).Ok);
  ASSERT_GT(wantedRel.size(), 200u);
  { std::ofstream("plant.msf", std::ios::binary) << "OLD PROBLEM\r\n"; }
  { std::ofstream(RelFileName, std::ios::binary) << "OLD CHART\r\n"; }

  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child reports row 25 after each step through the pipe, which no size limit binds.
    ::close(pipeFds[0]);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit small{200, limit.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &small);
    std::string report;
    {
      InProcess run("plant.msf\n");
      SaveProblemData(*p, run.Scr(), SystemFileOps());
      report += run.Row25() + "\n";
    }
    {
      InProcess run("");
      report += WriteRelFile(*p, run.Scr(), SystemFileOps()) ? "written" : run.Row25();
      report += "\n";
    }
    report += ReadWhole("plant.msf") + ReadWhole(RelFileName);
    report += MemoryOf(*p) == memory ? "memory kept\n" : "memory changed\n";
    ::setrlimit(RLIMIT_FSIZE, &limit);
    {
      InProcess run("plant.msf\n");
      SaveProblemData(*p, run.Scr(), SystemFileOps());
      InProcess rel("");
      report += run.Row25() + (WriteRelFile(*p, rel.Scr(), SystemFileOps()) ? "written\n" : "not written\n");
    }
    for (std::size_t done = 0; done < report.size();) {
      const ssize_t n = ::write(pipeFds[1], report.data() + done, report.size() - done);
      if (n <= 0) ::_exit(2);
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string report;
  char buf[4096];
  for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  const std::string tooLarge = std::strerror(EFBIG);
  EXPECT_EQ(report, "NOT SAVED: cannot write plant.msf: " + tooLarge + "\n" +
                        "REL.MSF NOT WRITTEN: cannot write REL.MSF: " + tooLarge + "\n" +
                        "OLD PROBLEM\r\nOLD CHART\r\nmemory kept\nwritten\n");
  EXPECT_EQ(ReadWhole("plant.msf"), wantedProblem);
  EXPECT_EQ(ReadWhole(RelFileName), wantedRel);
  EXPECT_EQ(FilesHere(), (std::vector<std::string>{"REL.MSF", "plant.msf"}));
}

}  // namespace
}  // namespace mesa::testing
