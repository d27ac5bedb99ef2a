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
  Io,          // a file that could not be opened, read or written; the system's reason is kept
};

struct Status {
  bool Ok = true;
  StatusKind Kind = StatusKind::Ok;
  std::string Message;
  // For Io: what was tried ("open", "read", "write", "create", "replace"), the path as given and
  // the reason, kept apart so that a screen row can shorten the path and keep the reason whole.
  std::string Action;
  std::string Path;
  std::string Reason;

  static Status Success() { return {}; }
  static Status Corrupt(std::string message) { return Failure(StatusKind::Corrupt, std::move(message)); }
  static Status Unwritable(std::string message) { return Failure(StatusKind::Unwritable, std::move(message)); }
  // "cannot ACTION PATH: REASON".
  static Status Io(std::string action, std::string path, std::string reason) {
    Status st = Failure(StatusKind::Io, "cannot " + action + " " + path + ": " + reason);
    st.Action = std::move(action);
    st.Path = std::move(path);
    st.Reason = std::move(reason);
    return st;
  }

 private:
  static Status Failure(StatusKind kind, std::string message) {
    Status st;
    st.Ok = false;
    st.Kind = kind;
    st.Message = std::move(message);
    return st;
  }
};

}  // namespace mesa
