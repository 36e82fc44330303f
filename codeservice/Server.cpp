#include "codeservice/Server.h"

#include <sys/resource.h>

#include <array>
#include <atomic>
// Boost 1.74's Asio uses std::exchange without including <utility> itself.
#include <utility>
// clang-format off
#include <boost/asio.hpp>
// clang-format on
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "codeservice/AccessLog.h"
#include "codeservice/Limits.h"

namespace motovia::codeservice {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// A game's request is one short line and a few headers.
constexpr size_t kMostHead = 4096;
constexpr size_t kMostBody = 1024;
constexpr int kMostRequestsPerConnection = 100;
// What a refused client's leftovers may cost before the connection is cut regardless.
constexpr size_t kMostDropped = 256 << 10;
// What the kernel may hold of connections not yet accepted (it caps this at somaxconn).
constexpr int kBacklog = 1024;
// Descriptors kept back from connections for the store, the log and the listener.
constexpr rlim_t kSpareDescriptors = 64;
constexpr int kStoreThreads = 4;
constexpr const char* kGame = "vkd";

using Clock = std::chrono::steady_clock;

Clock::duration Seconds(double seconds) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

struct Reply {
  int status = 200;
  std::string body;
};

// As many connections as the process may open, within what the operator set.
int ConnectionBudget(int wanted) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return wanted;
  if (limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    getrlimit(RLIMIT_NOFILE, &limit);
  }
  if (limit.rlim_cur == RLIM_INFINITY) return wanted;
  const rlim_t budget = limit.rlim_cur > kSpareDescriptors * 2 ? limit.rlim_cur - kSpareDescriptors
                                                               : limit.rlim_cur / 2;
  return static_cast<int>(std::min<rlim_t>(budget, static_cast<rlim_t>(wanted)));
}

}  // namespace

class Session;

struct Server::State {
  State(Store& s, ServerSettings set)
      : store(s),
        settings(std::move(set)),
        limits(ConnectionBudget(settings.maxConnections), settings.maxPerAddress),
        claims(settings.claimsPerMinute),
        log(stdout),
        io(std::max(1, settings.threads)),
        control(asio::make_strand(io)),
        acceptor(control),
        signals(control, SIGTERM, SIGINT),
        drainTimer(control),
        acceptRetry(control),
        storeWork(kStoreThreads) {}

  void Accept();
  void BeginDrain();
  void WaitForDrain();
  bool Trusted(const std::string& address) const {
    for (const std::string& proxy : settings.trustedProxies)
      if (proxy == address) return true;
    return false;
  }
  bool OriginAllowed(std::string_view origin) const {
    for (const std::string& allowed : settings.allowedOrigins)
      if (allowed == "*" || allowed == origin) return true;
    return false;
  }

  Store& store;
  ServerSettings settings;
  ConnectionLimits limits;
  ClaimLimiter claims;
  AccessLog log;
  std::atomic<bool> draining{false};
  Clock::time_point drainDeadline;
  std::mutex sessionsMutex;
  std::unordered_map<Session*, std::weak_ptr<Session>> sessions;

  asio::io_context io;
  asio::strand<asio::io_context::executor_type> control;
  tcp::acceptor acceptor;
  asio::signal_set signals;
  asio::steady_timer drainTimer;
  asio::steady_timer acceptRetry;
  asio::thread_pool storeWork;
};

