// The web client against a real local server: answers, errors, the size cap, and replies
// that complete only from Poll; addresses, the browser fallback and the --date format.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/core/LocalDate.h"
#include "platform/net/Browser.h"
#include "platform/net/Http.h"
#include "tests/EngineFixture.h"

namespace motovia {
namespace {

// Sends HTTP requests over real loopback sockets to a server on its own thread, while the test
// thread plays the frame loop. Get hands back a reply at once; PollUntilDone then calls Poll until
// the reply's done flag is set, and only after that are ok, error and body compared. The later
// tests need no server: they check address building, the client set through SetHttpClient, the
// opener set through SetUrlOpener, and date parsing. Both setters change state that free functions
// use, so what one test installs stays in place until it is replaced.
class LocalServer {
 public:
  LocalServer() {
    server_.Get("/code", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("ABC.500", "text/plain");
    });
    server_.Get("/full", [](const httplib::Request&, httplib::Response& res) {
      // Exactly at the cap, which must still be accepted: the limit is inclusive.
      res.set_content(std::string(kMaxHttpAnswerBytes, 'x'), "text/plain");
    });
    server_.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
      // 5120 bytes, 1024 over the 4096 that the expected error names.
      res.set_content(std::string(5 * 1024, 'x'), "text/plain");
    });
    server_.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      res.set_content("late", "text/plain");
    });
    // Bound (and listening) before the thread starts: early requests wait in the backlog.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~LocalServer() {
    // stop() makes listen_after_bind return; joining first would wait forever.
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// Polls as frames would until the reply is done; the number of polls it took.
int PollUntilDone(HttpClient& client, const HttpReply& reply) {
  int polls = 0;
  // The bound keeps a reply that never completes from hanging the run: 20000 polls with a 1 ms
  // sleep each give up after at least 20 seconds, and the caller's checks then fail. A reply
  // already done costs 0 polls.
  for (; !reply.done && polls < 20000; ++polls) {
    client.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return polls;
}

TEST(HttpTest, CurlClientAnswersErrorsAndTheSizeCap) {
  LocalServer server;
  auto client = MakeCurlHttpClient();
  struct Case {
    const char* path;
    bool ok;
    const char* error;
    size_t bytes;
  };
  const Case cases[] = {
      {"/code", true, "", 7},
      {"/full", true, "", kMaxHttpAnswerBytes},
      {"/huge", false, "the answer is longer than 4096 bytes", 0},
      {"/missing", false, "HTTP 404", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto reply = client->Get(server.Url(c.path));
    EXPECT_FALSE(reply->done) << "nothing completes outside Poll";
    PollUntilDone(*client, *reply);
    ASSERT_TRUE(reply->done);
    EXPECT_EQ(reply->ok, c.ok);
    EXPECT_EQ(reply->error, c.error);
    // Failed requests must leave no partial or error-page text behind, hence size 0 for /huge and
    // /missing.
    EXPECT_EQ(reply->body.size(), c.bytes);
  }
  EXPECT_EQ(client->pending(), 0u);

  // Nothing listening: an error, not a hang.
  auto refused = client->Get("http://127.0.0.1:1/android-codes-return");
  PollUntilDone(*client, *refused);
  EXPECT_FALSE(refused->ok);
  EXPECT_FALSE(refused->error.empty());
}

TEST(HttpTest, FramesGoOnWhileAnAnswerIsSlow) {
  LocalServer server;
  auto client = MakeCurlHttpClient();
  auto reply = client->Get(server.Url("/slow"));
  // The server takes 300 ms; polled every millisecond, many frames pass meanwhile.
  const int polls = PollUntilDone(*client, *reply);
  // A Poll that blocked until the answer came would finish in a poll or two. The bound is far
  // below the 300 or so possible, since a 1 ms sleep can last longer on a busy machine.
  EXPECT_GT(polls, 20);
  EXPECT_EQ(reply->body, "late");
  // A client dropped with a request under way ends cleanly.
  auto unfinished = client->Get(server.Url("/slow"));
  // Gets the request going before the client is destroyed; the test still holds the reply, so its
  // flag can be read afterwards.
  client->Poll();
  client.reset();
  EXPECT_FALSE(unfinished->done);
}

// The network library is opened at the first request; one that cannot be used fails each
// request, from Poll like any other answer, saying why, and the game goes on.
TEST(HttpTest, ANetworkLibraryThatCannotBeUsedFailsEachRequestSayingWhy) {
  const struct {
    const char* library;
    const char* why;
  } cases[] = {
      {"libmotovia-no-such-library.so", "libmotovia-no-such-library.so"},
      {"libm.so.6", "it has no curl_global_init"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.library);
    auto client = MakeCurlHttpClient(kHttpTimeoutMs, c.library);
    for (int request = 0; request < 2; ++request) {
      auto reply = client->Get("http://127.0.0.1:1/android-codes-return");
      EXPECT_FALSE(reply->done) << "nothing completes outside Poll";
      EXPECT_EQ(client->pending(), 1u);
      client->Poll();
      ASSERT_TRUE(reply->done);
      EXPECT_FALSE(reply->ok);
      EXPECT_TRUE(reply->error.starts_with(std::string("the network library (") + c.library +
                                           ") cannot be used: "))
          << reply->error;
      EXPECT_NE(reply->error.find(c.why), std::string::npos) << reply->error;
      EXPECT_EQ(client->pending(), 0u);
    }
  }
}

TEST(HttpTest, AddressesAndTheNullClient) {
  // The base's trailing slash and the path's leading one must merge into a single slash.
  EXPECT_EQ(
      HttpUrl("https://www.motoviagame.com/", "/android-codes", {{"game", "vkd"}, {"write", "1"}}),
      "https://www.motoviagame.com/android-codes?game=vkd&write=1");
  // Escaping works on UTF-8 bytes, so é becomes %C3%A9, and & and = inside a value are escaped so
  // they can't split the query.
  EXPECT_EQ(HttpUrl("http://h", "/p", {{"a b", "é&="}}), "http://h/p?a%20b=%C3%A9%26%3D");
  // With no client set, Http() still returns a usable one that keeps the same rule: the failure
  // arrives at the next Poll, not inside Get.
  SetHttpClient(nullptr);
  auto reply = Http().Get("https://www.motoviagame.com/android-codes-return");
  EXPECT_FALSE(reply->done);
  Http().Poll();
  EXPECT_TRUE(reply->done);
  EXPECT_FALSE(reply->ok);
  EXPECT_EQ(reply->error, "no network in this run");
}

class BrowserTest : public EngineTest {};

TEST_F(BrowserTest, HeadlessAddressesGoToTheLog) {
  OpenUrl("https://www.youtube.com/@motoviagame");
  EXPECT_TRUE(LogHas("Open address: https://www.youtube.com/@motoviagame"));
  std::string opened;
  SetUrlOpener([&](const std::string& url) {
    opened = url;
    return true;
  });
  OpenUrl("javascript:alert(1)");
  EXPECT_EQ(opened, "") << "only web addresses reach the browser";
  OpenUrl("https://www.kestrova-jogos.com.br?ref=app_vkd");
  EXPECT_EQ(opened, "https://www.kestrova-jogos.com.br?ref=app_vkd");
  // The opener captures the local string by reference, so it must be removed before the test
  // returns.
  SetUrlOpener({});
}

TEST(LocalDateTest, DateFlagValues) {
  EXPECT_EQ(ParseLocalDate("2024-05-10"), (LocalDate{2024, 5, 10}));
  EXPECT_EQ(ParseLocalDate("2024-02-29"), (LocalDate{2024, 2, 29}));
  for (const char* bad :
       {"2023-02-29", "1900-02-29", "2024-13-01", "2024-00-10", "2024-04-31", "0999-01-01",
        "2024-5-10", "2024/05/10", "20240510", "", "2024-05-1x", "+024-05-10"})
    EXPECT_FALSE(ParseLocalDate(bad).has_value()) << bad;
  // Divisible by 400, so a leap year, unlike 1900 in the refused list, which is divisible by 100
  // only.
  EXPECT_EQ(ParseLocalDate("2000-02-29"), (LocalDate{2000, 2, 29}));
}

}  // namespace
}  // namespace motovia
