// The outcome of a step that can fail for a reason the user must be told: Ok, or a named kind of
// failure with a message that names what and where (the file, the item and its line, the reason),
// e.g.  area of department 3 (line 4): "0" is not a positive number
// It is returned up to the dialogue or the batch job that reports it; exceptions only end a session.
#pragma once

#include <string>
#include <utility>

namespace mesa {

enum class StatusKind {
  Ok,
  Corrupt,     // a text read is not what its format says: a bad item, a value beyond a limit
  Unwritable,  // data that the format cannot hold: a double quote in a name, a number not finite
};

struct Status {
  bool Ok = true;
  StatusKind Kind = StatusKind::Ok;
  std::string Message;

  static Status Success() { return {}; }
  static Status Corrupt(std::string message) { return {false, StatusKind::Corrupt, std::move(message)}; }
  static Status Unwritable(std::string message) { return {false, StatusKind::Unwritable, std::move(message)}; }
};

}  // namespace mesa
