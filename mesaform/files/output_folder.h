// A folder that a run writes its record files into (the drawings of --svg): made when missing and
// checked writable once at the start, each file then replaced atomically.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/status.h"

namespace mesa {

class OutputFolder {
 public:
  // Creates the folder when it is missing. Throws SessionEnd (status 2) naming `what`, the folder
  // and the reason when it cannot be made, is not a folder or cannot be written:
  //   mesaform: cannot use the drawing folder out/svg: Permission denied
  OutputFolder(std::filesystem::path dir, std::string_view what);

  // Creates or replaces the file `name` in the folder with `text` (ReplaceTextFile); on failure
  // the old file stays whole and the Io status says why.
  Status Replace(const std::string& name, std::string_view text) const;

  const std::filesystem::path& Path() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

}  // namespace mesa