// One client connection: reads a request head within the deadline, answers it, and waits for
// the next one on the same deadline, so an idle keep-alive connection closes by itself.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, Server::State& state, std::string address, bool proxy)
      : stream_(std::move(socket)),
        state_(state),
        address_(std::move(address)),
        proxy_(proxy),
        client_(address_) {}

  ~Session() {
    LeaveLimits();
    std::lock_guard lock(state_.sessionsMutex);
    state_.sessions.erase(this);
  }

  void Start() {
    {
      std::lock_guard lock(state_.sessionsMutex);
      state_.sessions.emplace(this, weak_from_this());
    }
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->ReadHead(); });
  }

  // On the way down: a connection waiting for a request closes now; one with a request in
  // hand answers it first and closes after.
  void Drain() {
    asio::post(stream_.get_executor(), [self = shared_from_this()] {
      if (self->reading_) self->stream_.cancel();
    });
  }

 private:
  void ReadHead() {
    if (state_.draining) return Close();
    parser_.emplace();
    parser_->header_limit(kMostHead);
    parser_->body_limit(kMostBody);
    origin_.clear();
    originAllowed_ = false;
    target_.clear();
    method_ = "-";
    reading_ = true;
    stream_.expires_after(Seconds(state_.settings.headTimeout));
    http::async_read_header(stream_, buffer_, *parser_,
                            beast::bind_front_handler(&Session::OnHead, shared_from_this()));
  }

  void OnHead(beast::error_code ec, size_t) {
    reading_ = false;
    started_ = Clock::now();
    if (ec == http::error::header_limit || ec == http::error::buffer_overflow)
      return Respond({431, "HEAD TOO LARGE"}, true);
    // The parser refuses a declared length past the cap as soon as the head is in.
    if (ec == http::error::body_limit) {
      const http::verb verb = parser_->get().method();
      method_ = std::string(parser_->get().method_string());
      if (verb == http::verb::get || verb == http::verb::options)
        return Respond({400, "NO BODY ALLOWED"}, true);
      return Respond({413, "BODY TOO LARGE"}, true);
    }
    // A closed, timed-out or cancelled connection has nobody to answer; a head that is not
    // HTTP gets one plain refusal.
    if (ec == http::error::end_of_stream || ec == http::error::partial_message ||
        ec == beast::error::timeout || ec == asio::error::operation_aborted ||
        ec == asio::error::eof || ec == asio::error::connection_reset)
      return Close();
    if (ec) return Respond({400, "BAD REQUEST"}, true);

    const auto& request = parser_->get();
    method_ = std::string(request.method_string());
    target_ = std::string(request.target());
    origin_ = std::string(request[http::field::origin]);
    client_ = proxy_ ? ForwardedFor(std::string(request["X-Forwarded-For"])) : address_;
    originAllowed_ = !origin_.empty() && state_.OriginAllowed(origin_);
    const boost::optional<uint64_t> length = parser_->content_length();
    const bool hasBody = parser_->chunked() || (length && *length > 0);
    if (request.method() == http::verb::get || request.method() == http::verb::options) {
      // The game's requests carry no body; one declared here is never read.
      if (hasBody) return Respond({400, "NO BODY ALLOWED"}, true);
      return Route();
    }
    if (length && *length > kMostBody) return Respond({413, "BODY TOO LARGE"}, true);
    if (!hasBody) return Respond({405, "METHOD NOT ALLOWED"}, false);
    stream_.expires_after(Seconds(state_.settings.headTimeout));
    http::async_read(stream_, buffer_, *parser_,
                     beast::bind_front_handler(&Session::OnBody, shared_from_this()));
  }

  void OnBody(beast::error_code ec, size_t) {
    if (ec == http::error::body_limit) return Respond({413, "BODY TOO LARGE"}, true);
    if (ec) return Close();
    Respond({405, "METHOD NOT ALLOWED"}, false);
  }

  void Route() {
    const std::string_view path = TargetPath(target_);
    const bool ours =
        path == "/android-codes-return" || path == "/android-codes" || path == "/healthz";
    if (parser_->get().method() == http::verb::options)
      return ours ? Respond({204, ""}, false) : Respond({404, "NOT FOUND"}, false);

    if (path == "/healthz") {
      return Work([](Store& store) {
        return store.Healthy() ? Reply{200, "ok"} : Reply{503, "UNAVAILABLE"};
      });
    }
    if (path == "/android-codes-return") {
      if (QueryValue(target_, "game") != kGame) return Respond({404, ""}, false);
      return Work([](Store& store) {
        bool failed = false;
        const std::optional<CodeEntry> offer = store.Offer(&failed);
        if (failed) return Reply{503, "UNAVAILABLE"};
        if (!offer) return Reply{404, ""};
        return Reply{200, OfferText(*offer)};
      });
    }
    if (path == "/android-codes") {
      if (QueryValue(target_, "game") != kGame || QueryValue(target_, "write") != "1")
        return Respond({400, "BAD REQUEST"}, false);
      // A page on an origin the operator did not name cannot spend its visitors' addresses
      // on claims; the game itself sends no Origin.
      if (!origin_.empty() && !originAllowed_) return Respond({403, "FORBIDDEN ORIGIN"}, false);
      if (!state_.claims.Take(LimitKey(client_))) return Respond({429, "TOO MANY CLAIMS"}, false);
      std::string code = QueryValue(target_, "code");
      if (code.empty()) return Respond({400, "NO CODE"}, false);
      if (!IsValidCode(code)) return Respond({404, "UNKNOWN"}, false);
      return Work([code = std::move(code)](Store& store) {
        const Claim claim = store.ClaimCode(code);
        switch (claim.outcome) {
          case ClaimOutcome::Paid:
            return Reply{200, code + "." + RewardText(claim.reward)};
          case ClaimOutcome::Used:
            return Reply{409, "USED"};
          case ClaimOutcome::Unknown:
            return Reply{404, "UNKNOWN"};
          case ClaimOutcome::Failed:
            break;
        }
        return Reply{503, "UNAVAILABLE"};
      });
    }
    Respond({404, "NOT FOUND"}, false);
  }

  void Work(std::function<Reply(Store&)> job) {
    asio::post(state_.storeWork, [self = shared_from_this(), job = std::move(job)] {
      Reply reply = job(self->state_.store);
      asio::post(self->stream_.get_executor(),
                 [self, reply = std::move(reply)] { self->Respond(reply, false); });
    });
  }

  void Respond(const Reply& reply, bool close) {
    response_ = {};
    response_.version(11);
    response_.result(static_cast<unsigned>(reply.status));
    response_.set(http::field::server, "motovia-codeservice");
    response_.set(http::field::content_type, "text/plain; charset=utf-8");
    response_.set(http::field::cache_control, "no-store");
    if (originAllowed_) {
      response_.set(http::field::access_control_allow_origin, origin_);
      response_.set(http::field::vary, "Origin");
      if (reply.status == 204) {
        response_.set(http::field::access_control_allow_methods, "GET, OPTIONS");
        response_.set(http::field::access_control_max_age, "600");
      }
    }
    if (reply.status == 429) {
      const int perMinute = std::max(1, state_.settings.claimsPerMinute);
      response_.set(http::field::retry_after, std::to_string((60 + perMinute - 1) / perMinute));
    }
    ++requests_;
    refused_ = close;
    keepAlive_ = !close && !state_.draining && requests_ < kMostRequestsPerConnection && parser_ &&
                 parser_->is_header_done() && parser_->keep_alive();
    response_.keep_alive(keepAlive_);
    response_.body() = reply.body;
    response_.prepare_payload();
    stream_.expires_after(Seconds(state_.settings.headTimeout));
    http::async_write(stream_, response_,
                      beast::bind_front_handler(&Session::OnWrite, shared_from_this()));
  }

  void OnWrite(beast::error_code ec, size_t) {
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started_).count();
    state_.log.Write(client_, proxy_ ? address_ : std::string(), method_, target_,
                     response_.result_int(), response_.body().size(), ms);
    if (ec) return Close();
    if (refused_) return Linger();
    if (!keepAlive_) return Close();
    ReadHead();
  }

  // The last address of the header is the one the trusted front saw; the ones before it are
  // the client's own say. A front that names none leaves the front's own address.
  std::string ForwardedFor(std::string_view header) const {
    const size_t comma = header.rfind(',');
    std::string_view last = comma == std::string_view::npos ? header : header.substr(comma + 1);
    while (!last.empty() && last.front() == ' ') last.remove_prefix(1);
    while (!last.empty() && last.back() == ' ') last.remove_suffix(1);
    beast::error_code ec;
    const asio::ip::address parsed = asio::ip::make_address(std::string(last), ec);
    return ec ? address_ : parsed.to_string();
  }

  // The connection stops counting against its address as its socket closes, not when the
  // last handler lets the session go: a client that reads the end of one answer and opens
  // its next connection at once must find its place free.
  void Close() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    stream_.close();
    LeaveLimits();
  }

  void LeaveLimits() {
    if (left_) return;
    left_ = true;
    state_.limits.Leave(LimitKey(address_), !proxy_);
  }

  // After a refusal the client may still be sending what was refused; closing on unread bytes
  // resets the connection, and the reset can destroy the answer before the client reads it.
  // So the rest is read and dropped for a short while, into a fixed buffer, then closed.
  void Linger() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    stream_.expires_after(std::chrono::milliseconds(500));
    DropInput();
  }

  void DropInput() {
    stream_.async_read_some(asio::buffer(drop_),
                            [self = shared_from_this()](beast::error_code ec, size_t got) {
                              self->dropped_ += got;
                              if (ec || self->dropped_ > kMostDropped) return self->stream_.close();
                              self->DropInput();
                            });
  }

  beast::tcp_stream stream_;
  Server::State& state_;
  const std::string address_;
  const bool proxy_;
  std::string client_;
  beast::flat_buffer buffer_{kMostHead + kMostBody};
  std::optional<http::request_parser<http::string_body>> parser_;
  http::response<http::string_body> response_;
  std::string method_ = "-";
  std::string target_;
  std::string origin_;
  bool originAllowed_ = false;
  bool reading_ = false;
  bool keepAlive_ = false;
  bool refused_ = false;
  bool left_ = false;  // the connection's place in the limits given back
  int requests_ = 0;
  size_t dropped_ = 0;
  std::array<char, 4096> drop_;
  Clock::time_point started_ = Clock::now();
};

