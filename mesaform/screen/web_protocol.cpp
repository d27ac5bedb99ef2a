/*
 * Turns a request's parts into a verdict and a screen into JSON text, working from its arguments
 * alone; the connections and the session's state stay with the caller. The token that NewToken
 * returns at the start is the one JudgeRequest later looks for in a request's query. JudgeRequest
 * makes its checks in a fixed order, and the first that fails decides the status and the reason.
 * FrameMessage builds one string in a single pass, with AppendCell for characters and AppendBase64
 * for pixels, while BesideMessage leaves its free text to AppendJsonString, which has to deal with
 * UTF-8.
 */
#include "screen/web_protocol.h"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "base/utf8.h"

namespace mesa {
namespace {

constexpr char HexDigits[] = "0123456789abcdef";

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// Compares without stopping at the first difference, so that the time a refusal takes tells
// nothing about how much of a guessed token was right.
bool SameSecret(std::string_view a, std::string_view b) {
  // Leaving early here gives away the length alone, which is no secret: a token has 2 * TokenBytes
  // = 32 digits.
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // Each differing bit stays set in diff, so it ends as zero only when all bytes agree.
  for (std::size_t i = 0; i < a.size(); ++i)
    diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// "127.0.0.1:PORT" or "localhost:PORT" (host names are case-insensitive).
bool HostAllowed(std::string_view host, int port) {
  const std::string suffix = ":" + std::to_string(port);
  // The size test keeps the subtraction from wrapping and refuses an empty name. The colon belongs
  // to the suffix, so with port 8080 a Host of "localhost:18080" does not pass.
  if (host.size() <= suffix.size() || host.substr(host.size() - suffix.size()) != suffix) return false;
  std::string name(host.substr(0, host.size() - suffix.size()));
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name == "127.0.0.1" || name == "localhost";
}

// Without a '?' find gives npos, and substr then returns the whole target.
std::string_view PathOf(std::string_view target) { return target.substr(0, target.find('?')); }

WebVerdict Refuse(int status, std::string reason) {
  return WebVerdict{WebRoute::Refused, status, std::move(reason)};
}

void AppendCodeUnit(std::string& out, unsigned u) {
  out += "\\u00";
  out += HexDigits[(u >> 4) & 15];
  out += HexDigits[u & 15];
}

// One screen cell as JSON string content: one character, control bytes never occur (the
// screen stores them as '?'), bytes above 127 as the Latin-1 character of that number.
void AppendCell(std::string& out, char ch) {
  // The result is plain ASCII and each cell decodes to one character, so the colour runs, which
  // count cells, still line up with the row's text.
  const auto u = static_cast<unsigned char>(ch);
  if (u == '"' || u == '\\') {
    out += '\\';
    out += ch;
  } else if (u < 0x20 || u >= 0x7f) {
    AppendCodeUnit(out, u);
  } else {
    out += ch;
  }
}

void AppendBase64(std::string& out, const std::uint8_t* data, std::size_t size) {
  static constexpr char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::size_t at = out.size();
  // Every started group of three bytes takes four digits: 16000 bytes make 5334 groups and 21336
  // characters.
  out.resize(at + (size + 2) / 3 * 4);
  for (std::size_t i = 0; i < size; i += 3) {
    // Bytes past the end count as zero here; their digits are written as '=' below.
    const unsigned a = data[i], b = i + 1 < size ? data[i + 1] : 0, c = i + 2 < size ? data[i + 2] : 0;
    const unsigned v = a << 16 | b << 8 | c;
    out[at++] = Digits[(v >> 18) & 63];
    out[at++] = Digits[(v >> 12) & 63];
    out[at++] = i + 1 < size ? Digits[(v >> 6) & 63] : '=';
    out[at++] = i + 2 < size ? Digits[v & 63] : '=';
  }
}

}  // namespace

std::string NewToken() {
  std::array<unsigned char, TokenBytes> bytes{};
  std::size_t got = 0;
  // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop runs
  // until the array is full. A token is thus never made from the zeros the array starts with.
  while (got < bytes.size()) {
    const ssize_t n = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      throw SessionEnd(std::string("mesaform: no random bytes from the operating system for the "
                                   "page's token: ") + std::strerror(errno),
                       2);
    got += static_cast<std::size_t>(n);
  }
  std::string token;
  for (unsigned char b : bytes) {
    token += HexDigits[b >> 4];
    token += HexDigits[b & 15];
  }
  return token;
}

// The first matching item wins, and the result is a view into target, valid only as long as
// target's characters are. "token=" gives the same empty result as no token at all.
std::string_view QueryValue(std::string_view target, std::string_view key) {
  const std::size_t q = target.find('?');
  if (q == std::string_view::npos) return {};
  std::string_view query = target.substr(q + 1);
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view item = query.substr(0, amp);
    // The size test comes first because item[key.size()] must exist. Asking for '=' right after
    // the key keeps "tokens=1" from matching "token".
    if (item.size() > key.size() && StartsWith(item, key) && item[key.size()] == '=')
      return item.substr(key.size() + 1);
    // After the last item amp is npos, and amp + 1 would wrap to 0: nothing would be removed and
    // the loop would not end.
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return {};
}

WebVerdict JudgeRequest(const WebRequest& request, std::string_view token, int port) {
  if (request.method != "GET") return Refuse(405, "only GET is served");
  if (!HostAllowed(request.host, port))
    return Refuse(403, "the Host is not 127.0.0.1:" + std::to_string(port) + " or localhost:" +
                           std::to_string(port));
  const std::string_view given = QueryValue(request.target, "token");
  if (given.empty()) return Refuse(403, "the request has no token");
  if (!SameSecret(given, token)) return Refuse(403, "the token is wrong");
  // The path is looked at after the token, so a request without the right token gets 403 for any
  // path and does not learn which ones exist.
  const std::string_view path = PathOf(request.target);
  if (path == "/ws") {
    if (!request.upgrade) return Refuse(400, "/ws takes only a WebSocket");
    // The Host has passed HostAllowed by now, so it can serve as the measure for the Origin. A
    // missing Origin is an empty string and is refused here too.
    if (request.origin != "http://" + std::string(request.host))
      return Refuse(403, "the WebSocket's Origin is not the page's own");
    return WebVerdict{WebRoute::Socket, 101, {}};
  }
  if (request.upgrade) return Refuse(400, "a WebSocket is served only at /ws");
  if (path == "/") return WebVerdict{WebRoute::Page, 200, {}};
  if (path == "/mesaform.js") return WebVerdict{WebRoute::Script, 200, {}};
  return Refuse(404, "nothing is served there");
}

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    const auto u = static_cast<unsigned char>(text[i]);
    if (u >= 0x80) {
      // A length of 0 means that no valid sequence starts here. Then just this byte is escaped,
      // and the next one is tried afresh.
      if (const std::size_t n = Utf8Length(text, i)) {
        out.append(text.substr(i, n));
        i += n;
      } else {
        AppendCodeUnit(out, u);
        ++i;
      }
      continue;
    }
    switch (u) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (u < 0x20 || u == 0x7f) AppendCodeUnit(out, u);
        else out += static_cast<char>(u);
    }
    ++i;
  }
  out += '"';
}

