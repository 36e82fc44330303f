// The service's public front: HTTP/1.1 on Boost.Beast, every socket asynchronous, so slow
// and idle clients cost a few bytes each instead of a thread. Store work runs on a pool of
// its own, off the threads that serve sockets.
//
//   GET /android-codes-return?game=vkd&rand=N    -> 200 "CODE.REWARD" or "CODE.REWARD.used"
//   GET /android-codes?game=vkd&write=1&code=C   -> 200 "CODE.REWARD" for the one claim that
//        pays, 409 "USED" after it, 404 "UNKNOWN", 400 without a code, 429 past the claim
//        limit, 403 from a web page whose origin is not allowed, 503 when the store fails
//   GET /healthz                                 -> 200 "ok", 503 when the store fails
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "codeservice/Store.h"

namespace motovia::codeservice {

struct ServerSettings {
  std::string host = "127.0.0.1";
  int port = 8080;
  // Web pages allowed to read and claim from another origin; "*" allows any.
  std::vector<std::string> allowedOrigins;
  // Addresses of the site's own HTTPS front: a connection from one is many players', so the
  // claim limit counts the address its X-Forwarded-For names, and the cap per address does
  // not apply to it. Anyone else's X-Forwarded-For is ignored.
  std::vector<std::string> trustedProxies;
  int claimsPerMinute = 10;
  int maxConnections = 4096;
  int maxPerAddress = 32;
  // How long a client has for a whole request head (and a keep-alive connection may idle),
  // a body, or taking an answer.
  double headTimeout = 5;
  double drainTimeout = 10;
  int threads = 2;
};

class Server {
 public:
  Server(Store& store, ServerSettings settings);
  ~Server();
  // Binds and listens; false, with the reason, when the address is taken or not ours.
  bool Listen(std::string* error);
  int port() const;
  // Serves until SIGTERM or SIGINT, then lets the requests in flight finish (closing idle
  // connections at once, and the rest after the drain timeout).
  void Run();

  // The listener, its connections and their limits; defined where they are served.
  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace motovia::codeservice
