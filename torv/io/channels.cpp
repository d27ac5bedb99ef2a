#include "io/channels.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io/deck_text.h"
#include "io/names.h"
#include "io/report_writer.h"
#include "io/run_error.h"

namespace torv {

namespace {

[[noreturn]] void CannotRead(const std::string& label, int error, const std::string& what = "input deck") {
  throw RunError(label + ": cannot read the " + what + ": " + std::strerror(error));
}

// True when standard input holds more (after a read that stopped at its limit).
bool ConsoleHasMore() {
  const int c = std::fgetc(stdin);
  if (c == EOF) return false;
  std::ungetc(c, stdin);
  return true;
}

// Standard input up to a line end (kept), at most limit bytes. Through stdio, as the name
// buffer's prompts read the same console.
std::string ReadConsoleLineRaw(size_t limit, bool& cut) {
  std::string text;
  int c = 0;
  while (text.size() < limit && (c = std::fgetc(stdin)) != EOF) {
    text += static_cast<char>(c);
    if (c == '\n') break;
  }
  if (std::ferror(stdin)) CannotRead("standard input", errno);
  cut = text.size() == limit && c != '\n' && ConsoleHasMore();
  return text;
}

}  // namespace

DeckInput OpenDeck(const std::string& name) {
  DeckInput deck;
  switch (ClassifyName(name)) {
    case DeviceName::Console:
      deck.Label = "standard input";
      deck.Console = true;
      // Room for the longest record and its CR LF, and one byte more, so that the reader sees a
      // line too long as such.
      deck.Text = ReadConsoleLineRaw(MaxLineLength + 2, deck.Cut);
      return deck;
    case DeviceName::Printer:
      throw RunError("'" + name + "' is the printer and cannot be read as the input deck");
    case DeviceName::None:
      break;
  }
  return ReadInputFile(name, "input deck");
}

DeckInput ReadInputFile(const std::string& name, const std::string& what) {
  DeckInput deck;
  deck.Label = name;
  deck.What = what;
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw RunError("cannot open " + what + " '" + name + "': " + std::strerror(errno));
  struct stat st {};
  if (fstat(fd, &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      close(fd);
      throw RunError("cannot open " + what + " '" + name + "': " + std::strerror(EISDIR));
    }
    deck.Regular = S_ISREG(st.st_mode);
    deck.Device = static_cast<uint64_t>(st.st_dev);
    deck.Inode = static_cast<uint64_t>(st.st_ino);
  }
  // A regular file is read in one piece of its size; a device or a pipe in blocks up to the limit.
  const size_t expected = deck.Regular && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  deck.Text.resize(std::min(MaxDeckBytes + 1, std::max(expected + 1, size_t{65536})));
  size_t used = 0;
  for (;;) {
    if (used == deck.Text.size()) {
      if (used > MaxDeckBytes) break;
      deck.Text.resize(std::min(MaxDeckBytes + 1, used * 2));
    }
    const ssize_t k = read(fd, deck.Text.data() + used, deck.Text.size() - used);
    if (k < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      close(fd);
      CannotRead(name, error, what);
    }
    if (k == 0) break;
    used += static_cast<size_t>(k);
  }
  close(fd);
  deck.Cut = used > MaxDeckBytes;
  deck.Text.resize(std::min(used, MaxDeckBytes));
  return deck;
}

std::string ReadRestOfConsoleDeck(bool& cut) {
  std::string rest;
  char block[65536];
  while (rest.size() < MaxDeckBytes) {
    const size_t k = std::fread(block, 1, std::min(sizeof block, MaxDeckBytes - rest.size()), stdin);
    rest.append(block, k);
    if (k == 0) break;
  }
  if (std::ferror(stdin)) CannotRead("standard input", errno);
  cut = rest.size() == MaxDeckBytes && ConsoleHasMore();
  return rest;
}

void OpenReport(const std::string& name, const DeckInput& deck, ReportWriter& report) {
  switch (ClassifyName(name)) {
    case DeviceName::Console:
      report.OpenConsole();
      return;
    case DeviceName::Printer:
      report.OpenPrinter();
      return;
    case DeviceName::None:
      break;
  }
  // Opening the report truncates it: never when it is the deck itself, under whatever name.
  struct stat reportStat {};
  if (deck.Regular && stat(name.c_str(), &reportStat) == 0 && static_cast<uint64_t>(reportStat.st_dev) == deck.Device &&
      static_cast<uint64_t>(reportStat.st_ino) == deck.Inode)
    throw RunError("report file '" + name + "' is the " + deck.What + "; name another file for the report");
  report.OpenFile(name);
}

}  // namespace torv
