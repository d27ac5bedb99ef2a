// The one exception of the planner: it ends the session. main prints what() on stderr (when not
// empty) and exits with ExitStatus(). Failures that a dialogue can report are returned instead.
#pragma once

#include <stdexcept>
#include <string>

namespace mesa {

class SessionEnd : public std::runtime_error {
 public:
  SessionEnd(const std::string& message, int exitStatus)
      : std::runtime_error(message), status_(exitStatus) {}
  int ExitStatus() const { return status_; }

 private:
  int status_;
};

}  // namespace mesa
