// Browser front end: an HTTP and WebSocket server on one loopback port (Boost.Beast over Asio),
// serving the page and its script from the program and carrying frames out and answers in over
// one WebSocket. It has no thread of its own: the server runs only while the planner waits for
// an answer or pauses, which is the only time there is anything to serve, so the planner stays
// single-threaded as with the other front ends.
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "screen/front_ends.h"
#include "screen/web_assets.h"
#include "screen/web_protocol.h"

namespace mesa {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Request = http::request<http::empty_body>;
using Clock = std::chrono::steady_clock;

// Requests being read or answered at once; a further connection is closed at once, so that a
// flood of idle connections cannot starve the page.
constexpr int MaxHttpConnections = 16;
// A request head must arrive within this time.
constexpr auto RequestTimeout = std::chrono::seconds(10);
// Answers typed ahead of the questions; more are dropped (the page sends one per question).
constexpr std::size_t MaxQueuedAnswers = 64;
// How long the end of the session waits for the page to hear that the planner has ended.
constexpr auto CloseWait = std::chrono::milliseconds(500);

class WebFrontEnd;

std::string_view Sv(beast::string_view s) { return {s.data(), s.size()}; }

// The WebSocket of a page. The first one accepted is the user's; any later one only hears why
// it is refused and is closed.
class Client : public std::enable_shared_from_this<Client> {
 public:
  Client(WebFrontEnd& owner, tcp::socket socket, bool refused)
      : owner_(owner), ws_(std::move(socket)), refused_(refused) {}

  void Accept(Request request);
  void Send(std::string message);
  // A close frame with `reason`, after what is queued.
  void Close(std::string reason);
  bool Closed() const { return closed_; }
  void Detach() { detached_ = true; }

 private:
  void Read();
  void WriteNext();

  WebFrontEnd& owner_;
  websocket::stream<beast::tcp_stream> ws_;
  bool refused_;
  Request request_;
  beast::flat_buffer buffer_;
  std::deque<std::string> out_;
  bool open_ = false, writing_ = false, closing_ = false, closed_ = false, detached_ = false;
  std::string closeReason_;
};

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  HttpConnection(WebFrontEnd& owner, tcp::socket socket) : owner_(owner), stream_(std::move(socket)) {}
  void Start();

 private:
  void OnRead(beast::error_code ec);
  void Respond(http::status status, std::string_view type, std::string body);

  WebFrontEnd& owner_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  http::request_parser<http::empty_body> parser_;
  http::response<http::string_body> response_;
};

