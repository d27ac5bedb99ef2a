/*
 * Switches the problem between a chart derived from product flows and the user's chart kept in the
 * REL file. Both ways end in AdjustRelInfo, which works on the chart just put in place. A restore
 * has to pass the read, the count check and the parse in turn, and a failure at any of them
 * returns before FlowChartActive changes.
 */
#include "dialogue/flow_chart_dialogue.h"

#include <optional>
#include <string>
#include <string_view>

#include "dialogue/disk_files.h"
#include "core/flow_chart.h"
#include "core/problem_file.h"
#include "dialogue/rel_chart.h"
#include "base/number_format.h"
#include "screen/screen.h"
#include "files/text_file.h"

namespace mesa {

namespace {

// The file's first item when it reads as a number.
std::optional<float> FirstNumber(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t end = text.find_first_of(", \t\r\n", start);
  // For "\r\n12,A" start is 2 and end is 4, so "12" is parsed; without a separator the rest of the
  // text is taken.
  return ParseNumber(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

}  // namespace

void UseProdFlowChart(Planner& p, Screen& scr) {
  DeriveProdFlowChart(p.Prob);
  AdjustRelInfo(p, scr);
}

void RestoreRelChart(Planner& p, Screen& scr) {
  std::string text;
  if (const Status st = ReadTextFile(RelFileName, text); !st.Ok) {
    constexpr std::string_view Lead = "CHART NOT RESTORED: ";
    scr.Message(std::string(Lead) + ScreenReason(st, static_cast<std::size_t>(TextCols) - Lead.size()));
    return;
  }
  // Text that does not begin with a number skips this check and is left to ReadRelText.
  if (const std::optional<float> count = FirstNumber(text); count && *count != p.Prob.DeptCount) {
    // Taking the file's count would drop departments whose areas still count in the total.
    scr.Message(std::string(RelFileName) + " HOLDS " + PlainNumber(*count) + " DEPARTMENTS, THE PROBLEM " +
                PlainNumber(p.Prob.DeptCount) + ": THE CHART IS KEPT");
    return;
  }
  if (const Status st = ReadRelText(text, p.Prob); !st.Ok) {
    scr.Message(std::string(RelFileName) + ": " + st.Message);
    return;
  }
  // Once this is 0, WriteRelFile no longer declines to write the chart.
  p.Prob.FlowChartActive = 0;
  AdjustRelInfo(p, scr);
}

}  // namespace mesa
