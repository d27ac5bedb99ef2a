/*
 * Prepares the folder once in the constructor, so that an unusable one throws SessionEnd before
 * Replace can be called, and then passes each write to ReplaceTextFile under the folder's path.
 */
#include "files/output_folder.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "base/session_end.h"
#include "files/text_file.h"

namespace mesa {

OutputFolder::OutputFolder(std::filesystem::path dir, std::string_view what) : dir_(std::move(dir)) {
  const auto refuse = [&](const std::string& reason) {
    throw SessionEnd("mesaform: cannot use the " + std::string(what) + " " + dir_.string() + ": " + reason, 2);
  };
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  if (ec) refuse(ec.message());
  // With ec passed, a failed query returns false instead of throwing, so it is refused too.
  if (!std::filesystem::is_directory(dir_, ec)) refuse("not a folder");
  if (::access(dir_.c_str(), W_OK | X_OK) != 0) refuse(std::strerror(errno));
}

Status OutputFolder::Replace(const std::string& name, std::string_view text) const {
  return ReplaceTextFile((dir_ / name).string(), text);
}

}  // namespace mesa
