// HTTP GET for the game's web services (the gift-code service). A request returns at once
// with a shared reply that fills in later: clients deliver answers only from Poll, which the
// runner calls once a frame on the main thread, so game code never sees another thread and
// no frame waits for the network.
//
// Clients: the curl client (the desktop's, or a headless run given --net), the browser's
// fetch client (a web page's), the null client
// (headless default: every request fails), and the scripted one for tests.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace motovia {

// Answers longer than this are refused: the game only ever asks for short codes.
constexpr std::size_t kMaxHttpAnswerBytes = 4096;
// A request that has not finished by then fails.
constexpr long kHttpTimeoutMs = 10000;

struct HttpReply {
  bool done = false;  // set once, from Poll; the fields below are final then
  bool ok = false;    // a 2xx answer within the limits
  long status = 0;    // the HTTP status, 0 when no answer came
  std::string body;   // the answer when ok
  std::string error;  // why not, when done and not ok
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Starts a GET of url; the reply is filled by a later Poll. Never null.
  virtual std::shared_ptr<const HttpReply> Get(const std::string& url) = 0;
  // Once a frame: moves transfers on without blocking and completes finished replies.
  virtual void Poll() = 0;
  // Requests started and not yet done.
  virtual std::size_t pending() const = 0;
};

// The client of this run; the null client until the app or a test sets another.
HttpClient& Http();
// Replaces the client; null restores the null client. Unfinished requests of the old one
// are dropped (their replies never complete).
void SetHttpClient(std::unique_ptr<HttpClient> client);

// The curl multi client, with the size cap above and a timeout (shorter ones for tests).
// The library is opened by its file name at the first request; one that cannot be opened
// fails every request with a reply that says why.
inline constexpr const char* kCurlLibrary = "libcurl.so.4";
std::unique_ptr<HttpClient> MakeCurlHttpClient(long timeoutMs = kHttpTimeoutMs,
                                               std::string library = kCurlLibrary);
// The real network of the program's platform, with the same timeout, cap and answers:
// the curl client on the desktop, the browser's fetch in a web page.
std::unique_ptr<HttpClient> MakeNetworkHttpClient();

// A client for tests: answers come from a function of the url, one Poll after the request.
// The function returns the reply to give (done is set for it).
using HttpScript = std::function<HttpReply(const std::string& url)>;
std::unique_ptr<HttpClient> MakeScriptedHttpClient(HttpScript script);

// base + path + "?" + the query pairs, each key and value percent-encoded.
std::string HttpUrl(const std::string& base, const std::string& path,
                    const std::vector<std::pair<std::string, std::string>>& query);

}  // namespace motovia
