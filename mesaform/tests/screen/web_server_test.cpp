// The browser front end over real sockets, without a browser: the planner started with `--web 0`
// in a folder of its own, and a client (Boost.Beast) that sends what its page, a second page or
// another site's page would send. Checks the refusals, the address it listens on, the token of
// each start, the bounded messages, and the end of input when the page goes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Generous: the sanitizer build on a loaded machine is slow to start.
constexpr auto StartWait = 30s;
constexpr auto ReplyWait = 20s;

// The planner with `--web 0` in a fresh folder (with copies of `files`), its standard error read
// for the address it prints. Killed at the end if it is still running.
class WebPlanner {
 public:
  explicit WebPlanner(const std::vector<std::filesystem::path>& files = {}) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "mesaform-web-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) return;
    dir_ = tmpl;
    std::error_code ec;
    for (const auto& f : files)
      if (!std::filesystem::copy_file(f, dir_ / f.filename(), ec)) return;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      const int null = ::open("/dev/null", O_RDWR);
      if (::chdir(dir_.c_str()) != 0 || null < 0 || ::dup2(null, 0) < 0 || ::dup2(null, 1) < 0 ||
          ::dup2(fds[1], 2) < 0)
        ::_exit(126);
      ::setenv("MESAFORM_START_FLAG", "1", 1);
      ::execl(MESAFORM_BINARY, "mesaform", "--web", "0", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    err_ = fds[0];
    if (pid_ < 0) return;
    const std::regex address(R"(mesaform: open http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]+)\n)");
    const auto until = Clock::now() + StartWait;
    std::smatch m;
    while (!std::regex_search(stderr_, m, address))
      if (!ReadSome(until)) return;
    port_ = std::stoi(m[1]);
    token_ = m[2];
  }

  ~WebPlanner() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (err_ >= 0) ::close(err_);
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  WebPlanner(const WebPlanner&) = delete;
  WebPlanner& operator=(const WebPlanner&) = delete;

  bool Started() const { return port_ > 0; }
  int Port() const { return port_; }
  const std::string& Token() const { return token_; }
  const std::filesystem::path& Dir() const { return dir_; }
  const std::string& Stderr() const { return stderr_; }
  pid_t Pid() const { return pid_; }

