// The start flag and the hand-over to LOGO: exec of the program in a given folder with the
// environment passed on, and no hand-over when there is nothing to start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "screen/handover.h"

namespace mesa {
namespace {

namespace fs = std::filesystem;

class HandOver : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "mesaform-logo-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
  }
  void TearDown() override { fs::remove_all(dir_); }
  void WriteLogo(fs::perms perms) {
    std::ofstream(dir_ / "LOGO") << "#!/bin/sh\necho \"$0 $LOGO_MARK\" > \"$LOGO_OUT\"\n";
    fs::permissions(dir_ / "LOGO", perms);
  }
  fs::path dir_;
};

TEST_F(HandOver, StartFlagMustBeExactlyOne) {
  ::unsetenv("MESAFORM_START_FLAG");
  EXPECT_FALSE(StartFlagGiven());
  ::setenv("MESAFORM_START_FLAG", "0", 1);
  EXPECT_FALSE(StartFlagGiven());
  ::setenv("MESAFORM_START_FLAG", "1 ", 1);
  EXPECT_FALSE(StartFlagGiven());
  ::setenv("MESAFORM_START_FLAG", "1", 1);
  EXPECT_TRUE(StartFlagGiven());
  ::unsetenv("MESAFORM_START_FLAG");
}

TEST_F(HandOver, LogoReplacesTheProcessAndGetsTheEnvironment) {
  WriteLogo(fs::perms::owner_all);
  const fs::path out = dir_ / "ran";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv("LOGO_MARK", "passed-on", 1);
    ::setenv("LOGO_OUT", out.c_str(), 1);
    ExecLogoIn(dir_);
    ::_exit(42);  // only reached when the exec did not happen
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream in(out);
  std::string word0, mark;
  in >> word0 >> mark;
  EXPECT_EQ(mark, "passed-on");
}

TEST_F(HandOver, NoLogoOrOneThatCannotRunMeansGoOn) {
  EXPECT_FALSE(ExecLogoIn(dir_));
  WriteLogo(fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(ExecLogoIn(dir_));
  fs::remove(dir_ / "LOGO");
  fs::create_directory(dir_ / "LOGO");
  EXPECT_FALSE(ExecLogoIn(dir_));
}

}  // namespace
}  // namespace mesa
