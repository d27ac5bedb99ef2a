/*
 * Tells device names from file names and hands out file names one at a time from a text buffer.
 * The buffer is filled first from the command line, then from replies on standard input. Its
 * position is kept between calls, so one line can serve several channels.
 */
#include "io/names.h"

#include <cstdio>

#include "io/deck_text.h"
#include "io/run_error.h"

namespace torv {

DeviceName ClassifyName(std::string_view name) {
  std::string upper;
  // Folds ASCII letters only, whatever the locale; the whole name must match, so "CON.TXT" gives
  // None.
  for (char c : name) upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  if (upper == "CON" || upper == "USER") return DeviceName::Console;
  if (upper == "PRN" || upper == "LPT1") return DeviceName::Printer;
  return DeviceName::None;
}

// ---- Name buffer ----------------------------------------------------------------------------

namespace {

// One line of standard input without its line end; nothing at end of input.
std::optional<std::string> ReadConsoleLine(int channel) {
  std::string line;
  int c;
  bool any = false;
  while ((c = std::fgetc(stdin)) != EOF) {
    any = true;
    if (c == '\n') break;
    // Tested after the line feed, so exactly MaxLineLength characters still pass; a carriage
    // return counts as one.
    if (line.size() == MaxLineLength)
      throw RunError("the reply to the prompt for unit " + std::to_string(channel) + " is longer than " +
                     std::to_string(MaxLineLength) + " characters");
    line += static_cast<char>(c);
  }
  // An empty line is still a reply; only end of input before any character gives nothing.
  if (!any) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

std::optional<std::string> NameBuffer::TakeName() {
  while (pos_ < buffer_.size() && buffer_[pos_] == ' ') ++pos_;
  // A comma here means an omitted name: with "A,,B" the second call stops at the second comma, and
  // Next then discards B with the buffer.
  if (pos_ >= buffer_.size() || buffer_[pos_] == ',') return std::nullopt;
  const size_t start = pos_;
  while (pos_ < buffer_.size() && buffer_[pos_] != ' ' && buffer_[pos_] != ',') ++pos_;
  std::string name = buffer_.substr(start, pos_ - start);
  // The separator after a name: blanks, then at most one comma.
  while (pos_ < buffer_.size() && buffer_[pos_] == ' ') ++pos_;
  if (pos_ < buffer_.size() && buffer_[pos_] == ',') ++pos_;
  return name;
}

std::string NameBuffer::Next(int channel) {
  for (;;) {
    if (!filled_) {
      if (!commandLineUsed_) {
        commandLineUsed_ = true;
        // An overlong tail becomes an empty buffer, so the loop goes on to the prompt.
        buffer_ = commandTail_.size() <= MaxCommandTail ? commandTail_ : std::string();
      } else {
        std::printf("UNIT %d? ", channel);
        std::fflush(stdout);
        std::optional<std::string> reply = ReadConsoleLine(channel);
        if (!reply)
          throw RunError("standard input ended while the file name for unit " + std::to_string(channel) +
                         " was asked for");
        buffer_ = *reply;
      }
      pos_ = 0;
      filled_ = true;
    }
    if (std::optional<std::string> name = TakeName()) return *name;
    std::puts("File name missing or blank - Please enter name");
    std::fflush(stdout);
    filled_ = false;
    buffer_.clear();
  }
}

}  // namespace torv
