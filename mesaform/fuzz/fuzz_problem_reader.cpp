// Fuzz target: the problem-file reader. Any bytes are either refused with a message, leaving the
// planner exactly as it was, or read into a problem and saved layouts that keep every invariant,
// that the writer can save, and that read back from what was saved to the same file again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "fuzz/planner_checks.h"
#include "core/planner.h"
#include "core/problem_file.h"

using mesa_fuzz::Check;

namespace {

// A planner that already holds a problem with a saved layout and a changed code score, so that a
// refused file that touched anything would show.
const mesa::Planner& Base() {
  static const std::unique_ptr<mesa::Planner> base = [] {
    auto p = std::make_unique<mesa::Planner>();
    mesa::ResetPlanner(*p);
    const std::string text =
        "2\r\n\"OFFICE\",400\r\n\"STORE\",250\r\n\"E\"\r\n"
        "450,150,150,50,20,6,14,1.35,29.62214,21.94232,1\r\n0\r\n1\r\n"
        "0,0,0\r\n0,0,0\r\n0,0,0\r\n0,0,0\r\n0,1,400\r\n2,0,250\r\n0,0,0\r\n0,0,0\r\n0,0,0\r\n501\r\n602\r\n";
    if (!mesa::ReadProblemText(text, *p).Ok) mesa_fuzz::Fail("the base problem does not read");
    p->Prob.CodeScore[1] = 8;
    p->Prob.ProblemName = "base.msf";
    return p;
  }();
  return *base;
}

std::string Saved(const mesa::Planner& p) {
  std::string out;
  const mesa::Status st = mesa::FormatProblemFile(p, out);
  Check(st.Ok, "the problem read cannot be saved: " + st.Message);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const mesa::Planner& base = Base();
  const std::string before = Saved(base);
  auto p = std::make_unique<mesa::Planner>(base);

  const mesa::Status st = mesa::ReadProblemText(text, *p);
  if (!st.Ok) {
    mesa_fuzz::CheckMessage(st.Message);
    Check(Saved(*p) == before, "a refused file changed the problem in memory");
    Check(p->Prob.CodeScore == base.Prob.CodeScore && p->Prob.ProblemName == base.Prob.ProblemName,
          "a refused file changed the code scores or the name");
    return 0;
  }

  const std::string broken = mesa::checks::CheckPlanner(*p, true);
  Check(broken.empty(), "accepted a file that breaks an invariant: " + broken);
  const int n = static_cast<int>(p->Prob.DeptCount);
  Check(n >= 1, "accepted a file without departments");
  for (int i = 1; i <= n; ++i) {
    Check(p->Prob.DeptArea[i] > 0, "accepted an area that is not positive");
    for (int j = i + 1; j <= n; ++j) Check(p->Prob.RelCode[i][j].size() <= 1, "a code longer than one letter");
  }
  Check(std::isfinite(p->Prob.TotalArea) && p->Prob.TotalArea > 0, "total area not positive and finite");
  Check(p->Prob.CodeScore == base.Prob.CodeScore, "the code scores came from the file");
  Check(p->Current.DeptLoc == base.Current.DeptLoc, "the current layout came from the file");

  // What was read can be saved, and the saved text reads back to the same file: a problem that
  // opens today can be saved and opened again tomorrow.
  const std::string once = Saved(*p);
  auto again = std::make_unique<mesa::Planner>(base);
  const mesa::Status back = mesa::ReadProblemText(once, *again);
  Check(back.Ok, "the saved problem does not read back: " + back.Message + "\n" + once);
  Check(Saved(*again) == once, "the saved problem reads back different");
  return 0;
}
