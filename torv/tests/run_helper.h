// Runs the torv binary in a fresh temporary folder of its own, with files, standard input and
// environment set up by the test, and gives back its exit status and output.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace torv_test {

struct RunResult {
  int Status = -1;  // exit status, or -1 when the program did not exit normally
  std::string Out;
  std::string Err;
};

class TempRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "torv-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path Path(const std::string& name) const { return dir_ / name; }

  void WriteFile(const std::string& name, const std::string& text) const {
    std::ofstream(Path(name), std::ios::binary) << text;
  }
  std::string ReadFile(const std::string& name) const { return Slurp(Path(name)); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }

  static std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // args go to the shell as they stand (tests pass plain names); env is "NAME=value ..." or "".
  RunResult Run(const std::string& args, const std::string& input = "", const std::string& env = "") const {
    WriteFile(".stdin", input);
    const std::string command = "cd '" + dir_.string() + "' && " + env + " '" TORV_BINARY "' " + args +
                                " < .stdin > .stdout 2> .stderr";
    const int raw = std::system(command.c_str());
    RunResult r;
    r.Status = (raw != -1 && WIFEXITED(raw)) ? WEXITSTATUS(raw) : -1;
    r.Out = ReadFile(".stdout");
    r.Err = ReadFile(".stderr");
    return r;
  }

 private:
  std::filesystem::path dir_;
};

}  // namespace torv_test
