// Runs the mesaform program on a script of answers in a fresh temporary folder of its own and
// splits what it wrote into transcript frames, for the tests of the start-up dialogues and the
// menu. Also builds the answers that walk the keyboard start-up to the main menu.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace mesa::testing {

struct Frame {
  std::string header;             // "=== frame K text at R,C", "=== pause graphics", ...
  std::vector<std::string> rows;  // rows[1..25]; rows[0] unused

  // The row as shown, "" past the last row.
  const std::string& Row(int r) const {
    static const std::string none;
    return static_cast<size_t>(r) < rows.size() ? rows[static_cast<size_t>(r)] : none;
  }
  // `len` characters from (row, col), blanks past the end of the row.
  std::string At(int row, int col, size_t len) const {
    std::string r = Row(row);
    r.resize(std::max(r.size(), static_cast<size_t>(col) - 1 + len), ' ');
    return r.substr(static_cast<size_t>(col) - 1, len);
  }
  bool Shows(const std::string& text) const {
    for (const std::string& r : rows)
      if (r.find(text) != std::string::npos) return true;
    return false;
  }
};

struct PlannerRun {
  int status = -1;  // exit status, or -1 when the program did not exit normally
  std::string out, err;
  std::vector<Frame> frames;  // answer frames and pauses, in order

  // The answer frames only (pauses left out), so that frames()[k - 1] is frame k.
  std::vector<Frame> Answers() const {
    std::vector<Frame> f;
    for (const Frame& x : frames)
      if (x.header.rfind("=== frame ", 0) == 0) f.push_back(x);
    return f;
  }
  // The first answer frame whose screen shows `text`; fails the test when there is none.
  Frame FirstShowing(const std::string& text) const {
    for (const Frame& f : Answers())
      if (f.Shows(text)) return f;
    ADD_FAILURE() << "no frame shows \"" << text << "\"\n" << out;
    return Frame{};
  }
  // The last answer frame whose screen shows `text`.
  Frame LastShowing(const std::string& text) const {
    const std::vector<Frame> a = Answers();
    for (auto it = a.rbegin(); it != a.rend(); ++it)
      if (it->Shows(text)) return *it;
    ADD_FAILURE() << "no frame shows \"" << text << "\"\n" << out;
    return Frame{};
  }
};

// Where the cursor stood for the answer: "R,C" from the frame header.
inline std::string Where(const Frame& f) { return f.header.substr(f.header.find(" at ") + 4); }

// Appends a list of answers to another.
inline std::vector<std::string>& operator+=(std::vector<std::string>& a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline std::vector<Frame> SplitFrames(const std::string& out) {
  std::vector<Frame> frames;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("=== ", 0) == 0)
      frames.push_back(Frame{line, {""}});
    else if (!frames.empty())
      frames.back().rows.push_back(line);
  }
  return frames;
}

// A temporary folder that is removed with everything in it at the end of the test.
class TempFolder {
 public:
  TempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "mesaform-test-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = tmpl;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string ReadWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs `program` with `args` in `folder`, the answers one a line on standard input, standard
// output and error caught in files. `startFlag` puts MESAFORM_START_FLAG=1 in the environment.
inline PlannerRun RunProgramIn(const std::filesystem::path& folder, const std::string& program,
                        const std::vector<std::string>& answers,
                        const std::vector<std::string>& args = {}, bool startFlag = true) {
  const auto inPath = folder / "answers.txt";
  const auto outPath = folder / "stdout.txt";
  const auto errPath = folder / "stderr.txt";
  {
    std::ofstream in(inPath, std::ios::binary);
    for (const std::string& a : answers) in << a << "\n";
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(120);
    const int in = ::open(inPath.c_str(), O_RDONLY);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) ::_exit(121);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (startFlag)
      ::setenv("MESAFORM_START_FLAG", "1", 1);
    else
      ::unsetenv("MESAFORM_START_FLAG");
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(122);
  }
  PlannerRun run;
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) {
    ADD_FAILURE() << "could not run " << program;
    return run;
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadWhole(outPath);
  run.err = ReadWhole(errPath);
  run.frames = SplitFrames(run.out);
  return run;
}

// The planner on a script of answers, in a fresh folder of its own.
inline PlannerRun RunPlannerScript(const std::vector<std::string>& answers,
                            const std::vector<std::string>& args = {}) {
  TempFolder folder;
  return RunProgramIn(folder.Path(), MESAFORM_BINARY, answers, args);
}

struct DeptEntry {
  std::string Name;
  std::string Area;
};

// Answers from the title to the department table: title, keyboard, count, names and areas.
inline std::vector<std::string> DeptAnswers(const std::vector<DeptEntry>& depts) {
  std::vector<std::string> a = {"", "K", std::to_string(depts.size())};
  for (const DeptEntry& d : depts) {
    a.push_back(d.Name);
    a.push_back(d.Area);
  }
  return a;
}

// The whole keyboard start-up to the main menu: departments (no change), the codes of the pairs
// I < J row by row (missing ones empty), no chart change, no score change, the department-score
// screen, building shape `shape`, no hand placement.
inline std::vector<std::string> StartUpAnswers(const std::vector<DeptEntry>& depts,
                                               const std::vector<std::string>& codes,
                                               const std::string& shape = "1") {
  std::vector<std::string> a = DeptAnswers(depts);
  a.push_back("N");
  const size_t n = depts.size();
  const size_t pairs = n * (n - 1) / 2;
  for (size_t k = 0; k < pairs; ++k) a.push_back(k < codes.size() ? codes[k] : "");
  for (const char* s : {"N", "N", ""}) a.push_back(s);
  a.push_back(shape);
  a.push_back("N");  // no product information
  a.push_back("N");
  return a;
}

inline std::vector<std::string> operator+(std::vector<std::string> a,
                                          const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Three departments of total area 1350: PRESS 500, LATHE 450, WELD 400.
inline std::vector<DeptEntry> ThreeDepts() {
  return {{"PRESS", "500"}, {"LATHE", "450"}, {"WELD", "400"}};
}

}  // namespace mesa::testing
