// The print spooler channel of PRN and LPT1: the command in TORV_PRINT_COMMAND split into words
// (or "lp"), started without a shell, with the report on its standard input. No word of the
// setting is ever read by a shell, so it names a program and its arguments and nothing more.
#pragma once

#include <cstdio>
#include <string>
#include <sys/types.h>

namespace torv {

struct PrintSpooler {
  pid_t Pid = -1;       // -1 when none is running
  std::string Command;  // its first word, for messages
};

// Starts the spooler and returns the stream that feeds its standard input.
// Throws RunError when it cannot be started.
std::FILE* StartPrintSpooler(PrintSpooler& spooler);

// Waits for a started spooler to end; true when it exited with status 0. Its stream must be
// closed first, or it never sees the end of the report.
bool WaitForPrintSpooler(PrintSpooler& spooler);

}  // namespace torv
