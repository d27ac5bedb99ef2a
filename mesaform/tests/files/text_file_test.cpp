// Text files on disk: the reader's checks, and the atomic replacement that leaves the old file
// whole when any system call fails. The record format is tested with core/file_items.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/text_file.h"

namespace mesa {
namespace {

namespace fs = std::filesystem;

// Runs ReadTextFile, ReplaceTextFile and FitsTextItem, the first two on real files in a temporary
// directory made before each test and removed after it. A test puts bytes in place, makes the
// call, then compares the returned Status, the raw bytes on disk and the number of directory
// entries. FailingOps stands between ReplaceTextFile and the system calls: it passes them on and
// makes one chosen call fail, so that the stages of a replacement can be broken one at a time. Its
// count of calls is not reset, so each replacement under test gets a new one.
class TextFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "mesaform-files-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so it needs the string's own buffer,
    // and dir_ can be set only afterwards.
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The unnamed stream is closed at the end of the statement, so the bytes are on disk before the
  // next call looks at them. An existing file is overwritten.
  static void Put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // Counts each entry, whatever its name or kind, so a temporary file left beside the target shows
  // up as 2.
  int FilesInDir() const {
    return static_cast<int>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  fs::path dir_;
};

TEST_F(TextFiles, MissingFileIsReportedWithTheSystemsReason) {
  const std::string path = PathOf("NOPE");
  std::string text = "KEPT";
  const Status st = ReadTextFile(path, text);
  EXPECT_FALSE(st.Ok);
  EXPECT_EQ(st.Kind, StatusKind::Io);
  EXPECT_EQ(st.Message, "cannot open " + path + ": No such file or directory");
  EXPECT_EQ(st.Path, path);
  EXPECT_EQ(st.Reason, "No such file or directory");
  EXPECT_EQ(text, "KEPT") << "nothing read, nothing changed";
}

TEST_F(TextFiles, OnlyRegularFilesOfPlannerSizeAreRead) {
  std::string text;
  EXPECT_EQ(ReadTextFile(dir_.string(), text).Message, "cannot open " + dir_.string() + ": not a regular file");
  EXPECT_EQ(ReadTextFile("/dev/zero", text).Message, "cannot open /dev/zero: not a regular file");  // would never end
  const std::string big = PathOf("BIG");
  // 2 MiB lies above the reader's limit; the test does not pin down where below that the limit is.
  Put(big, std::string(2 * 1024 * 1024, '1'));
  EXPECT_EQ(ReadTextFile(big, text).Message, "cannot open " + big + ": too large for a planner file");
  EXPECT_EQ(text, "");
  const std::string small = PathOf("SMALL");
  Put(small, "2\r\n");
  EXPECT_TRUE(ReadTextFile(small, text).Ok);
  EXPECT_EQ(text, "2\r\n");
}

// Fails the N-th call of one kind with ENOSPC (or EIO); otherwise does the real call.
class FailingOps : public FileOps {
 public:
  enum Kind { OnCreate, OnWrite, OnFsync, OnClose, OnRename };
  FailingOps(Kind kind, int nth) : kind_(kind), nth_(nth) {}

  int CreateExclusive(const std::string& p) override {
    return Fails(OnCreate) ? -1 : SystemFileOps().CreateExclusive(p);
  }
  ssize_t Write(int fd, const void* d, std::size_t n) override {
    // Short writes first, to show that the writer finishes a partly written buffer.
    if (Fails(OnWrite)) return -1;
    // At 7 bytes a call, the 24-byte record used below needs at least four writes, so a failure of
    // the third one strikes when part of the text is already written.
    return SystemFileOps().Write(fd, d, n > 7 ? 7 : n);
  }
  int Fsync(int fd) override { return Fails(OnFsync) ? -1 : SystemFileOps().Fsync(fd); }
  // The real close comes first, so the descriptor is released even when a failure is reported.
  // errno is set last, since Fails leaves ENOSPC in it and this case wants EIO.
  int Close(int fd) override {
    const int r = SystemFileOps().Close(fd);
    if (Fails(OnClose)) {
      errno = EIO;
      return -1;
    }
    return r;
  }
  int Rename(const std::string& a, const std::string& b) override {
    return Fails(OnRename) ? -1 : SystemFileOps().Rename(a, b);
  }
  int Unlink(const std::string& p) override { return SystemFileOps().Unlink(p); }

 private:
  // The count goes up only for calls of the chosen kind, because the first test short-circuits. It
  // starts at 1 for the first such call, so an nth of 0 matches no call and nothing fails.
  bool Fails(Kind k) {
    if (k != kind_ || ++count_ != nth_) return false;
    errno = ENOSPC;
    return true;
  }
  Kind kind_;
  int nth_;
  int count_ = 0;
};

TEST_F(TextFiles, AnyFailedCallLeavesTheOldFileWholeAndNoTemporaryFile) {
  struct Case {
    FailingOps::Kind kind;
    int nth;
    const char* reason;
  };
  const Case cases[] = {
      {FailingOps::OnCreate, 1, "cannot create"},  {FailingOps::OnWrite, 1, "cannot write"},
      {FailingOps::OnWrite, 3, "cannot write"},    {FailingOps::OnFsync, 1, "cannot write"},
      {FailingOps::OnClose, 1, "cannot write"},    {FailingOps::OnRename, 1, "cannot replace"},
  };
  const std::string path = PathOf("PLANT");
  for (const auto& c : cases) {
    // Each case starts from the same old text, and from a directory that holds this one file.
    Put(path, "OLD\r\n");
    FailingOps ops(c.kind, c.nth);
    const Status st = ReplaceTextFile(path, "\"A LONGER RECORD\",1\r\n2\r\n", ops);
    EXPECT_FALSE(st.Ok) << "no failure for " << c.reason << " " << c.nth;
    EXPECT_EQ(st.Kind, StatusKind::Io);
    const std::string& what = st.Message;
    EXPECT_NE(what.find(c.reason), std::string::npos) << what;
    EXPECT_NE(what.find(path), std::string::npos) << what;
    EXPECT_NE(what.find(c.kind == FailingOps::OnClose ? "Input/output error" : "No space left"), std::string::npos)
        << what;
    EXPECT_EQ(Contents(path), "OLD\r\n") << c.reason << " " << c.nth;
    EXPECT_EQ(FilesInDir(), 1) << c.reason << " " << c.nth;
  }
  // With no failure the same writer replaces the file.
  FailingOps none(FailingOps::OnWrite, 0);
  EXPECT_TRUE(ReplaceTextFile(path, "\"A LONGER RECORD\",1\r\n", none).Ok);
  EXPECT_EQ(Contents(path), "\"A LONGER RECORD\",1\r\n");
  EXPECT_EQ(FilesInDir(), 1);
}

TEST_F(TextFiles, OnlyTextThatAnItemCanHoldFits) {
  EXPECT_FALSE(FitsTextItem("SAY \"HI\""));
  EXPECT_FALSE(FitsTextItem("TWO\r\nLINES"));
  EXPECT_TRUE(FitsTextItem("OFFICE 2"));
}

}  // namespace
}  // namespace mesa
