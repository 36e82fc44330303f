// motovia-codeservice --codes FILE [--host ADDRESS] [--port N]
//
// Serves the game's two gift-code requests over HTTP. Port 0 takes any free port; the first
// line on standard output says where it listens ("listening on 127.0.0.1:PORT"). Put it
// behind the site's HTTPS front and point the game's "codeServiceUrl" at that front.
#include <httplib.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "tools/codeservice/CodeService.h"

namespace {

constexpr const char* kGame = "vkd";

int Usage(const std::string& why) {
  std::fprintf(stderr,
               "motovia-codeservice: %s\n"
               "usage: motovia-codeservice --codes FILE [--host ADDRESS] [--port N]\n",
               why.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string codesFile;
  std::string host = "127.0.0.1";
  int port = 8080;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (i + 1 >= argc) return Usage(std::string(arg) + " needs a value");
    const std::string_view value = argv[++i];
    if (arg == "--codes") {
      codesFile = value;
    } else if (arg == "--host") {
      host = value;
    } else if (arg == "--port") {
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
      if (ec != std::errc() || end != value.data() + value.size() || port < 0 || port > 65535)
        return Usage("--port: \"" + std::string(value) + "\" is not a port number");
    } else {
      return Usage("unknown option " + std::string(arg));
    }
  }
  if (codesFile.empty()) return Usage("--codes is required");

  motovia::codeservice::CodeBook book;
  std::string error;
  if (!book.Load(codesFile, &error)) return Usage(error);

  httplib::Server server;
  // Answers are a few bytes: without this, Nagle's algorithm holds the body back until the
  // client's delayed acknowledgement, some 40 ms per request.
  server.set_tcp_nodelay(true);
  server.Get("/android-codes-return", [&book](const httplib::Request& req, httplib::Response& res) {
    if (req.get_param_value("game") != kGame) {
      res.status = 404;
      return;
    }
    if (auto offer = book.Offer()) {
      res.set_content(*offer, "text/plain");
    } else {
      res.status = 404;
    }
  });
  server.Get("/android-codes", [&book](const httplib::Request& req, httplib::Response& res) {
    if (req.get_param_value("game") != kGame || req.get_param_value("write") != "1") {
      res.status = 400;
      return;
    }
    std::string why;
    if (book.MarkOfferedUsed(&why)) {
      std::printf("write: the offered code is used now\n");
      std::fflush(stdout);
      res.set_content("OK", "text/plain");
    } else {
      std::fprintf(stderr, "motovia-codeservice: write: %s\n", why.c_str());
      res.status = 409;
    }
  });

  const int bound =
      port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
  if (bound < 0) {
    std::fprintf(stderr, "motovia-codeservice: cannot listen on %s:%d\n", host.c_str(), port);
    return 1;
  }
  std::printf("listening on %s:%d\n", host.c_str(), bound);
  std::fflush(stdout);
  return server.listen_after_bind() ? 0 : 1;
}
