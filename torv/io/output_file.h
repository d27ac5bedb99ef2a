// The writers of output files: a file is written under a temporary name in its own folder and
// renamed over the old one once complete, so that a reader never sees half of it and a failed
// write leaves the old file whole. WriteOutputFile writes the outputs beyond the report (--json,
// --plot), never over a file of the run; the report writer uses the replacement steps below.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace torv {

// A file being written under a temporary name beside the one it replaces.
struct PendingFile {
  std::string Real;  // the file renamed over: the path, or the file a symbolic link names
  std::string Temp;  // empty when none is pending
  int Fd = -1;
};

// Creates the temporary file for path, with the mode of the file it replaces, or the mode a plain
// new file gets. existing: whether path names an existing regular file. Returns 0 or the errno.
int CreatePendingFile(const std::string& path, bool existing, PendingFile& pending);

// Renames the written temporary file (its descriptor closed) over the real one. Returns 0 or the
// errno; on failure the temporary file is removed.
int RenamePendingFile(PendingFile& pending);

// Closes the descriptor if still open and removes the temporary file: the old file stays whole.
void DiscardPendingFile(PendingFile& pending);

// Writes all of text to fd in as few calls as the system allows. Returns 0 or the errno.
int WriteWhole(int fd, std::string_view text);

// Writes text to path so that a reader never sees half a file: a regular file (or a new one) is
// written beside it under a temporary name and renamed over it (over the file a symbolic link
// names, not the link); a device or pipe is written in place, and the program's own standard
// output or error (/dev/stdout) through that channel. Refuses a directory and any file in refuse (the run's deck and report,
// earlier outputs), so that an output never replaces them. Throws RunError naming the file, what
// it is for and the system's reason.
void WriteOutputFile(const std::string& path, const std::string& what, const std::string& text,
                     const std::vector<std::string>& refuse);

}  // namespace torv
