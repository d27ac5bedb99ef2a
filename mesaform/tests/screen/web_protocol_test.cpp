// The browser front end's rules without sockets: which requests are served and which refused
// (Host, token, path, WebSocket Origin), the token itself, and the JSON that carries a frame and
// the texts beside the screen.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "screen/screen.h"
#include "screen/web_protocol.h"

namespace mesa {
namespace {

// The protocol functions are called directly and their results compared with values worked out by
// hand. Requests go through JudgeRequest as a table of cases, each judged against the token and
// port fixed here. The frame tests draw on a Screen whose front end does nothing, turn it into a
// message with FrameMessage and search the JSON as plain text. They therefore depend on the order
// of keys and the spacing within the messages, not only on the values.
constexpr const char* Token = "0123456789abcdef0123456789abcdef";
constexpr int Port = 8123;

// One request and the verdict expected for it. An empty host or origin stands for a header that
// was not sent, and what names the case in a failure.
struct RequestCase {
  const char* what;
  std::string method, target, host, origin;
  bool upgrade;
  WebRoute route;
  int status;
};

TEST(WebRequests, OnlyThePageItsScriptAndItsSocketWithTokenHostAndOrigin) {
  const std::string t = std::string("?token=") + Token;
  // All three paths carry the valid token, so a case built from them is refused for the one thing
  // it changes.
  const std::string page = "/" + t, script = "/mesaform.js" + t, ws = "/ws" + t;
  const std::vector<RequestCase> cases = {
      {"the page", "GET", page, "127.0.0.1:8123", "", false, WebRoute::Page, 200},
      {"the page by localhost", "GET", page, "localhost:8123", "", false, WebRoute::Page, 200},
      {"host names ignore case", "GET", page, "LocalHost:8123", "", false, WebRoute::Page, 200},
      {"the script", "GET", script, "127.0.0.1:8123", "", false, WebRoute::Script, 200},
      {"the token among other items", "GET", "/?a=1&token=" + std::string(Token) + "&b", "127.0.0.1:8123", "", false,
       WebRoute::Page, 200},
      {"the socket", "GET", ws, "127.0.0.1:8123", "http://127.0.0.1:8123", true, WebRoute::Socket, 101},
      {"the socket by localhost", "GET", ws, "localhost:8123", "http://localhost:8123", true, WebRoute::Socket, 101},
      {"no token", "GET", "/", "127.0.0.1:8123", "", false, WebRoute::Refused, 403},
      {"empty token", "GET", "/?token=", "127.0.0.1:8123", "", false, WebRoute::Refused, 403},
      {"wrong token", "GET", "/?token=0123456789abcdef0123456789abcdee", "127.0.0.1:8123", "", false,
       WebRoute::Refused, 403},
      {"token too short", "GET", "/?token=0123456789abcdef", "127.0.0.1:8123", "", false, WebRoute::Refused, 403},
      {"token with more after it", "GET", page + "0", "127.0.0.1:8123", "", false, WebRoute::Refused, 403},
      {"token under another name", "GET", std::string("/?xtoken=") + Token, "127.0.0.1:8123", "", false,
       WebRoute::Refused, 403},
      {"the script without token", "GET", "/mesaform.js", "127.0.0.1:8123", "", false, WebRoute::Refused, 403},
      {"foreign host", "GET", page, "attacker.example:8123", "", false, WebRoute::Refused, 403},
      {"rebound name ending like ours", "GET", page, "evil127.0.0.1:8123", "", false, WebRoute::Refused, 403},
      {"host without port", "GET", page, "127.0.0.1", "", false, WebRoute::Refused, 403},
      {"host with other port", "GET", page, "127.0.0.1:8124", "", false, WebRoute::Refused, 403},
      {"host with port as suffix", "GET", page, "127.0.0.1:18123", "", false, WebRoute::Refused, 403},
      {"no host", "GET", page, "", "", false, WebRoute::Refused, 403},
      {"POST", "POST", page, "127.0.0.1:8123", "", false, WebRoute::Refused, 405},
      {"HEAD", "HEAD", page, "127.0.0.1:8123", "", false, WebRoute::Refused, 405},
      {"another file", "GET", "/etc/passwd" + t, "127.0.0.1:8123", "", false, WebRoute::Refused, 404},
      {"a path above", "GET", "/../" + t, "127.0.0.1:8123", "", false, WebRoute::Refused, 404},
      {"socket from a foreign page", "GET", ws, "127.0.0.1:8123", "http://attacker.example", true,
       WebRoute::Refused, 403},
      {"socket from another port", "GET", ws, "127.0.0.1:8123", "http://127.0.0.1:8124", true,
       WebRoute::Refused, 403},
      {"socket from the other name", "GET", ws, "127.0.0.1:8123", "http://localhost:8123", true,
       WebRoute::Refused, 403},
      {"socket over https origin", "GET", ws, "127.0.0.1:8123", "https://127.0.0.1:8123", true,
       WebRoute::Refused, 403},
      {"socket without origin", "GET", ws, "127.0.0.1:8123", "", true, WebRoute::Refused, 403},
      {"socket without token", "GET", "/ws", "127.0.0.1:8123", "http://127.0.0.1:8123", true,
       WebRoute::Refused, 403},
      {"socket path without upgrade", "GET", ws, "127.0.0.1:8123", "http://127.0.0.1:8123", false,
       WebRoute::Refused, 400},
      {"upgrade elsewhere", "GET", page, "127.0.0.1:8123", "http://127.0.0.1:8123", true, WebRoute::Refused, 400},
  };
  // Only EXPECT checks are used, so one wrong verdict does not hide those of the later cases.
  for (const RequestCase& c : cases) {
    const WebVerdict v = JudgeRequest({c.method, c.target, c.host, c.origin, c.upgrade}, Token, Port);
    EXPECT_EQ(v.route, c.route) << c.what;
    EXPECT_EQ(v.status, c.status) << c.what;
    if (c.route == WebRoute::Refused) {
      EXPECT_FALSE(v.reason.empty()) << c.what;
      // A reason that echoed the request target would repeat the token, so the text is searched
      // for it.
      EXPECT_EQ(v.reason.find(Token), std::string::npos) << c.what << ": the reason tells the token";
    }
  }
}

TEST(WebRequests, QueryValueFindsWholeItemsOnly) {
  EXPECT_EQ(QueryValue("/?token=abc", "token"), "abc");
  EXPECT_EQ(QueryValue("/x?a=1&token=abc&b=2", "token"), "abc");
  EXPECT_EQ(QueryValue("/?tokens=abc", "token"), "");
  // An item without "=" gives the same "" as a missing one, so a caller cannot tell the two apart.
  EXPECT_EQ(QueryValue("/?token", "token"), "");
  EXPECT_EQ(QueryValue("/token=abc", "token"), "");
  // The first "=" ends the name: this item is called a and its value is "token=abc".
  EXPECT_EQ(QueryValue("/?a=token=abc", "token"), "");
}

TEST(WebToken, HexOf128RandomBitsAndNewEachTime) {
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    const std::string t = NewToken();
    // Each byte becomes two hex digits, so 16 bytes, the least that the last check allows, make 32
    // characters.
    EXPECT_EQ(t.size(), 2 * TokenBytes);
    EXPECT_EQ(t.find_first_not_of("0123456789abcdef"), std::string::npos) << t;
    seen.insert(t);
  }
  // The set drops duplicates, so a single repeated token would leave fewer than 20.
  EXPECT_EQ(seen.size(), 20u);
  EXPECT_GE(TokenBytes * 8, 128u);
}

TEST(WebJson, StringsStayValidUtf8) {
  struct Case {
    std::string in, out;
  };
  // Valid UTF-8 is copied as it stands, while each byte that is not part of a valid sequence is
  // escaped by itself as the code point of the same number. The overlong pair C0 AF thus becomes
  // two escapes and is never read as a slash.
  const std::vector<Case> cases = {
      {"PAINT", "\"PAINT\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"l1\nl2\r\t", "\"l1\\nl2\\r\\t\""},
      {std::string("\x01\x7f", 2), "\"\\u0001\\u007f\""},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},           // UTF-8 passes
      {"caf\xe9", "\"caf\\u00e9\""},                // Latin-1 e acute
      {"\xc3", "\"\\u00c3\""},                      // a cut sequence
      {"\xc0\xaf", "\"\\u00c0\\u00af\""},           // an overlong form
      {"\xed\xa0\x80", "\"\\u00ed\\u00a0\\u0080\""},  // a surrogate
      {"\xf0\x9f\x8f\xad", "\"\xf0\x9f\x8f\xad\""},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendJsonString(out, c.in);
    EXPECT_EQ(out, c.out);
  }
}

