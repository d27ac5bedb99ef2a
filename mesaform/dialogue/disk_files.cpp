/*
 * Moves the problem and its chart between memory and text files. Both writers build the complete
 * text first and go to the disk after that succeeded, so a formatting failure leaves the existing
 * file alone. The reader keeps asking until a file parses or the name is empty. A successful save
 * or read ends in MarkProblemSaved.
 */
#include "dialogue/disk_files.h"

#include <string>

#include "core/problem_file.h"
#include "base/number_format.h"
#include "screen/screen.h"
#include "files/text_file.h"

namespace mesa {

namespace {

// Where the disk start-up shows why the file last named could not be used; the text wraps on to
// the rows below.
constexpr int ReadFailureRow = 8;

constexpr std::string_view NotSaved = "NOT SAVED: ";

void ShowReadFailure(Screen& scr, const std::string& reason) {
  scr.PrintAt(ReadFailureRow, 5, "THE PROBLEM FILE WAS NOT READ:");
  scr.PrintAt(ReadFailureRow + 1, 5, ScreenSafeText(reason));
  scr.PrintAt(ReadFailureRow + 5, 5, "TYPE A NAME AGAIN, OR ONLY RETURN FOR DISK OR KEYBOARD");
}

}  // namespace

void SaveProblemData(Planner& p, Screen& scr) { SaveProblemData(p, scr, SystemFileOps()); }

void SaveProblemData(Planner& p, Screen& scr, FileOps& ops) {
  scr.Cls();
  scr.Locate(5, 5);
  p.Prob.ProblemName = scr.AskText("ASSIGNED PROBLEM NAME: ", false, false);
  const std::string& name = p.Prob.ProblemName;
  if (name.empty()) {
    scr.Message(std::string(NotSaved) + "NO FILE NAME WAS GIVEN");
    return;
  }
  std::string text;
  if (const Status st = FormatProblemFile(p, text); !st.Ok) {
    scr.Message(std::string(NotSaved) + st.Message);
    return;
  }
  if (const Status st = ReplaceTextFile(name, text, ops); !st.Ok) {
    // The reason gets the columns the lead leaves free: 80 less the 11 of NotSaved is 69.
    scr.Message(std::string(NotSaved) + ScreenReason(st, static_cast<std::size_t>(TextCols) - NotSaved.size()));
    return;
  }
  // Reached after the file was replaced; the failure paths return earlier and leave the problem
  // unmarked.
  MarkProblemSaved(p);
}

bool ReadProblemFile(Planner& p, Screen& scr) {
  scr.Cls();
  for (;;) {
    scr.Locate(5, 5);
    const std::string name = scr.AskText("PROBLEM NAME: ", false, false);
    if (name.empty()) return false;
    p.Prob.ProblemName = name;
    std::string reason;
    std::string text;
    if (const Status read = ReadTextFile(name, text); !read.Ok) {
      reason = ScreenReason(read);
    } else if (const Status st = ReadProblemText(text, p); !st.Ok) {
      reason = name + ": " + st.Message;
    } else {
      MarkProblemSaved(p);
      return true;
    }
    // Removes the refused name, so that the question at row 5 starts on blank columns again with
    // the reason below it.
    scr.Cls();
    ShowReadFailure(scr, reason);
  }
}

bool WriteRelFile(const Planner& p, Screen& scr) { return WriteRelFile(p, scr, SystemFileOps()); }

bool WriteRelFile(const Planner& p, Screen& scr, FileOps& ops) {
  // The chart in memory is then the derived one, and writing it would overwrite the copy
  // RestoreRelChart reads. False therefore means "not written", not necessarily an error.
  if (p.Prob.FlowChartActive == 1) return false;
  std::string text;
  if (const Status st = FormatRelFile(p.Prob, text); !st.Ok) {
    scr.Message(std::string(RelFileName) + " NOT WRITTEN: " + st.Message);
    return false;
  }
  if (const Status st = ReplaceTextFile(RelFileName, text, ops); !st.Ok) {
    const std::string lead = std::string(RelFileName) + " NOT WRITTEN: ";
    scr.Message(lead + ScreenReason(st, static_cast<std::size_t>(TextCols) - lead.size()));
    return false;
  }
  return true;
}

}  // namespace mesa