void Server::State::Accept() {
  acceptor.async_accept(asio::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted || draining) return;
    if (ec) {
      // Out of descriptors, most likely: try again shortly instead of spinning.
      acceptRetry.expires_after(std::chrono::milliseconds(50));
      acceptRetry.async_wait([this](beast::error_code) { Accept(); });
      return;
    }
    beast::error_code peerError;
    const tcp::endpoint peer = socket.remote_endpoint(peerError);
    std::string address = peerError ? std::string("?") : peer.address().to_string();
    const bool proxy = !peerError && Trusted(address);
    if (!peerError && limits.Enter(LimitKey(address), !proxy)) {
      socket.set_option(tcp::no_delay(true), peerError);
      std::make_shared<Session>(std::move(socket), *this, std::move(address), proxy)->Start();
    } else {
      socket.close(peerError);
    }
    Accept();
  });
}

void Server::State::BeginDrain() {
  if (draining.exchange(true)) return;
  std::fprintf(stderr, "motovia-codeservice: stopping: finishing %d open connection(s)\n",
               limits.Open());
  beast::error_code ec;
  acceptor.close(ec);
  acceptRetry.cancel();
  std::vector<std::shared_ptr<Session>> open;
  {
    std::lock_guard lock(sessionsMutex);
    for (auto& [raw, weak] : sessions)
      if (auto session = weak.lock()) open.push_back(std::move(session));
  }
  for (const auto& session : open) session->Drain();
  drainDeadline = Clock::now() + Seconds(settings.drainTimeout);
  WaitForDrain();
}

