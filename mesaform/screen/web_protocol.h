// What the browser front end says and accepts, apart from the sockets: the per-start token, the
// verdict on every HTTP request (Host, token, path, WebSocket Origin), and the JSON messages
// that carry a frame of the virtual screen and the pictures beside it to the page.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "screen/screen.h"

namespace mesa {

// Bytes of operating-system randomness in a token (128 bits), written as 32 hex digits.
inline constexpr std::size_t TokenBytes = 16;
// Largest message the page may send (an answer is one screen row); larger ones end the client.
inline constexpr std::size_t MaxClientMessage = 4096;
// Largest request head (request line and header fields) read from a browser.
inline constexpr std::size_t MaxRequestHead = 8192;

// A fresh token from getrandom(2). Throws SessionEnd (status 2) when the system gives none.
std::string NewToken();

// What a request may reach. Nothing else is served.
enum class WebRoute { Page, Script, Socket, Refused };

struct WebVerdict {
  WebRoute route = WebRoute::Refused;
  int status = 200;    // HTTP status of a refusal (403, 404, 405, 400)
  std::string reason;  // why, for the refusal's body; never echoes what the request said
};

// The parts of a request the verdict depends on. `origin` is empty when the request has none.
struct WebRequest {
  std::string_view method;
  std::string_view target;  // "/path?query"
  std::string_view host;
  std::string_view origin;
  bool upgrade = false;     // a WebSocket upgrade
};

// Only GET of "/", "/mesaform.js" and the WebSocket "/ws" are served, each only with
// token=TOKEN in the query and a Host of 127.0.0.1:PORT or localhost:PORT (so that a page of
// another site, even one whose name resolves to this machine, cannot reach the planner). The
// WebSocket also needs an Origin of the same scheme, host and port as its Host, since a browser
// lets any page open a WebSocket anywhere.
WebVerdict JudgeRequest(const WebRequest& request, std::string_view token, int port);

// The value of `key` in the query of `target` (no percent-decoding: tokens are hex), or empty.
std::string_view QueryValue(std::string_view target, std::string_view key);

// `text` as a JSON string with its quotes. Valid UTF-8 passes; any other byte is taken as
// Latin-1, so that every message is valid UTF-8 whatever a name was typed in.
void AppendJsonString(std::string& out, std::string_view text);

// A frame: {"type":"frame","frame":K,"pause":false,"graphics":true,"row":R,"col":C,
// "cursor":true,"border":4,"rows":[{"text":"...","runs":[[n,fg,bg],...]},...],"surface":"..."}
// with all 80 cells of each of the 25 rows (one character per cell, bytes above 127 as Latin-1)
// and their colour runs; on the drawing surface "surface" holds the 640 x 200 pixels, one bit
// each, row by row, most significant bit first, in base64. `frame` is 0 for a pause.
std::string FrameMessage(const Screen& screen, int frame, bool pause);

// Text shown beside the screen: {"type":"beside","what":"layout"|"table","text":"..."}.
std::string BesideMessage(BesideKind what, std::string_view text);

}  // namespace mesa
