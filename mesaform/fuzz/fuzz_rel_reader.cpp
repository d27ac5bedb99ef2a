// Fuzz target: the REL-file reader. Any bytes are either refused with a message and the chart in
// memory kept, or read into the upper half of the chart for the problem's own departments only,
// with every code kept as read, so that writing the chart again and reading it back gives it whole.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "core/planner.h"
#include "core/problem_file.h"
#include "base/number_format.h"

using mesa_fuzz::Check;

namespace {

// A problem of `count` departments whose every chart cell, on both sides of the diagonal and
// beyond the departments, holds a marker, so that a cell written where it must not be shows.
std::unique_ptr<mesa::Problem> Marked(int count) {
  auto prob = std::make_unique<mesa::Problem>();
  prob->DeptCount = static_cast<float>(count);
  for (int i = 1; i <= mesa::MaxDepts; ++i) {
    prob->DeptArea[i] = 10;
    for (int j = 1; j <= mesa::MaxDepts; ++j) prob->RelCode[i][j] = "m" + std::to_string(i * 100 + j);
  }
  return prob;
}

void ReadInto(std::string_view text, int count) {
  const auto before = Marked(count);
  auto prob = Marked(count);
  const mesa::Status st = mesa::ReadRelText(text, *prob);
  Check(prob->DeptCount == before->DeptCount, "the department count changed");
  if (!st.Ok) {
    mesa_fuzz::CheckMessage(st.Message);
    Check(prob->RelCode == before->RelCode, "a refused REL file changed the chart");
    return;
  }
  for (int i = 1; i <= mesa::MaxDepts; ++i)
    for (int j = 1; j <= mesa::MaxDepts; ++j)
      if (!(i < j && j <= count))
        Check(prob->RelCode[i][j] == before->RelCode[i][j],
              "cell " + std::to_string(i) + "," + std::to_string(j) + " outside the upper half changed");

  std::string out;
  const mesa::Status w = mesa::FormatRelFile(*prob, out);
  Check(w.Ok, "the chart read cannot be written: " + w.Message);
  auto back = Marked(count);
  const mesa::Status r = mesa::ReadRelText(out, *back);
  Check(r.Ok, "the written chart does not read back: " + r.Message);
  Check(back->RelCode == prob->RelCode, "the written chart reads back different");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The count the file starts with, when it is one the planner can hold, so that the rest of the
  // file is read; and a fixed count, which most files then disagree with.
  const std::size_t end = text.find_first_of(",\r\n");
  const std::optional<float> first = mesa::ParseNumber(text.substr(0, end == std::string_view::npos ? text.size() : end));
  if (first && *first >= 1 && *first <= mesa::MaxDepts && std::floor(*first) == *first)
    ReadInto(text, static_cast<int>(*first));
  ReadInto(text, 4);
  return 0;
}