  // The exit status once the planner has ended by itself; nothing when it runs on past the wait
  // or did not exit normally.
  std::optional<int> Wait() {
    const auto until = Clock::now() + ReplyWait;
    while (!status_) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        while (ReadSome(Clock::now() + 1s)) {
        }
        break;
      }
      if (Clock::now() > until) return std::nullopt;
      if (!ReadSome(Clock::now() + 50ms)) ::usleep(10000);
    }
    if (*status_ < 0) return std::nullopt;
    return status_;
  }

  // Still running: it has not ended within a moment.
  bool Running() {
    int status = 0;
    return !status_ && ::waitpid(pid_, &status, WNOHANG) == 0;
  }

 private:
  // Appends what standard error has; false at its end or when nothing comes before `until`.
  bool ReadSome(Clock::time_point until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    pollfd p{err_, POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    char buf[4096];
    const ssize_t n = ::read(err_, buf, sizeof buf);
    if (n <= 0) return false;
    stderr_.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  std::filesystem::path dir_;
  pid_t pid_ = -1;
  int err_ = -1;
  int port_ = 0;
  std::string token_, stderr_;
  std::optional<int> status_;
};

tcp::endpoint Loopback(int port, const char* address = "127.0.0.1") {
  return {asio::ip::make_address(address), static_cast<unsigned short>(port)};
}

struct Reply {
  int status = 0;  // 0: no reply (the connection failed or was closed)
  std::string body;
  http::fields headers;
};

// Sends `raw`, a whole request as it goes on the wire, and reads the reply.
Reply Ask(int port, const std::string& raw) {
  asio::io_context ioc;
  beast::tcp_stream stream(ioc);
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  parser.body_limit(1 << 20);
  Reply reply;
  stream.expires_after(ReplyWait);
  stream.async_connect(Loopback(port), [&](beast::error_code ec) {
    if (ec) return;
    asio::async_write(stream, asio::buffer(raw), [&](beast::error_code wec, std::size_t) {
      if (wec) return;
      http::async_read(stream, buffer, parser, [&](beast::error_code rec, std::size_t) {
        if (rec) return;
        reply.status = static_cast<int>(parser.get().result_int());
        reply.body = parser.get().body();
        for (const auto& f : parser.get()) reply.headers.insert(f.name_string(), f.value());
      });
    });
  });
  ioc.run();
  return reply;
}

// A request as written on the wire; a header given as "" is left out.
std::string Request(const std::string& method, const std::string& target,
                    const std::vector<std::pair<std::string, std::string>>& headers, const std::string& body = "") {
  std::string r = method + " " + target + " HTTP/1.1\r\n";
  for (const auto& [name, value] : headers)
    if (!value.empty()) r += name + ": " + value + "\r\n";
  return r + "\r\n" + body;
}

std::vector<std::pair<std::string, std::string>> Upgrade(const std::string& host, const std::string& origin) {
  return {{"Host", host},
          {"Origin", origin},
          {"Connection", "Upgrade"},
          {"Upgrade", "websocket"},
          {"Sec-WebSocket-Version", "13"},
          {"Sec-WebSocket-Key", "dGhlIHNhbXBsZSBub25jZQ=="}};
}

// A page's WebSocket: opened with the planner's own Host and Origin unless told otherwise.
class Page {
 public:
  Page(int port, const std::string& token) : ws_(ioc_) {
    const std::string host = "127.0.0.1:" + std::to_string(port);
    ws_.set_option(websocket::stream_base::decorator(
        [host](websocket::request_type& req) { req.set(http::field::origin, "http://" + host); }));
    websocket::stream_base::timeout limits{};
    limits.handshake_timeout = ReplyWait;
    limits.idle_timeout = ReplyWait;  // a read that hears nothing for this long fails
    limits.keep_alive_pings = false;
    ws_.set_option(limits);
    beast::get_lowest_layer(ws_).expires_after(ReplyWait);
    ec_ = Run([&](auto done) { beast::get_lowest_layer(ws_).async_connect(Loopback(port), done); });
    if (!ec_) ec_ = Run([&](auto done) { ws_.async_handshake(host, "/ws?token=" + token, done); });
    beast::get_lowest_layer(ws_).expires_never();
    ws_.text(true);
  }

  bool Open() const { return !ec_; }
  beast::error_code Error() const { return ec_; }
  std::string CloseReason() const { return std::string(ws_.reason().reason.c_str()); }

  // The next message; "" when the connection has ended (Error() says how).
  std::string Next() {
    if (ec_) return "";
    beast::flat_buffer buffer;
    ec_ = Run([&](auto done) { ws_.async_read(buffer, done); });
    return ec_ ? "" : beast::buffers_to_string(buffer.data());
  }

  // The next frame that asks an answer, past pauses and the texts beside the screen.
  std::string NextQuestion() {
    for (std::string m = Next(); !m.empty(); m = Next())
      if (m.rfind("{\"type\":\"frame\"", 0) == 0 && m.find("\"pause\":false") != std::string::npos) return m;
    return "";
  }

  beast::error_code Send(const std::string& text) {
    if (!ec_) ec_ = Run([&](auto done) { ws_.async_write(asio::buffer(text), done); });
    return ec_;
  }

  // Closes as a browser does when its page goes: a close frame, then the planner's answer.
  void Close() {
    if (ec_) return;
    Run([&](auto done) { ws_.async_close(websocket::close_code::going_away, done); });
    ec_ = websocket::error::closed;
  }

  // The connection cut without a close frame, as when the browser is killed.
  void Drop() {
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
    ec_ = asio::error::connection_aborted;
  }

 private:
  // Runs one asynchronous operation to its end (the timeouts above bound it). Not run(): the
  // stream's idle timer keeps the event loop busy when the operation is long done.
  template <class Start>
  beast::error_code Run(Start start) {
    bool done = false;
    beast::error_code result;
    start([&](beast::error_code ec, auto&&...) {
      result = ec;
      done = true;
    });
    ioc_.restart();
    while (!done && ioc_.run_one() > 0) {
    }
    return result;
  }

  asio::io_context ioc_;
  websocket::stream<beast::tcp_stream> ws_;
  beast::error_code ec_;
};

std::string FrameNumber(const std::string& message) {
  static const std::regex number(R"("frame":(\d+))");
  std::smatch m;
  return std::regex_search(message, m, number) ? m[1].str() : "";
}

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// --- Refusals ------------------------------------------------------------------------------

struct RequestCase {
  const char* what;
  std::string request;
  int status;
};

TEST(WebServer, ServesThePageItsScriptAndItsSocketOnlyWithTheTokenHostAndOrigin) {
  WebPlanner planner;
  ASSERT_TRUE(planner.Started()) << planner.Stderr();
  const std::string p = std::to_string(planner.Port()), t = planner.Token();
  const std::string host = "127.0.0.1:" + p, self = "http://" + host;
  std::string upper = t;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::vector<RequestCase> cases = {
      {"the page", Request("GET", "/?token=" + t, {{"Host", host}}), 200},
      {"the page by localhost", Request("GET", "/?token=" + t, {{"Host", "localhost:" + p}}), 200},
      {"the script", Request("GET", "/mesaform.js?token=" + t, {{"Host", host}}), 200},
      {"no token", Request("GET", "/", {{"Host", host}}), 403},
      {"an empty token", Request("GET", "/?token=", {{"Host", host}}), 403},
      {"a wrong token", Request("GET", "/?token=" + std::string(32, '0'), {{"Host", host}}), 403},
      {"the token one digit short", Request("GET", "/?token=" + t.substr(1), {{"Host", host}}), 403},
      {"the token with a digit more", Request("GET", "/?token=" + t + "0", {{"Host", host}}), 403},
      {"the token in capitals", Request("GET", "/?token=" + upper, {{"Host", host}}), 403},
      {"the script without the token", Request("GET", "/mesaform.js", {{"Host", host}}), 403},
      {"a foreign Host", Request("GET", "/?token=" + t, {{"Host", "attacker.example:" + p}}), 403},
      {"a Host with another port", Request("GET", "/?token=" + t, {{"Host", "127.0.0.1:1" + p}}), 403},
      {"a Host without port", Request("GET", "/?token=" + t, {{"Host", "127.0.0.1"}}), 403},
      {"no Host", Request("GET", "/?token=" + t, {}), 403},
      {"another file", Request("GET", "/etc/passwd?token=" + t, {{"Host", host}}), 404},
      {"a path above the page", Request("GET", "/../mesaform.js?token=" + t, {{"Host", host}}), 404},
      {"POST", Request("POST", "/?token=" + t, {{"Host", host}, {"Content-Length", "0"}}), 405},
      {"HEAD", Request("HEAD", "/?token=" + t, {{"Host", host}}), 405},
      {"a request with a body", Request("GET", "/?token=" + t, {{"Host", host}, {"Content-Length", "5"}}, "hello"),
       413},
      {"a request head over 8 KiB", Request("GET", "/?token=" + t, {{"Host", host}, {"X-Filler", std::string(9000, 'x')}}),
       431},
      {"the socket's path without upgrade", Request("GET", "/ws?token=" + t, {{"Host", host}}), 400},
      {"the socket from a foreign page", Request("GET", "/ws?token=" + t, Upgrade(host, "http://attacker.example")),
       403},
      {"the socket from another port", Request("GET", "/ws?token=" + t, Upgrade(host, "http://127.0.0.1:1" + p)),
       403},
      {"the socket from the other name", Request("GET", "/ws?token=" + t, Upgrade(host, "http://localhost:" + p)),
       403},
      {"the socket from an opaque origin", Request("GET", "/ws?token=" + t, Upgrade(host, "null")), 403},
      {"the socket without Origin", Request("GET", "/ws?token=" + t, Upgrade(host, "")), 403},
      {"the socket with a wrong token", Request("GET", "/ws?token=" + std::string(32, '1'), Upgrade(host, self)),
       403},
      {"the socket under a foreign Host", Request("GET", "/ws?token=" + t, Upgrade("attacker.example:" + p, self)),
       403},
      {"a socket elsewhere", Request("GET", "/?token=" + t, Upgrade(host, self)), 400},
  };
  for (const RequestCase& c : cases) {
    const Reply r = Ask(planner.Port(), c.request);
    EXPECT_EQ(r.status, c.status) << c.what;
    if (c.status != 200) {
      EXPECT_EQ(r.body.rfind("mesaform: ", 0), 0u) << c.what << ": " << r.body;
      EXPECT_EQ(r.body.find(t), std::string::npos) << c.what << ": the refusal tells the token";
      EXPECT_EQ(r.body.find("<script"), std::string::npos) << c.what;
    } else {
      EXPECT_NE(r.headers["Content-Security-Policy"].find("default-src 'none'"), std::string::npos)
          << c.what;
      EXPECT_EQ(r.headers["X-Content-Type-Options"], "nosniff") << c.what;
      EXPECT_EQ(r.headers[http::field::cache_control], "no-store") << c.what;
    }
  }
  // The page asks for its script with this start's token.
  const Reply page = Ask(planner.Port(), cases[0].request);
  EXPECT_NE(page.body.find("src=\"/mesaform.js?token=" + t + "\""), std::string::npos);
  EXPECT_EQ(page.headers[http::field::content_type].rfind("text/html", 0), 0u);
  EXPECT_EQ(Ask(planner.Port(), cases[2].request).headers[http::field::content_type].rfind("text/javascript", 0), 0u);

  // None of it ended the planner, and its page still gets the first question.
  EXPECT_TRUE(planner.Running()) << planner.Stderr();
  Page user(planner.Port(), t);
  ASSERT_TRUE(user.Open()) << user.Error().message();
  EXPECT_EQ(FrameNumber(user.NextQuestion()), "1");
}

TEST(WebServer, ListensOnTheLoopbackAddressOnly) {
  WebPlanner planner;
  ASSERT_TRUE(planner.Started()) << planner.Stderr();
  // All of 127.0.0.0/8 reaches this machine: a server bound to every address would answer at
  // 127.0.0.2 too.
  asio::io_context ioc;
  for (const char* other : {"127.0.0.2", "127.1.2.3"}) {
    tcp::socket s(ioc);
    beast::error_code ec;
    s.connect(Loopback(planner.Port(), other), ec);
    EXPECT_TRUE(ec) << "the planner answers at " << other;
  }
  tcp::socket s(ioc);
  beast::error_code ec;
  s.connect(Loopback(planner.Port()), ec);
  EXPECT_FALSE(ec) << ec.message();
  // The kernel's own word: the listening socket's local address is 127.0.0.1 (0100007F).
  std::ifstream tcp4("/proc/net/tcp");
  if (tcp4) {
    char port[8];
    std::snprintf(port, sizeof port, "%04X", planner.Port());
    int listening = 0;
    for (std::string line; std::getline(tcp4, line);) {
      std::istringstream fields(line);
      std::string slot, local, remote, state;
      fields >> slot >> local >> remote >> state;
      if (state != "0A" || local.substr(local.find(':') + 1) != port) continue;
      ++listening;
      EXPECT_EQ(local, std::string("0100007F:") + port);
    }
    EXPECT_EQ(listening, 1);
  }
}

TEST(WebServer, EachStartHasATokenOfItsOwn) {
  WebPlanner first, second;
  ASSERT_TRUE(first.Started() && second.Started()) << first.Stderr() << second.Stderr();
  for (const WebPlanner* p : {&first, &second}) {
    EXPECT_EQ(p->Token().size(), 32u) << "128 bits in hex";
    EXPECT_EQ(p->Token().find_first_not_of("0123456789abcdef"), std::string::npos);
  }
  EXPECT_NE(first.Token(), second.Token());
  const std::string host = "127.0.0.1:" + std::to_string(second.Port());
  EXPECT_EQ(Ask(second.Port(), Request("GET", "/?token=" + first.Token(), {{"Host", host}})).status, 403);
  EXPECT_EQ(Ask(second.Port(), Request("GET", "/?token=" + second.Token(), {{"Host", host}})).status, 200);
}

TEST(WebServer, ASecondPageIsToldWhyAndClosedAndTheFirstGoesOn) {
  WebPlanner planner;
  ASSERT_TRUE(planner.Started()) << planner.Stderr();
  Page first(planner.Port(), planner.Token());
  ASSERT_TRUE(first.Open()) << first.Error().message();
  EXPECT_EQ(FrameNumber(first.NextQuestion()), "1");

  Page second(planner.Port(), planner.Token());
  ASSERT_TRUE(second.Open()) << second.Error().message();
  const std::string told = second.Next();
  EXPECT_EQ(told.rfind("{\"type\":\"refused\",\"reason\":\"another page is already using this planner", 0), 0u) << told;
  // What the second page sends is not an answer, and then it is closed with the reason.
  second.Send("K");
  while (!second.Next().empty()) {
  }
  EXPECT_EQ(second.Error(), websocket::error::closed) << second.Error().message();
  EXPECT_EQ(second.CloseReason(), "another page is already using this planner");

  // The first page answers the title and gets the second question, not a frame for the "K".
  ASSERT_FALSE(first.Send(""));
  const std::string next = first.NextQuestion();
  EXPECT_EQ(FrameNumber(next), "2");
  EXPECT_NE(next.find("DATA FROM DISK"), std::string::npos) << next.substr(0, 300);
  EXPECT_TRUE(planner.Running()) << planner.Stderr();
}

TEST(WebServer, AnAnswerOverFourKilobytesEndsTheInput) {
  WebPlanner planner;
  ASSERT_TRUE(planner.Started()) << planner.Stderr();
  Page page(planner.Port(), planner.Token());
  ASSERT_TRUE(page.Open()) << page.Error().message();
  EXPECT_EQ(FrameNumber(page.NextQuestion()), "1");
  // 4096 bytes are still an answer (one that the title takes as Enter)...
  ASSERT_FALSE(page.Send(std::string(4096, ' ')));
  EXPECT_EQ(FrameNumber(page.NextQuestion()), "2");
  // ... one more and the connection ends, as does the planner's input.
  page.Send(std::string(4097, 'K'));
  while (!page.Next().empty()) {
  }
  EXPECT_EQ(page.Error(), websocket::error::closed) << page.Error().message();
  EXPECT_EQ(page.CloseReason().find("token"), std::string::npos);
  EXPECT_EQ(planner.Wait(), std::optional<int>(3)) << planner.Stderr();
  EXPECT_NE(planner.Stderr().find("mesaform: input ended (the page was closed)"), std::string::npos)
      << planner.Stderr();
}

// --- The end of input ----------------------------------------------------------------------

enum class Ending { PageClosed, ConnectionCut, Interrupted };

struct EndCase {
  const char* what;
  std::vector<std::string> answers;  // typed through the page before it goes
  Ending ending;
  int status;
  const char* recovery;  // what the recovery file starts with, or nullptr for none
  bool fromDisk = false;  // the example's problem file is in the folder
};

TEST(WebServer, ThePageGoingIsTheEndOfInputAndKeepsWhatWasTyped) {
  // The title, keyboard entry, two departments, the first one's name and area: the problem has
  // changed, and nothing of it was saved.
  const std::vector<std::string> typed = {"", "K", "2", "PRESS", "500"};
  const std::vector<EndCase> cases = {
      {"the page closed at the title", {}, Ending::PageClosed, 3, nullptr},
      {"the page closed at the first question", {""}, Ending::PageClosed, 3, nullptr},
      {"the page closed after typing", typed, Ending::PageClosed, 3, "2\r\n\"PRESS\",500\r\n"},
      {"the connection cut after typing", typed, Ending::ConnectionCut, 3, "2\r\n\"PRESS\",500\r\n"},
      {"the connection cut at the title", {}, Ending::ConnectionCut, 3, nullptr},
      {"Ctrl-C after typing", typed, Ending::Interrupted, 130, "2\r\n\"PRESS\",500\r\n"},
      // Read from disk and not changed: nothing to keep.
      {"the page closed after reading a problem", {"", "D", "plant.msf", ""}, Ending::PageClosed, 3, nullptr, true},
  };
  for (const EndCase& c : cases) {
    std::vector<std::filesystem::path> files;
    if (c.fromDisk) files.emplace_back(std::filesystem::path(MESAFORM_EXAMPLES_DIR) / "plant.msf");
    WebPlanner planner(files);
    ASSERT_TRUE(planner.Started()) << c.what << ": " << planner.Stderr();
    Page page(planner.Port(), planner.Token());
    ASSERT_TRUE(page.Open()) << c.what << ": " << page.Error().message();
    ASSERT_EQ(FrameNumber(page.NextQuestion()), "1") << c.what;
    std::string shown;
    for (std::size_t i = 0; i < c.answers.size(); ++i) {
      ASSERT_FALSE(page.Send(c.answers[i])) << c.what;
      shown = page.NextQuestion();
      ASSERT_EQ(FrameNumber(shown), std::to_string(i + 2)) << c.what;
    }
    if (c.fromDisk) {
      EXPECT_NE(shown.find("RELATIONSHIP CHART"), std::string::npos) << c.what << ": the problem was not read";
    }
    switch (c.ending) {
      case Ending::PageClosed: page.Close(); break;
      case Ending::ConnectionCut: page.Drop(); break;
      case Ending::Interrupted: ::kill(planner.Pid(), SIGINT); break;
    }
    EXPECT_EQ(planner.Wait(), std::optional<int>(c.status)) << c.what << ": " << planner.Stderr();
    if (c.ending != Ending::Interrupted) {
      EXPECT_NE(planner.Stderr().find("mesaform: input ended (the page was closed)"), std::string::npos)
          << c.what << ": " << planner.Stderr();
    }
    const std::filesystem::path recovery = planner.Dir() / "mesaform-recovery.txt";
    if (c.recovery == nullptr) {
      EXPECT_FALSE(std::filesystem::exists(recovery)) << c.what << ": " << ReadAll(recovery);
    } else {
      EXPECT_EQ(ReadAll(recovery).rfind(c.recovery, 0), 0u) << c.what << ": " << ReadAll(recovery);
      EXPECT_NE(planner.Stderr().find("mesaform-recovery.txt"), std::string::npos) << c.what << ": " << planner.Stderr();
    }
  }
}

}  // namespace