void Server::State::WaitForDrain() {
  if (limits.Open() == 0 || Clock::now() >= drainDeadline) {
    io.stop();
    return;
  }
  drainTimer.expires_after(std::chrono::milliseconds(20));
  drainTimer.async_wait([this](beast::error_code) { WaitForDrain(); });
}

Server::Server(Store& store, ServerSettings settings)
    : state_(std::make_unique<State>(store, std::move(settings))) {}

Server::~Server() = default;

bool Server::Listen(std::string* error) {
  State& s = *state_;
  beast::error_code ec;
  tcp::resolver resolver(s.io);
  const auto found = resolver.resolve(s.settings.host, std::to_string(s.settings.port),
                                      tcp::resolver::passive | tcp::resolver::numeric_service, ec);
  if (ec || found.empty()) {
    *error = "cannot listen on " + s.settings.host + ": " + ec.message();
    return false;
  }
  const tcp::endpoint endpoint = found.begin()->endpoint();
  const std::string where = s.settings.host + ":" + std::to_string(s.settings.port);
  // SO_REUSEADDR lets a restart bind beside its predecessor's closing connections; on Linux
  // it never lets a second listener share the port, and SO_REUSEPORT, which would, stays off.
  s.acceptor.open(endpoint.protocol(), ec);
  if (!ec) s.acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) s.acceptor.bind(endpoint, ec);
  if (!ec) s.acceptor.listen(kBacklog, ec);
  if (ec) {
    *error = "cannot listen on " + where + ": " + ec.message();
    return false;
  }
  return true;
}

int Server::port() const { return state_->acceptor.local_endpoint().port(); }

void Server::Run() {
  State& s = *state_;
  std::signal(SIGPIPE, SIG_IGN);
  s.signals.async_wait([&s](beast::error_code ec, int) {
    if (!ec) s.BeginDrain();
  });
  asio::dispatch(s.control, [&s] { s.Accept(); });
  std::vector<std::thread> threads;
  for (int i = 1; i < s.settings.threads; ++i) threads.emplace_back([&s] { s.io.run(); });
  s.io.run();
  for (std::thread& thread : threads) thread.join();
  s.storeWork.join();
}

}  // namespace motovia::codeservice
