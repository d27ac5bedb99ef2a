// What every fuzz target of the planner needs: a failed check that aborts (which libFuzzer and the
// corpus replay both report as a crash, with the reason on stderr), and the form a refusal's
// message must have to be shown on the screen.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace mesa_fuzz {

[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
  std::abort();
}

inline void Check(bool ok, const std::string& what) {
  if (!ok) Fail(what);
}

// The reason is shown on the screen after the file name: never empty, and never a line end,
// which would break the rows it wraps on.
inline void CheckMessage(std::string_view message) {
  Check(!message.empty(), "refused without a message");
  Check(message.find_first_of("\r\n") == std::string_view::npos,
        "message holds a line end: " + std::string(message));
}

}  // namespace mesa_fuzz
