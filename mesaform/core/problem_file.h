// Text form of the problem file and of the REL file: the writer that turns the planner's data into
// the file's text and the reader that turns a file's text back into data. Both work on strings; the
// screen's file service moves the text to and from disk. A reader never changes its target unless
// the whole text was read and every value passed its checks.
#pragma once

#include <string>
#include <string_view>

#include "base/status.h"
#include "core/file_items.h"
#include "core/planner.h"

namespace mesa {

// The problem file of `p`: departments, the upper half of the chart, the building, the products
// and the saved layouts, one record a line, each line ended by CR LF. Fails (out untouched) when a
// text holds a double quote, which the format cannot carry, or a number is not finite.
Status FormatProblemFile(const Planner& p, std::string& out);

// Reads a problem file's text into `p`. The problem tables (departments, chart, products) and the
// saved layouts are replaced whole; the code scores, the current and fixed layouts, the modes,
// `FlowChartActive` and `ProblemName` are left as they are. Codes are cut to their first
// character; `TotalArea` is the sum of the areas in file order; `ProdInfoSupplied` is 1 exactly when
// the file holds products. Every value is checked against the data model's limits and the saved
// layouts must be sound layouts of the problem read. On failure `p` is untouched.
// REQUIRES: used at start-up, before any layout refers to the problem in memory.
Status ReadProblemText(std::string_view text, Planner& p);

// Whether the problem or its saved layouts changed since the problem was last read or saved: the
// problem file a save would write now differs from the one of that moment (the building's length
// and width taken as they follow from the area and ratio). A problem never read nor saved has
// changed once it has a department. The code scores, the current and hand-placed layouts are no
// part of a problem file and no change. The recovery file is written exactly when this holds.
bool HasUnsavedChanges(const Planner& p);

// Records the problem in memory as the one on disk: after a read and after a save.
void MarkProblemSaved(Planner& p);

// The REL file of `prob`: the department count and the upper half of the chart, as held.
Status FormatRelFile(const Problem& prob, std::string& out);

// Reads a REL file's text into the upper half of `prob`'s chart, each code kept as read. A file
// written for another number of departments is refused and the chart in memory kept: taking its
// count would drop departments whose areas still count in the total. On failure `prob` is
// untouched. FlowChartActive is never changed here: the caller clears it only after success.
Status ReadRelText(std::string_view text, Problem& prob);

}  // namespace mesa
