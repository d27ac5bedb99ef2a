// The names of the two channels: device names that stand for the console or the printer, and the
// name buffer that takes the file names from the command line or asks for them on the console.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace torv {

// Device names accepted in place of file names (any letter case).
enum class DeviceName { None, Console, Printer };
DeviceName ClassifyName(std::string_view name);

// The file names of the two channels, taken from the command line or asked on the console.
// Names are separated by blanks or commas; a comma ends a name.
class NameBuffer {
 public:
  // commandTail: the words after the program name, options removed, joined by single blanks.
  explicit NameBuffer(std::string commandTail) : commandTail_(std::move(commandTail)) {}
  // The next name for channel 5 (deck) or 6 (report); asks with "UNIT c? " when the buffer is
  // empty. Throws RunError when standard input ends at the prompt.
  std::string Next(int channel);

 private:
  std::optional<std::string> TakeName();

  std::string commandTail_;
  bool commandLineUsed_ = false;
  bool filled_ = false;
  std::string buffer_;
  size_t pos_ = 0;
};

// The command line longer than this is never used as the name buffer.
inline constexpr size_t MaxCommandTail = 80;

}  // namespace torv