std::string FrameMessage(const Screen& screen, int frame, bool pause) {
  std::string out;
  // Room for the 21336 characters of a surface, the 2000 cells and the JSON around them; a frame
  // with many colour runs can still grow past it.
  out.reserve(32000);
  out += "{\"type\":\"frame\",\"frame\":";
  out += std::to_string(frame);
  out += pause ? ",\"pause\":true" : ",\"pause\":false";
  out += screen.GraphicsMode() ? ",\"graphics\":true" : ",\"graphics\":false";
  out += ",\"row\":" + std::to_string(screen.Row());
  // Capped so that the page is not given a cursor beyond the last cell of a row.
  out += ",\"col\":" + std::to_string(std::min(screen.Col(), TextCols));
  out += screen.CursorVisible() ? ",\"cursor\":true" : ",\"cursor\":false";
  out += ",\"border\":" + std::to_string(screen.Border());
  out += ",\"rows\":[";
  for (int r = 1; r <= TextRows; ++r) {
    if (r > 1) out += ',';
    out += "{\"text\":\"";
    for (int c = 1; c <= TextCols; ++c) AppendCell(out, screen.At(r, c).ch);
    out += "\",\"runs\":[";
    // Each run extends as far as both colours stay the same, so the lengths in a row add up to
    // TextCols. If only the first 10 of 80 cells differ in colour, the runs have lengths 10 and
    // 70.
    for (int c = 1; c <= TextCols;) {
      const Cell& first = screen.At(r, c);
      int n = 1;
      while (c + n <= TextCols && screen.At(r, c + n).fg == first.fg && screen.At(r, c + n).bg == first.bg) ++n;
      if (c > 1) out += ',';
      out += '[' + std::to_string(n) + ',' + std::to_string(first.fg) + ',' + std::to_string(first.bg) + ']';
      c += n;
    }
    out += "]}";
  }
  out += ']';
  if (screen.GraphicsMode()) {
    // Eight pixels of a row to a byte (the width is a multiple of eight).
    static_assert(SurfaceWidth % 8 == 0);
    std::array<std::uint8_t, SurfaceWidth * SurfaceHeight / 8> bits{};
    std::size_t i = 0;
    for (int y = 0; y < SurfaceHeight; ++y)
      for (int x = 0; x < SurfaceWidth; x += 8) {
        unsigned byte = 0;
        // The leftmost pixel is shifted in first and ends in the top bit: with only pixels 0 and 7
        // set the byte is 0x81. The pixel's colour is reduced to set or not set.
        for (int k = 0; k < 8; ++k) byte = byte << 1 | (screen.PixelAt(x + k, y) != 0 ? 1u : 0u);
        bits[i++] = static_cast<std::uint8_t>(byte);
      }
    out += ",\"surface\":\"";
    AppendBase64(out, bits.data(), bits.size());
    out += '"';
  }
  // The brace must stay the last character, because Show in the web front end inserts "served_us"
  // just before it.
  out += '}';
  return out;
}

std::string BesideMessage(BesideKind what, std::string_view text) {
  std::string out = "{\"type\":\"beside\",\"what\":";
  out += what == BesideKind::LayoutSvg ? "\"layout\"" : "\"table\"";
  out += ",\"text\":";
  AppendJsonString(out, text);
  out += '}';
  return out;
}

}  // namespace mesa
