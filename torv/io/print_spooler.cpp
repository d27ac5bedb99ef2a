/*
 * Runs the print command as a child process fed through a pipe. StartPrintSpooler gives the child
 * the read end and returns the write end as a stream; the caller writes, closes the stream and
 * then calls WaitForPrintSpooler, which collects the exit status by the process id kept in
 * PrintSpooler.
 */
#include "io/print_spooler.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "io/run_error.h"

extern char** environ;

namespace torv {

std::FILE* StartPrintSpooler(PrintSpooler& spooler) {
  std::vector<std::string> words;
  const char* setting = std::getenv("TORV_PRINT_COMMAND");
  if (setting != nullptr) {
    std::string word;
    // Runs of blanks yield no empty words, and quotes are ordinary characters. The terminating
    // null also closes the last word.
    for (const char* p = setting;; ++p) {
      if (*p == '\0' || *p == ' ' || *p == '\t' || *p == '\n') {
        if (!word.empty()) words.push_back(word);
        word.clear();
        if (*p == '\0') break;
      } else {
        word += *p;
      }
    }
  }
  if (words.empty()) words.push_back("lp");
  std::vector<char*> argv;
  // These pointers refer into words, which must stay unchanged until the spawn.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  int fds[2];
  if (pipe(fds) != 0) throw RunError(std::string("cannot create a pipe to the print spooler: ") + std::strerror(errno));
  // If the child inherited the write end, it would never see the end of its input.
  fcntl(fds[1], F_SETFD, FD_CLOEXEC);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  if (rc != 0) {
    close(fds[1]);
    throw RunError("cannot start the print spooler '" + words[0] + "': " + std::strerror(rc));
  }
  // A spooler that goes away must give a write error, not end the run silently.
  std::signal(SIGPIPE, SIG_IGN);
  spooler.Pid = pid;
  spooler.Command = words[0];
  std::FILE* out = fdopen(fds[1], "w");
  if (out == nullptr) {
    const int error = errno;
    // Closing first lets the child see end of input, so the wait can finish.
    close(fds[1]);
    WaitForPrintSpooler(spooler);
    throw RunError(std::string("cannot write to the print spooler: ") + std::strerror(error));
  }
  return out;
}

bool WaitForPrintSpooler(PrintSpooler& spooler) {
  if (spooler.Pid <= 0) return false;
  int status = 0;
  const pid_t pid = spooler.Pid;
  // Cleared before the wait, so a second call returns false.
  spooler.Pid = -1;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace torv
