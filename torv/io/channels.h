// The two channels of a run connected to their names: the deck (unit 5) read from a file or the
// console, the report (unit 6) written to a file, the console or the print spooler.
#pragma once

#include <cstdint>
#include <string>

namespace torv {

class ReportWriter;

// A deck file is read at once; the console deck in two parts, its first line (the title record)
// before the report's name is taken, since that name may be asked on the same console, and the
// rest once the report is open.
struct DeckInput {
  std::string Label;  // the file name, or "standard input"
  std::string What = "input deck";  // what the file is, in diagnostics
  std::string Text;   // a file: all of it; the console: its first line
  bool Cut = false;   // Text is only the first part of the deck (MaxDeckBytes, or the console's first line)
  bool Console = false;
  // The file read, so that the report is never opened over it.
  bool Regular = false;
  uint64_t Device = 0;
  uint64_t Inode = 0;
};

// Throws RunError naming the file and the system's reason; the printer cannot be a deck.
DeckInput OpenDeck(const std::string& name);

// The rest of the console deck, after the first line; cut says that more followed MaxDeckBytes.
std::string ReadRestOfConsoleDeck(bool& cut);

// A file read whole (at most MaxDeckBytes; Cut when there is more), what naming it in diagnostics
// ("model document"); device names are file names here.
DeckInput ReadInputFile(const std::string& name, const std::string& what);

// Connects the report to the file or device named; never to the deck's own file, under any name.
void OpenReport(const std::string& name, const DeckInput& deck, ReportWriter& report);

}  // namespace torv
