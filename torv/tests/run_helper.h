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
#include <vector>

namespace torv_test {

// The lines of a text, each without its newline; a last line without one is left out.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    out.push_back(text.substr(start, nl - start));
  return out;
}

// Whether one of the lines of text is exactly line.
inline bool HasLine(const std::string& text, const std::string& line) {
  for (const std::string& l : Lines(text))
    if (l == line) return true;
  return false;
}

inline bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// How many times part stands in text, without overlaps.
inline size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// The lines joined, each ended by a newline.
inline std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// The text with CR LF line ends in place of LF.
inline std::string WithCrLf(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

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
