// mesaform --optimize: reads a problem file, searches for the layouts of its departments that score
// best on the chosen figure of the table of saved layouts, writes the problem with the layouts found
// added after its saved ones, and prints one line per layout found.
#pragma once

#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>

#include "core/layout_search.h"

namespace mesa {

// The options as typed after --optimize; RunOptimize checks them.
struct OptimizeOptions {
  std::string ProblemFile;
  std::string OutFile;
  std::string Objective = "adjacency";
  std::optional<std::string> Seconds;
  std::optional<std::string> Evaluations;
  std::optional<std::string> Seed;
  std::optional<std::string> Start;
  std::optional<std::string> Keep;
};

// The search's clock: wall time since construction.
class SteadySearchClock : public SearchClock {
 public:
  double ElapsedSeconds() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// The whole job. Returns the exit status: 0 after the file is written and the lines printed on
// `out`; 2 after a refused option (named in a message on `err`): an unknown objective, a number
// that is not one, --keep without --start, --start beyond the saved layouts, a --keep department
// not in the problem or without a place, movement for a problem without products; 1 when the
// problem file cannot be read (the reader's message naming the item and line), when it has no room
// for another saved layout, or when the output cannot be written. Nothing is written unless
// everything before the write succeeded, and the output is replaced atomically (it may be the
// problem file itself).
int RunOptimize(const OptimizeOptions& options, std::ostream& out, std::ostream& err);

}  // namespace mesa