// Gives a Screen the front end it has to own. The frame tests ask nothing, so the empty answer is
// not used.
class NoFront : public FrontEnd {
 public:
  std::string ReadLine(const Screen&, int) override { return ""; }
  void Pause(const Screen&, int) override {}
};

// The value of "key": in a message, up to the next comma at the same level (enough for numbers
// and booleans).
std::string Field(const std::string& message, const std::string& key) {
  // The quotes and the colon belong to the search, so a longer key that merely contains this one
  // does not match. The first occurrence in the message wins.
  const std::size_t at = message.find("\"" + key + "\":");
  if (at == std::string::npos) return "(none)";
  // Skips the key, its two quotes and the colon: for "row":7 that is 3 + 3 = 6 characters, which
  // lands on the 7.
  const std::size_t from = at + key.size() + 3;
  return message.substr(from, message.find_first_of(",}", from) - from);
}

TEST(WebFrame, TextRowsWithTheirColourRunsAndTheCursor) {
  Screen scr(std::make_unique<NoFront>());
  scr.SetColors(7, 1, 4);
  scr.Cls();
  scr.PrintAt(3, 5, "AB\"\\", false);
  // Gives no border colour, and the check below expects the 4 set earlier to remain.
  scr.SetColors(14, 4);
  scr.Print("X", false);
  scr.Locate(7, 12, true);
  const std::string m = FrameMessage(scr, 12, false);
  EXPECT_EQ(Field(m, "frame"), "12");
  EXPECT_EQ(Field(m, "pause"), "false");
  EXPECT_EQ(Field(m, "graphics"), "false");
  EXPECT_EQ(Field(m, "row"), "7");
  EXPECT_EQ(Field(m, "col"), "12");
  EXPECT_EQ(Field(m, "cursor"), "true");
  EXPECT_EQ(Field(m, "border"), "4");
  EXPECT_EQ(m.find("\"surface\""), std::string::npos) << "no surface in text mode";
  const std::string row3 = "{\"text\":\"    AB\\\"\\\\X" + std::string(71, ' ') +
                           "\",\"runs\":[[8,7,1],[1,14,4],[71,7,1]]}";
  EXPECT_NE(m.find(row3), std::string::npos) << m.substr(0, 400);
  // A row that was never printed on is a single run of 80 cells in the colours of the Cls.
  EXPECT_NE(m.find("{\"text\":\"" + std::string(80, ' ') + "\",\"runs\":[[80,7,1]]}"), std::string::npos);
}

