// The one writer of the output files beyond the report (--json, --plot): atomic where the file
// allows it, and never over a file of the run.
#pragma once

#include <string>
#include <vector>

namespace torv {

// Writes text to path so that a reader never sees half a file: a regular file (or a new one) is
// written beside it under a temporary name and renamed over it (over the file a symbolic link
// names, not the link); a device or pipe is written in place, and the program's own standard
// output or error (/dev/stdout) through that channel. Refuses a directory and any file in refuse (the run's deck and report,
// earlier outputs), so that an output never replaces them. Throws RunError naming the file, what
// it is for and the system's reason.
void WriteOutputFile(const std::string& path, const std::string& what, const std::string& text,
                     const std::vector<std::string>& refuse);

}  // namespace torv