class WebFrontEnd : public FrontEnd {
 public:
  WebFrontEnd(int port, std::ostream& notice) : token_(NewToken()) {
    beast::error_code ec;
    const tcp::endpoint where(asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(port));
    acceptor_.open(where.protocol(), ec);
    if (!ec) acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor_.bind(where, ec);
    if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
      throw SessionEnd("mesaform: cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + ec.message(), 2);
    port_ = acceptor_.local_endpoint().port();
    signals_.async_wait([this](beast::error_code e, int sig) {
      if (!e) signal_ = sig;
    });
    Accept();
    notice << "mesaform: open http://127.0.0.1:" << port_ << "/?token=" << token_ << std::endl;
  }

  ~WebFrontEnd() override {
    // Tell the page why nothing more comes, and give the close a moment to get out.
    try {
      if (client_ && !client_->Closed()) {
        client_->Close("the planner has ended");
        const auto until = std::chrono::steady_clock::now() + CloseWait;
        while (!client_->Closed() && ioc_.run_one_until(until) > 0) {
        }
      }
      if (client_) client_->Detach();
    } catch (...) {
    }
  }

  std::string ReadLine(const Screen& screen, int frame) override {
    Show(FrameMessage(screen, frame, false));
    while (answers_.empty()) {
      EndIfAsked(screen);
      ioc_.run_one();
    }
    auto [line, arrived] = std::move(answers_.front());
    answers_.pop_front();
    answered_ = arrived;
    return line;
  }

  void Pause(const Screen& screen, int idleCount) override {
    Show(FrameMessage(screen, 0, true));
    // 1000 idle counts are about half a second, as on the terminal.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(idleCount / 2);
    while (signal_ == 0 && ioc_.run_one_until(until) > 0) {
    }
    if (signal_ != 0) EndIfAsked(screen);
  }

  void ShowBeside(BesideKind what, std::string_view text) override {
    std::string& kept = what == BesideKind::LayoutSvg ? layout_ : table_;
    kept = BesideMessage(what, text);
    if (client_) client_->Send(kept);
  }

  // --- Called by the connections ---------------------------------------------------------------
  const std::string& Token() const { return token_; }
  int Port() const { return port_; }
  asio::io_context& Io() { return ioc_; }
  void HttpDone() { --httpConnections_; }

  // A WebSocket that passed the checks: the user's page when it is the first, else refused.
  void Upgrade(tcp::socket socket, Request request) {
    const bool refused = client_ != nullptr || hadClient_;
    auto client = std::make_shared<Client>(*this, std::move(socket), refused);
    if (!refused) {
      client_ = client;
      hadClient_ = true;
      if (!layout_.empty()) client->Send(layout_);
      if (!table_.empty()) client->Send(table_);
      if (!frame_.empty()) client->Send(frame_);
    }
    client->Accept(std::move(request));
  }

  void Answer(const Client& from, std::string line) {
    if (&from != client_.get() || answers_.size() >= MaxQueuedAnswers) return;
    answers_.emplace_back(std::move(line), Clock::now());
  }

  void Gone(const Client& who) {
    if (&who == client_.get()) pageClosed_ = true;
  }

 private:
  void Accept() {
    acceptor_.async_accept([this](beast::error_code ec, tcp::socket socket) {
      if (!ec) {
        if (httpConnections_ >= MaxHttpConnections) {
          socket.close(ec);
        } else {
          ++httpConnections_;
          // Frames are single messages waiting for nothing: send them at once.
          socket.set_option(tcp::no_delay(true), ec);
          std::make_shared<HttpConnection>(*this, std::move(socket))->Start();
        }
      }
      Accept();
    });
  }

  void Show(std::string message) {
    if (timing_ && answered_) {
      const auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - *answered_).count();
      message.insert(message.size() - 1, ",\"served_us\":" + std::to_string(us));
    }
    frame_ = std::move(message);
    if (client_) client_->Send(frame_);
  }

  void EndIfAsked(const Screen& screen) {
    if (signal_ != 0) {
      screen.RunRecoveryHook();
      throw Terminated(signal_);
    }
    if (pageClosed_) {
      screen.RunRecoveryHook();
      throw SessionEnd("mesaform: input ended (the page was closed)", 3);
    }
  }

  asio::io_context ioc_;
  tcp::acceptor acceptor_{ioc_};
  asio::signal_set signals_{ioc_, SIGINT, SIGTERM, SIGHUP};
  std::string token_;
  int port_ = 0;
  int httpConnections_ = 0;
  std::shared_ptr<Client> client_;
  bool hadClient_ = false, pageClosed_ = false;
  int signal_ = 0;
  std::deque<std::pair<std::string, Clock::time_point>> answers_;  // with the time each arrived
  // With MESAFORM_WEB_TIMING set (the browser test sets it), each frame after an answer also
  // carries "served_us": microseconds from that answer's arrival to the frame sent, so that the
  // test can tell the planner's share of the time from the browser's.
  const bool timing_ = std::getenv("MESAFORM_WEB_TIMING") != nullptr;
  std::optional<Clock::time_point> answered_;
  std::string frame_, layout_, table_;  // the last of each, for a page that connects later
};

// --- HTTP --------------------------------------------------------------------------------------

