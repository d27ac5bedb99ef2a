/*
 * Decides at start whether this process carries on or gives way to another program: without the
 * flag, the running executable's own path yields its folder, and LOGO there takes over the
 * process.
 */
#include "screen/handover.h"

#include <cstdlib>
#include <cstring>
#include <system_error>
#include <unistd.h>

extern char** environ;

namespace mesa {

bool StartFlagGiven() {
  const char* flag = std::getenv("MESAFORM_START_FLAG");
  return flag != nullptr && std::strcmp(flag, "1") == 0;
}

bool ExecLogoIn(const std::filesystem::path& folder) {
  const std::string logo = (folder / "LOGO").string();
  std::error_code ec;
  // The error_code overload makes a missing file count as not startable instead of throwing.
  if (!std::filesystem::is_regular_file(logo, ec) || ::access(logo.c_str(), X_OK) != 0)
    return false;
  char name[] = "LOGO";
  char* argv[] = {name, nullptr};
  ::execve(logo.c_str(), argv, environ);
  return false;  // execve returned: LOGO could not be started
}

void HandOverUnlessStarted() {
  if (StartFlagGiven()) return;
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return;
  ExecLogoIn(self.parent_path());
}

}  // namespace mesa