TEST(WebFrame, SurfaceBitsRowByRowMostSignificantFirst) {
  Screen scr(std::make_unique<NoFront>());
  scr.SetGraphicsMode();
  scr.Cls();
  scr.PSet(0, 0);   // bit 7 of byte 0
  scr.PSet(9, 0);   // bit 6 of byte 1
  // With 80 bytes to a row this is byte 199 * 80 + 79 = 15999, and its lowest bit.
  scr.PSet(639, 199);  // last bit of the last byte
  const std::string m = FrameMessage(scr, 0, true);
  EXPECT_EQ(Field(m, "pause"), "true");
  EXPECT_EQ(Field(m, "graphics"), "true");
  const std::size_t at = m.find("\"surface\":\"");
  ASSERT_NE(at, std::string::npos);
  // The 11 is the length of "surface":" with its three quotes and colon. Base64 contains no quote,
  // so the next one ends the value.
  const std::string b64 = m.substr(at + 11, m.find('"', at + 11) - at - 11);
  // Base64 writes 4 characters for every 3 bytes begun: 16000 bytes make 5334 groups, or 21336
  // characters.
  EXPECT_EQ(b64.size(), 4 * ((SurfaceWidth * SurfaceHeight / 8 + 2) / 3));
  // Bytes 0x80 0x40 0x00 give "gEAA"; 16000 bytes leave the last one, 0x01, alone: "AQ==".
  EXPECT_EQ(b64.substr(0, 4), "gEAA");
  EXPECT_EQ(b64.substr(b64.size() - 4), "AQ==");
  // After the first group everything must be A up to the Q of the closing "AQ==", which stands
  // third from the end.
  EXPECT_EQ(b64.find_first_not_of("A", 4), b64.size() - 3) << "no other pixel is set";
}

TEST(WebFrame, BesideTextsAreJsonStrings) {
  // The kind selects the word under "what", and quotes and line ends in the text are escaped, so
  // the message itself stays on one line.
  EXPECT_EQ(BesideMessage(BesideKind::LayoutSvg, "<svg a=\"1\"/>\n"),
            "{\"type\":\"beside\",\"what\":\"layout\",\"text\":\"<svg a=\\\"1\\\"/>\\n\"}");
  EXPECT_EQ(BesideMessage(BesideKind::SavedTableCsv, "a,b\r\n1,2"),
            "{\"type\":\"beside\",\"what\":\"table\",\"text\":\"a,b\\r\\n1,2\"}");
}

}  // namespace
}  // namespace mesa