void HttpConnection::Start() {
  parser_.header_limit(static_cast<std::uint32_t>(MaxRequestHead));
  parser_.body_limit(0);
  stream_.expires_after(RequestTimeout);
  http::async_read(stream_, buffer_, parser_,
                   [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
}

void HttpConnection::OnRead(beast::error_code ec) {
  if (ec) {
    if (ec == http::error::body_limit)
      return Respond(http::status::payload_too_large, "text/plain", "mesaform: requests have no body\n");
    if (ec == http::error::header_limit)
      return Respond(http::status::request_header_fields_too_large, "text/plain",
                     "mesaform: the request head is too large\n");
    owner_.HttpDone();
    return;
  }
  const Request& req = parser_.get();
  WebRequest r;
  r.method = Sv(req.method_string());
  r.target = Sv(req.target());
  r.host = Sv(req[http::field::host]);
  r.origin = Sv(req[http::field::origin]);
  r.upgrade = websocket::is_upgrade(req);
  const WebVerdict v = JudgeRequest(r, owner_.Token(), owner_.Port());
  switch (v.route) {
    case WebRoute::Page: {
      std::string page(WebPageHtml());
      const std::size_t at = page.find("@TOKEN@");
      if (at != std::string::npos) page.replace(at, 7, owner_.Token());
      return Respond(http::status::ok, "text/html; charset=utf-8", std::move(page));
    }
    case WebRoute::Script:
      return Respond(http::status::ok, "text/javascript; charset=utf-8", std::string(WebPageScript()));
    case WebRoute::Socket:
      stream_.expires_never();
      owner_.HttpDone();
      owner_.Upgrade(stream_.release_socket(), parser_.release());
      return;
    case WebRoute::Refused:
      return Respond(static_cast<http::status>(v.status), "text/plain",
                     "mesaform: refused: " + v.reason + "\n");
  }
}

void HttpConnection::Respond(http::status status, std::string_view type, std::string body) {
  response_.result(status);
  response_.version(11);
  response_.set(http::field::content_type, beast::string_view(type.data(), type.size()));
  response_.set(http::field::cache_control, "no-store");
  response_.set("X-Content-Type-Options", "nosniff");
  response_.set("Referrer-Policy", "no-referrer");
  response_.set("Content-Security-Policy",
                "default-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
                "connect-src 'self'; img-src 'self' data:; frame-ancestors 'none'; base-uri 'none'; "
                "form-action 'none'");
  response_.keep_alive(false);
  response_.body() = std::move(body);
  response_.prepare_payload();
  http::async_write(stream_, response_, [self = shared_from_this()](beast::error_code, std::size_t) {
    beast::error_code ignored;
    self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    self->owner_.HttpDone();
  });
}

// --- WebSocket ---------------------------------------------------------------------------------

void Client::Accept(Request request) {
  request_ = std::move(request);
  ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
  ws_.read_message_max(MaxClientMessage);
  // A frame goes out as one WebSocket frame in one write, not cut into pieces of the write
  // buffer's size that each wait for the event loop to send the next.
  ws_.auto_fragment(false);
  ws_.async_accept(request_, [self = shared_from_this()](beast::error_code ec) {
    if (ec) {
      self->closed_ = true;
      if (!self->detached_) self->owner_.Gone(*self);
      return;
    }
    self->open_ = true;
    if (self->refused_) {
      self->Send("{\"type\":\"refused\",\"reason\":\"another page is already using this planner; "
                 "close this one\"}");
      self->Close("another page is already using this planner");
    }
    self->Read();
    self->WriteNext();
  });
}

void Client::Send(std::string message) {
  if (closing_ || closed_) return;
  out_.push_back(std::move(message));
  WriteNext();
}

void Client::Close(std::string reason) {
  if (closing_ || closed_) return;
  closing_ = true;
  closeReason_ = std::move(reason);
  WriteNext();
}

void Client::WriteNext() {
  if (!open_ || writing_ || closed_) return;
  if (!out_.empty()) {
    writing_ = true;
    ws_.text(true);
    ws_.async_write(asio::buffer(out_.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
      self->writing_ = false;
      self->out_.pop_front();
      if (ec) return;  // the read side reports the end
      self->WriteNext();
    });
    return;
  }
  if (closing_) {
    writing_ = true;
    websocket::close_reason why(websocket::close_code::normal);
    why.reason = closeReason_;
    ws_.async_close(why, [self = shared_from_this()](beast::error_code) {
      self->writing_ = false;
      self->closed_ = true;
    });
  }
}

void Client::Read() {
  ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
    if (ec) {
      // Closed by the page, a broken connection or a message over the limit: the end of input.
      self->closed_ = true;
      if (!self->detached_) self->owner_.Gone(*self);
      return;
    }
    if (self->ws_.got_text() && !self->refused_) {
      std::string line = beast::buffers_to_string(self->buffer_.data());
      // One answer is one line, as in the transcript.
      line.erase(std::min(line.find_first_of("\r\n"), line.size()));
      if (!self->detached_) self->owner_.Answer(*self, std::move(line));
    }
    self->buffer_.consume(self->buffer_.size());
    self->Read();
  });
}

}  // namespace

std::unique_ptr<FrontEnd> MakeWebFrontEnd(int port, std::ostream& notice) {
  return std::make_unique<WebFrontEnd>(port, notice);
}

}  // namespace mesa
