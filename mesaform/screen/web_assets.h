// The page and its script, built into the program from web_page.html and web_page.js so that
// the browser front end needs no file, no network and no other server.
#pragma once

#include <string_view>

namespace mesa {

// The page; "@TOKEN@" stands where the script's address needs the start's token.
std::string_view WebPageHtml();
std::string_view WebPageScript();

}  // namespace mesa
