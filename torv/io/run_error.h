// The one failure that ends a run of the analyser: a deck that cannot be read or is refused, a
// file that cannot be opened or written, the print spooler failing. The message names what and
// where; main turns it into the diagnostic and the exit status.
#pragma once

#include <stdexcept>

namespace torv {

class RunError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace torv
