/*
 * Builds the escape sequences for showing pictures in a terminal and finds out whether the
 * terminal understands them. The probe writes one query, gathers the reply bytes under a deadline
 * and parses the whole buffer again after each read, sorting it into graphics answer, device
 * attributes and typed keys. The sequence builders only return strings, so the caller decides when
 * they are written and in which order. An image has to be transmitted under an id before that id
 * can be placed.
 */
#include "screen/terminal_pixels.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "base/surface.h"

namespace mesa {
namespace {

constexpr std::string_view Esc = "\x1b";
constexpr std::size_t ChunkBytes = 4096;  // of base64 per sequence, as the protocol asks

// Packs three bytes into 24 bits and cuts them into four 6-bit digits. Missing bytes count as zero
// and n bytes fill n + 1 digits, the rest being '=': the single byte 0x41 gives 16, 16 and so
// "QQ==".
std::string Base64(std::string_view bytes) {
  static constexpr char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 3; ++k)
      v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k) out += k <= n ? Digits[(v >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

// Whether the comma-separated keys of a graphics answer hold `key` ("i=31").
bool HasKey(std::string_view keys, std::string_view key) {
  // Compares whole keys, so "i=310" does not pass for "i=31".
  for (;;) {
    const std::size_t comma = keys.find(',');
    if (keys.substr(0, comma) == key) return true;
    if (comma == std::string_view::npos) return false;
    keys.remove_prefix(comma + 1);
  }
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::string_view PixelQuery() { return "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c"; }

// Keeps no state between calls, so it can be run again on a longer buffer. A sequence cut off at
// the end is dropped and does not reach `typed`.
PixelAnswer ParsePixelAnswer(std::string_view bytes) {
  PixelAnswer answer;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::string_view rest = bytes.substr(i);
    if (rest.starts_with("\x1b_G")) {
      const std::size_t end = rest.find("\x1b\\");
      if (end == std::string_view::npos) break;  // cut off: the rest is not a key either
      const std::string_view body = rest.substr(3, end - 3);
      const std::size_t semi = body.find(';');
      if (semi != std::string_view::npos && body.substr(semi + 1) == "OK" && HasKey(body.substr(0, semi), "i=31"))
        answer.kitty = true;
      i += end + 2;
      continue;
    }
    if (rest.starts_with("\x1b[?")) {
      std::size_t k = 3;
      while (k < rest.size() && ((rest[k] >= '0' && rest[k] <= '9') || rest[k] == ';')) ++k;
      if (k == rest.size()) break;
      if (rest[k] == 'c') {
        answer.complete = true;
        i += k + 1;
        continue;
      }
    }
    // Anything unrecognised, including an escape sequence with another ending, is kept byte by
    // byte as typed input.
    answer.typed += bytes[i];
    ++i;
  }
  return answer;
}

PixelAnswer AskPixelSupport(int inFd, int outFd, int timeoutMillis) {
  termios saved{};
  const bool terminal = ::tcgetattr(inFd, &saved) == 0;
  if (terminal) {
    termios quiet = saved;
    quiet.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    // With both at zero a read returns at once; the waiting is left to poll and its deadline.
    quiet.c_cc[VMIN] = 0;
    quiet.c_cc[VTIME] = 0;
    ::tcsetattr(inFd, TCSANOW, &quiet);
  }
  std::string bytes;
  PixelAnswer answer;
  if (WriteAll(outFd, PixelQuery())) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMillis);
    for (;;) {
      // Worked out anew each round, so interrupted polls and partial answers cannot stretch the
      // total wait.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) break;
      pollfd p{inFd, POLLIN, 0};
      const int ready = ::poll(&p, 1, static_cast<int>(left));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0 || !(p.revents & POLLIN)) break;
      char buf[256];
      const ssize_t n = ::read(inFd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      bytes.append(buf, static_cast<std::size_t>(n));
      answer = ParsePixelAnswer(bytes);
      if (answer.complete) break;
    }
  }
  answer = ParsePixelAnswer(bytes);
  // TCSANOW leaves unread input queued for the next reader.
  if (terminal) ::tcsetattr(inFd, TCSANOW, &saved);
  return answer;
}

std::string KittyTransmitPng(std::string_view png, int id) {
  const std::string data = Base64(png);
  std::string out;
  // Base64 of 10000 characters goes out as 4096, 4096 and 1808, marked m=1, m=1, m=0; only the
  // first chunk carries the image's keys. Empty data still yields one sequence.
  for (std::size_t at = 0; at < data.size() || at == 0; at += ChunkBytes) {
    const bool last = at + ChunkBytes >= data.size();
    out += Esc;
    out += "_G";
    if (at == 0) out += "a=t,f=100,t=d,q=2,i=" + std::to_string(id) + ",";
    out += last ? "m=0;" : "m=1;";
    out += data.substr(at, ChunkBytes);
    out += "\x1b\\";
    if (data.empty()) break;
  }
  return out;
}

std::string KittyPlace(int id, int placement, int width, int top, int height, int rows) {
  return "\x1b_Ga=p,q=2,C=1,i=" + std::to_string(id) + ",p=" + std::to_string(placement) +
         ",x=0,y=" + std::to_string(top) + ",w=" + std::to_string(width) + ",h=" + std::to_string(height) +
         ",c=" + std::to_string(TextCols) + ",r=" + std::to_string(rows) + "\x1b\\";
}

std::string KittyDelete(int id, bool freeData) {
  // Lowercase keeps the image data, so the picture can be placed again without being resent.
  return std::string("\x1b_Ga=d,q=2,d=") + (freeData ? "I" : "i") + ",i=" + std::to_string(id) + "\x1b\\";
}

}  // namespace mesa
