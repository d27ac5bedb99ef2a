# Writes OUT, a C++ file that defines WebPageHtml() and WebPageScript() from the bytes of HTML
# and SCRIPT, so that the program serves its page without reading any file.
# Usage: cmake -DHTML=... -DSCRIPT=... -DOUT=... -P embed_web_assets.cmake
function(bytes_of file var)
  file(READ "${file}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  # Break the long line so that compilers and editors stay comfortable.
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n" hex "${hex}")
  set(${var} "${hex}" PARENT_SCOPE)
endfunction()

bytes_of("${HTML}" html)
bytes_of("${SCRIPT}" script)
file(WRITE "${OUT}.tmp" "// Generated from web_page.html and web_page.js by embed_web_assets.cmake.
#include \"screen/web_assets.h\"

namespace mesa {
namespace {
const unsigned char Html[] = {
${html}};
const unsigned char Script[] = {
${script}};
}  // namespace

std::string_view WebPageHtml() { return {reinterpret_cast<const char*>(Html), sizeof Html}; }
std::string_view WebPageScript() { return {reinterpret_cast<const char*>(Script), sizeof Script}; }

}  // namespace mesa
")
file(RENAME "${OUT}.tmp" "${OUT}")
