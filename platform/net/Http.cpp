/*
 * Keeps the one HTTP client the program uses, and supplies two clients that need no network. Both
 * queue a reply in Get and finish it in the next Poll, so callers meet the same delay as with real
 * transfers. Callers reach the current client through a shared slot, which holds the failing
 * client until another is set. The URL builder stands apart from this state.
 */
#include "platform/net/Http.h"

#include <cstdio>

namespace motovia {

namespace {

// Completes every request with a failure, from Poll like a real client.
class NullHttpClient : public HttpClient {
 public:
  std::shared_ptr<const HttpReply> Get(const std::string&) override {
    auto reply = std::make_shared<HttpReply>();
    waiting_.push_back(reply);
    return reply;
  }
  void Poll() override {
    std::vector<std::shared_ptr<HttpReply>> due;
    due.swap(waiting_);
    for (auto& reply : due) {
      reply->error = "no network in this run";
      reply->done = true;
    }
  }
  std::size_t pending() const override { return waiting_.size(); }

 private:
  std::vector<std::shared_ptr<HttpReply>> waiting_;
};

class ScriptedHttpClient : public HttpClient {
 public:
  explicit ScriptedHttpClient(HttpScript script) : script_(std::move(script)) {}
  std::shared_ptr<const HttpReply> Get(const std::string& url) override {
    auto reply = std::make_shared<HttpReply>();
    waiting_.emplace_back(url, reply);
    return reply;
  }
  void Poll() override {
    // The queue is emptied before the script runs, so a Get made from inside the script waits for
    // the next Poll and cannot disturb this loop.
    auto due = std::move(waiting_);
    waiting_.clear();
    for (auto& [url, reply] : due) {
      *reply = script_ ? script_(url) : HttpReply{};
      // Also covers an empty script, whose default reply is not ok and has no error text.
      if (!reply->ok && reply->error.empty()) reply->error = "scripted failure";
      reply->done = true;
    }
  }
  std::size_t pending() const override { return waiting_.size(); }

 private:
  HttpScript script_;
  std::vector<std::pair<std::string, std::shared_ptr<HttpReply>>> waiting_;
};

std::unique_ptr<HttpClient>& Current() {
  static std::unique_ptr<HttpClient> client = std::make_unique<NullHttpClient>();
  return client;
}

// Works byte by byte, so a space becomes "%20" and a two-byte UTF-8 letter becomes two groups. The
// unsigned type matters: a negative char would print as more than two digits.
std::string PercentEncoded(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace

HttpClient& Http() { return *Current(); }

void SetHttpClient(std::unique_ptr<HttpClient> client) {
  // The old client is destroyed here, so a reference kept from an earlier Http() call dangles.
  Current() = client ? std::move(client) : std::make_unique<NullHttpClient>();
}

std::unique_ptr<HttpClient> MakeScriptedHttpClient(HttpScript script) {
  return std::make_unique<ScriptedHttpClient>(std::move(script));
}

// Trailing slashes of base go, but none is added before path. Base "host//", path "/code" and the
// pairs a="1 2", b="x" give "host/code?a=1%202&b=x"; without pairs there is no "?".
std::string HttpUrl(const std::string& base, const std::string& path,
                    const std::vector<std::pair<std::string, std::string>>& query) {
  std::string url = base;
  while (!url.empty() && url.back() == '/') url.pop_back();
  url += path;
  char joint = '?';
  for (const auto& [key, value] : query) {
    url += joint + PercentEncoded(key) + "=" + PercentEncoded(value);
    joint = '&';
  }
  return url;
}

}  // namespace motovia
