// The table of saved layouts without the dialogue (mesaform --table PROBLEM): a problem file read
// as the disk start-up reads it, every saved layout scored by the planner's own table pass, and
// the table with its ranks written as CSV for a spreadsheet or a report.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "core/planner.h"

namespace mesa {

class LayoutSvgWriter;

// One CSV field: as it stands, or in double quotes with its quotes doubled when it holds a
// comma, a double quote, a line end or a blank at either end.
std::string CsvField(std::string_view text);

// Puts a planner just read from a problem file where the disk start-up leaves it at the main
// menu when the user changes nothing: department-score tables from the chart and the code scores
// in memory (the defaults: the file holds none) and the building's length and width.
void PrepareReadProblem(Planner& p);

// Selection 11 up to its table, without a screen: the planner as the main menu leaves it, then
// ScoreSavedLayouts, so that each entry receives the four scores the table screen prints. With
// `svg`, every layout the pass shows is also written as a drawing, errors going to `err`.
void RunTablePass(Planner& p, LayoutSvgWriter* svg = nullptr, std::ostream* err = nullptr);

// The table as CSV, one line per saved entry after a header line, lines ended by "\n":
//   layout,adjacency score,R. score,rel-dist score,product movement,
//   adjacency rank,R. score rank,rel-dist rank,product movement rank
// Scores are the stored single-precision values in their shortest exact form (the screen rounds
// them to its columns); ranks are 1 + the number of entries strictly better, so equal values share
// a rank. Without product information the product movement is 0 and its rank is empty.
// REQUIRES: RunTablePass on `p`.
std::string FormatSavedLayoutCsv(const Planner& p);

// The whole of --table: reads `path`, scores its saved layouts (with `svg`, drawing each one)
// and writes the CSV on `out`.
// Returns the exit status: 0, or 1 after a message on `err` naming the file and the reason
// (cannot be opened, not a problem file, the item that failed) or the failed output.
int PrintSavedLayoutCsv(const std::string& path, std::ostream& out, std::ostream& err,
                        LayoutSvgWriter* svg = nullptr);

}  // namespace mesa
