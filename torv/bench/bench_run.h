// Whole runs of the torv program for the benchmarks: the deck written to a temporary folder, the
// program started on it (standard output discarded) once per iteration.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace torv_bench {

// Times `torv OPTIONS... DECK REPORT`; an iteration that does not exit 0 ends the benchmark
// with an error.
inline void TimeWholeRuns(benchmark::State& state, const std::string& deckText, std::vector<std::string> options) {
  namespace fs = std::filesystem;
  const std::string binary = TORV_BINARY;
  if (!fs::exists(binary)) {
    state.SkipWithError("the torv program is not built");
    return;
  }
  std::string folderTemplate = (fs::temp_directory_path() / "torv_bench_XXXXXX").string();
  if (mkdtemp(folderTemplate.data()) == nullptr) {
    state.SkipWithError("cannot make a temporary folder");
    return;
  }
  const fs::path folder = folderTemplate;
  std::string deckPath = (folder / "bench.deck").string();
  std::string reportPath = (folder / "bench.rpt").string();
  std::ofstream(deckPath) << deckText;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string program = binary;
  std::vector<char*> argv = {program.data()};
  for (std::string& o : options) argv.push_back(o.data());
  argv.push_back(deckPath.data());
  argv.push_back(reportPath.data());
  argv.push_back(nullptr);
  for (auto _ : state) {
    pid_t pid = 0;
    int status = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0 || waitpid(pid, &status, 0) != pid ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("torv did not complete the deck");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

}  // namespace torv_bench
