// The planner's files in the dialogues: saving the whole problem under a name the user types
// (selection 10), reading a problem file back for the disk start-up, and the REL file that keeps
// the user's own relationship chart while a chart derived from product flows is in use. Every
// file is replaced atomically; a file that cannot be read or written is reported on the screen
// and the data in memory stay as they were.
#pragma once

#include "core/planner.h"

namespace mesa {

class FileOps;
class Screen;

// Always in the current folder.
inline constexpr const char* RelFileName = "REL.MSF";

// Selection 10: "ASSIGNED PROBLEM NAME: " at row 5, column 5; the answer, used as a path as it
// was typed, becomes ProblemName and the problem with its saved layouts is written there. A
// failure is reported on row 25 (the file and the system's reason) and the main menu follows
// with nothing in memory changed.
void SaveProblemData(Planner& p, Screen& scr);
// The same through `ops`, the system calls behind the atomic writer (a test double fails them).
void SaveProblemData(Planner& p, Screen& scr, FileOps& ops);

// "PROBLEM NAME: " at row 5, column 5 until a problem file reads whole, which then replaces the
// problem and the saved layouts. A file that cannot be opened or read is reported on the screen
// (the file, the item, the reason) and the name is asked again. Returns false, nothing read,
// when the user gives an empty name.
bool ReadProblemFile(Planner& p, Screen& scr);

// Writes DeptCount and the upper half of the chart to REL.MSF, unless FlowChartActive is 1 (the
// file keeps the user's chart). A failure is reported on row 25 and the dialogue goes on with the
// chart in memory. Returns true when the file was written.
bool WriteRelFile(const Planner& p, Screen& scr);
bool WriteRelFile(const Planner& p, Screen& scr, FileOps& ops);

}  // namespace mesa
