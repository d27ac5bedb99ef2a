#include "core/file_items.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace mesa {

std::optional<float> ParseFileNumber(std::string_view tok) {
  if (const std::optional<float> v = ParseNumber(tok)) return v;
  std::string_view body = tok;
  if (!body.empty() && body.front() == '+') body.remove_prefix(1);
  const char* const end = body.data() + body.size();
  double d = 0;
  const auto [ptr, ec] = std::from_chars(body.data(), end, d);
  if (ec != std::errc() || ptr != end || !(std::fabs(d) < 1)) return std::nullopt;
  return static_cast<float>(d);
}

bool AppendFileNumber(std::string& out, float value) {
  if (!std::isfinite(value)) return false;
  out += PlainNumber(value);
  return true;
}

}  // namespace mesa
