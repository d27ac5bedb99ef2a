// UTF-8 as the planner's texts meet it: names typed on any code page end up in SVG drawings and
// in the browser's messages, which must hold valid UTF-8 only.
#pragma once

#include <cstddef>
#include <string_view>

namespace mesa {

// Length of the UTF-8 sequence starting at s[i], or 0 when the bytes there are not one
// (overlong forms, surrogates and code points past U+10FFFF included).
std::size_t Utf8Length(std::string_view s, std::size_t i);

}  // namespace mesa
