// The service as the game, a web page and an abusive client meet it: the binary serving on a
// free port of 127.0.0.1, against either store.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "Books.h"

namespace codeservice_test {
namespace {

// The code goes into the target unescaped, so a test can send its own escapes, such as "%41BC" for
// "ABC".
std::string Claim(const std::string& code) {
  return "/android-codes?game=vkd&write=1&code=" + code;
}
constexpr const char* kRead = "/android-codes-return?game=vkd&rand=17";

// Codes are added in list order, which is the order the service offers them in. A failed ASSERT
// leaves only this helper; the calling test goes on.
void AddCodes(const std::string& db,
              std::initializer_list<std::pair<const char*, const char*>> codes) {
  for (const auto& [code, reward] : codes) {
    const Exit added = RunTool({"--db", db, "add", code, reward});
    ASSERT_EQ(added.status, 0) << added.err;
  }
}

using ServiceTest = BookTest;

TEST_P(ServiceTest, ReadsOfferTheCodeAndOnlyTheFirstClaimOfItPays) {
  const std::string db = NewBook();
  AddCodes(db, {{"ABC", "500"}, {"DEF", "250.5"}});
  // The table sends eleven requests to /android-codes, one more than the ten claims a minute that
  // a service started without this option allows, so the limit is raised out of the way.
  Service service(db, {"--claims-per-minute", "100"});
  ASSERT_GT(service.port(), 0);
  struct Case {
    std::string target;
    int status;
    const char* body;
  };
  // The rows run in order against one book and build on each other. Reads and failed claims leave
  // ABC on offer; its first claim pays and moves the offer to DEF; "%41BC" decodes to the same,
  // now used, code. With both codes claimed, a read still answers with the last one, marked
  // ".used".
  const Case cases[] = {
      {kRead, 200, "ABC.500"},
      {"/android-codes-return?game=other&rand=1", 404, ""},
      {"/android-codes?game=vkd&write=1", 400, "NO CODE"},
      {Claim(""), 400, "NO CODE"},
      {"/android-codes?game=vkd&code=ABC", 400, "BAD REQUEST"},
      {"/android-codes?game=xyz&write=1&code=ABC", 400, "BAD REQUEST"},
      {Claim("ZZZ"), 404, "UNKNOWN"},
      {Claim("A%2EB"), 404, "UNKNOWN"},
      {Claim("abc"), 404, "UNKNOWN"},
      {kRead, 200, "ABC.500"},
      {Claim("ABC"), 200, "ABC.500"},
      {Claim("ABC"), 409, "USED"},
      {Claim("%41BC"), 409, "USED"},
      {kRead, 200, "DEF.250.5"},
      {Claim("DEF"), 200, "DEF.250.5"},
      {kRead, 200, "DEF.250.5.used"},
      {"/healthz", 200, "ok"},
      {"/elsewhere", 404, "NOT FOUND"},
  };
  for (const Case& c : cases) {
    Response response = Get(service.port(), c.target);
    EXPECT_EQ(response.status, c.status) << c.target;
    EXPECT_EQ(response.body, c.body) << c.target;
    EXPECT_EQ(response.headers["cache-control"], "no-store") << c.target;
  }
  const Exit stopped = service.Stop();
  EXPECT_EQ(stopped.status, 0) << stopped.err;
  // One access line a request, and never a code in the clear: the answers' codes are not
  // logged and a claimed code shows as its tag, the same tag each time.
  const std::string log = stopped.out.substr(stopped.out.find('\n') + 1);
  // The first line of output, which names the port, was cut off above, so the eighteen rows must
  // leave exactly eighteen newlines.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), static_cast<long>(std::size(cases)));
  for (const char* code : {"ABC", "DEF", "ZZZ", "%41BC"})
    EXPECT_EQ(log.find(code), std::string::npos) << code << " in\n" << log;
  const size_t tag = log.find("code=#");
  ASSERT_NE(tag, std::string::npos) << log;
  EXPECT_NE(log.find("GET /android-codes?game=vkd&write=1&code=#"), std::string::npos) << log;
  // The refused second claim: status 409 and the four bytes of "USED".
  EXPECT_NE(log.find(" 409 4B "), std::string::npos) << log;
}

TEST_P(ServiceTest, FiftyClaimsAtOnceAcrossInstancesPayOnce) {
  const std::string db = NewBook();
  AddCodes(db, {{"ONCE", "500"}});
  // PostgreSQL serves two instances from one book; an SQLite book has one service.
  // One test address stands for fifty players here.
  const std::vector<std::string> open = {"--claims-per-minute", "0", "--max-per-address", "100"};
  Service first(db, open);
  // Stays empty for SQLite, and all fifty claims then go to the first service.
  std::optional<Service> second;
  if (GetParam() == Kind::Postgres) second.emplace(db, open);
  ASSERT_GT(first.port(), 0);
  if (second) {
    ASSERT_GT(second->port(), 0);
  }
  std::atomic<int> paid = 0, used = 0, other = 0;
  std::vector<std::thread> claimers;
  for (int i = 0; i < 50; ++i)
    claimers.emplace_back([&, i] {
      // With two services the odd claims go to the second, 25 to each, so the book itself has to
      // settle the race, not a lock inside one process.
      const int port = second && i % 2 ? second->port() : first.port();
      // A claim that gets no answer within 10 seconds has status 0 and is counted under "other",
      // so a lost request can't pass for a refused one.
      Response response = Get(port, Claim("ONCE"), "", 10);
      (response.status == 200 ? paid : response.status == 409 ? used : other)++;
    });
  for (std::thread& claimer : claimers) claimer.join();
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(used, 49);
  EXPECT_EQ(other, 0);
}

INSTANTIATE_TEST_SUITE_P(Both, ServiceTest, ::testing::Values(Kind::Sqlite, Kind::Postgres),
                         KindName);

// These tests are about the HTTP side, so they run on SQLite alone. Each test gets a fixture of
// its own and with it an empty scratch folder.
class FrontTest : public ::testing::Test {
 protected:
  // Fills the book on the first call only. Adding ABC again would fail, so later calls in the same
  // test just return the path.
  std::string Book() {
    const std::string db = (dir.path() / "codes.sqlite").string();
    if (!fs::exists(db)) AddCodes(db, {{"ABC", "500"}});
    return db;
  }
  ScratchDir dir;
};

TEST_F(FrontTest, ClaimsPerAddressAreLimitedAndReadsAreNot) {
  Service service(Book());
  ASSERT_GT(service.port(), 0);
  // Claims of unknown codes use up the allowance too, or guessing codes would cost nothing.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Get(service.port(), Claim("NOPE")).status, 404) << i;
  Response limited = Get(service.port(), Claim("ABC"));
  EXPECT_EQ(limited.status, 429);
  // At ten a minute the next claim is 60 / 10 = 6 seconds away.
  EXPECT_EQ(limited.headers["retry-after"], "6");
  EXPECT_EQ(Get(service.port(), kRead).body, "ABC.500");
  // Another address has its own allowance, and the limited claim changed nothing.
  EXPECT_EQ(Exchange(service.port(),
                     "GET " + Claim("ABC") + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 5,
                     "127.0.0.2")
                .status,
            200);
}

TEST_F(FrontTest, BehindTheSitesFrontTheForwardedAddressIsThePlayers) {
  Service service(Book(), {"--trusted-proxy", "127.0.0.1", "--max-per-address", "2"});
  ASSERT_GT(service.port(), 0);
  // `from` is the address the service sees on the socket, `forwarded` the one the header names;
  // the cases below set the two against each other.
  const auto claim = [&](const char* from, const std::string& forwarded) {
    return Exchange(service.port(),
                    "GET " + Claim("NOPE") + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" +
                        "X-Forwarded-For: " + forwarded + "\r\n\r\n",
                    5, from)
        .status;
  };
  // The player's own X-Forwarded-For entries come first and count for nothing.
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(claim("127.0.0.1", std::to_string(i) + ".1.1.1, 10.0.0.1"), 404);
  EXPECT_EQ(claim("127.0.0.1", "10.0.0.1"), 429);
  EXPECT_EQ(claim("127.0.0.1", "10.0.0.2"), 404);
  // Elsewhere the header is anyone's say: 127.0.0.9 has its own ten, whatever it claims to be.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(claim("127.0.0.9", "10.0.0." + std::to_string(i)), 404);
  EXPECT_EQ(claim("127.0.0.9", "10.0.0.99"), 429);
  // The front holds more connections than one address may.
  std::vector<int> held;
  for (int i = 0; i < 4; ++i) held.push_back(Connect(service.port()));
  // connect() returns once the kernel has queued a connection; the pause lets the service take the
  // four in before the next request.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(Get(service.port(), "/healthz").status, 200);
  for (int fd : held) close(fd);
  const Exit stopped = service.Stop();
  // The log line names both the player and the proxy the request came through.
  EXPECT_NE(stopped.out.find("10.0.0.2 via 127.0.0.1 GET "), std::string::npos) << stopped.out;
}

// The sizes sit just past or well past their limits: 1025 bytes is one over 1 KiB, and the chunk
// size 800 is hexadecimal for 2048. The GET sends only 4096 bytes of the 1 GB it declares, so the
// service has to answer without waiting for the rest.
TEST_F(FrontTest, RefusesBodiesOversizedHeadsAndNonsense) {
  Service service(Book());
  ASSERT_GT(service.port(), 0);
  const std::string head = "Host: x\r\n";
  // `closed` is whether the answer says "Connection: close". The requests don't ask for it, so it
  // shows the service's own choice: where a body is left unread or the head can't be parsed, the
  // following bytes could be mistaken for a new request. The small POST is refused but leaves the
  // connection usable.
  struct Case {
    const char* what;
    std::string raw;
    int status;
    bool closed;
  };
  const Case cases[] = {
      {"a GET declaring 1 GB",
       "GET " + std::string(kRead) + " HTTP/1.1\r\n" + head + "Content-Length: 1073741824\r\n\r\n" +
           std::string(4096, 'x'),
       400, true},
      {"a chunked GET", "GET /healthz HTTP/1.1\r\n" + head + "Transfer-Encoding: chunked\r\n\r\n",
       400, true},
      {"a POST past 1 KiB",
       "POST /android-codes HTTP/1.1\r\n" + head + "Content-Length: 1025\r\n\r\n" +
           std::string(1025, 'x'),
       413, true},
      {"a chunked POST past 1 KiB",
       "POST /android-codes HTTP/1.1\r\n" + head + "Transfer-Encoding: chunked\r\n\r\n800\r\n" +
           std::string(2048, 'x') + "\r\n0\r\n\r\n",
       413, true},
      {"a small POST", "POST /android-codes HTTP/1.1\r\n" + head + "Content-Length: 3\r\n\r\nx=1",
       405, false},
      {"a head past 4 KiB",
       "GET /healthz HTTP/1.1\r\n" + head + "X-Pad: " + std::string(5000, 'p') + "\r\n\r\n", 431,
       true},
      {"a target past 4 KiB", "GET /healthz?" + std::string(5000, 'q') + " HTTP/1.1\r\n\r\n", 431,
       true},
      {"no HTTP at all", "HELLO THERE\r\n\r\n", 400, true},
  };
  for (const Case& c : cases) {
    // A new connection for each case, since most of them end with theirs closed.
    Response response = Exchange(service.port(), c.raw);
    EXPECT_EQ(response.status, c.status) << c.what;
    EXPECT_EQ(response.closed, c.closed) << c.what;
  }
  // After all the refusals the service must still answer an ordinary request.
  EXPECT_EQ(Get(service.port(), "/healthz").status, 200);
}

TEST_F(FrontTest, SlowAndIdleConnectionsAreClosedAtTheirDeadline) {
  // Half a second keeps the test short; the checks below allow 2 seconds, which leaves room for a
  // slow machine.
  Service service(Book(), {"--head-timeout", "0.5"});
  ASSERT_GT(service.port(), 0);
  const int silent = Connect(service.port());
  const int dripping = Connect(service.port());
  const int kept = Connect(service.port());
  ASSERT_GE(silent, 0);
  ASSERT_GE(dripping, 0);
  ASSERT_GE(kept, 0);
  // Unlike Exchange, ExchangeOn leaves the socket open, so `kept` goes idle after one complete
  // request.
  Response first =
      ExchangeOn(kept, "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");  // keep-alive by default
  EXPECT_EQ(first.status, 200);
  EXPECT_FALSE(first.closed);
  // One header line every 0.2 s keeps bytes coming but never finishes the head in time.
  std::atomic<bool> cut = false;
  // Twenty lines at 0.2 s apart last 4 seconds, far beyond the deadline, and the blank line that
  // would end the head is never sent. A deadline that restarted with each byte received would
  // never fire here.
  std::thread drip([&] {
    const std::string start = "GET /healthz HTTP/1.1\r\n";
    send(dripping, start.data(), start.size(), MSG_NOSIGNAL);
    for (int i = 0; i < 20 && !cut; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      const std::string line = "X-Drip-" + std::to_string(i) + ": 1\r\n";
      // MSG_NOSIGNAL turns a write to a closed connection into an error. Without it SIGPIPE would
      // end the whole test program.
      if (send(dripping, line.data(), line.size(), MSG_NOSIGNAL) < 0) cut = true;
    }
  });
  EXPECT_TRUE(ClosedWithin(silent, 2)) << "a connection that never sends";
  EXPECT_TRUE(ClosedWithin(kept, 2)) << "an idle keep-alive connection";
  EXPECT_TRUE(ClosedWithin(dripping, 2)) << "a head sent a line at a time";
  // Stops the drip early if it is still going. It must be joined before the sockets are closed, or
  // it could send on a descriptor number already given to something else.
  cut = true;
  drip.join();
  for (int fd : {silent, dripping, kept}) close(fd);
  EXPECT_EQ(Get(service.port(), "/healthz").status, 200);
}

// A connection the service has taken in: it answered a keep-alive request on it. A service
// that has not yet seen an earlier connection go may refuse it for a moment, so it is tried
// for up to three seconds; -1 when it never got in.
int Held(int port, const char* from) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < end) {
    const int fd = Connect(port, from);
    // Only an answer proves the service has counted the connection: connect() succeeds while it is
    // still waiting in the kernel's queue.
    if (fd >= 0 && ExchangeOn(fd, "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n", 2).status == 200)
      return fd;
    // A failed try is closed before the next one, so that it doesn't take up a place itself.
    if (fd >= 0) close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

TEST_F(FrontTest, ConnectionsAreCappedPerAddressAndInAll) {
  // The two caps are reached separately: three connections from one address first, then one each
  // from two more addresses to make five.
  Service service(Book(), {"--max-per-address", "3", "--max-connections", "5"});
  ASSERT_GT(service.port(), 0);
  const auto from = [&](const char* address) {
    return Exchange(service.port(), "GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
                    5, address)
        .status;
  };
  std::vector<int> held;
  for (int i = 0; i < 3; ++i) held.push_back(Held(service.port(), "127.0.0.1"));
  // Status 0 means no HTTP answer came at all: a connection over the cap is dropped, not sent an
  // error page.
  EXPECT_EQ(from("127.0.0.1"), 0) << "a fourth from one address";
  EXPECT_EQ(from("127.0.0.2"), 200) << "another address";
  held.push_back(Held(service.port(), "127.0.0.3"));
  held.push_back(Held(service.port(), "127.0.0.4"));
  // Checked before the next step, because "a sixth in all" means something only if all five got
  // in.
  for (int fd : held) ASSERT_GE(fd, 0);
  EXPECT_EQ(from("127.0.0.5"), 0) << "a sixth in all";
  for (int fd : held) close(fd);
  // The service notices the closed sockets in its own time, and the retries in Held cover that
  // delay.
  const int after = Held(service.port(), "127.0.0.5");
  EXPECT_GE(after, 0) << "once the others have gone";
  if (after >= 0) close(after);
}

TEST_F(FrontTest, APortOrAnSqliteBookInUseIsRefused) {
  const std::string db = Book();
  Service running(db);
  ASSERT_GT(running.port(), 0);
  const std::string port = std::to_string(running.port());
  // Another book, so the port is the only conflict; this fails with status 1.
  const Exit samePort = RunTool(
      {"--db", (dir.path() / "other.sqlite").string(), "--host", "127.0.0.1", "--port", port});
  EXPECT_EQ(samePort.status, 1);
  EXPECT_NE(samePort.err.find("cannot listen on 127.0.0.1:" + port), std::string::npos)
      << samePort.err;
  // Port 0 asks for any free port, so the book is the only conflict, and it has a status of its
  // own, 2.
  const Exit sameBook = RunTool({"--db", db, "--port", "0"});
  EXPECT_EQ(sameBook.status, 2);
  EXPECT_NE(sameBook.err.find("is in use by another running service"), std::string::npos)
      << sameBook.err;
  // The operator's verbs still reach the book beside the running service.
  const Exit added = RunTool({"--db", db, "add", "MORE", "20"});
  EXPECT_EQ(added.status, 0) << added.err;
  // The running service pays a code added after it started, so it doesn't work from a list read
  // once at startup.
  EXPECT_EQ(Get(running.port(), Claim("MORE")).status, 200);
}

TEST_F(FrontTest, WebPagesOfAllowedOriginsMayReadAndClaim) {
  Service service(Book(), {"--allow-origin", "https://play.example.org"});
  ASSERT_GT(service.port(), 0);
  const std::string allowed = "Origin: https://play.example.org\r\n";
  const std::string other = "Origin: https://evil.example.net\r\n";

  Response read = Get(service.port(), kRead, allowed);
  EXPECT_EQ(read.body, "ABC.500");
  EXPECT_EQ(read.headers["access-control-allow-origin"], "https://play.example.org");
  // The answer differs by origin, so a shared cache must not hand one origin's copy to another.
  EXPECT_EQ(read.headers["vary"], "Origin");
  // The read itself is still served; without the header the browser keeps the answer from the
  // page. count() tells a missing header from an empty one.
  EXPECT_EQ(Get(service.port(), kRead, other).headers.count("access-control-allow-origin"), 0u);

  // A preflight for a claim must not claim: ABC has to be left for the claim at the end of the
  // test.
  Response preflight = Exchange(
      service.port(), "OPTIONS " + Claim("ABC") + " HTTP/1.1\r\nHost: x\r\n" + allowed +
                          "Access-Control-Request-Method: GET\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(preflight.status, 204);
  EXPECT_EQ(preflight.headers["access-control-allow-origin"], "https://play.example.org");
  EXPECT_EQ(preflight.headers["access-control-allow-methods"], "GET, OPTIONS");

  // A browser sends a plain GET across origins without a preflight, so leaving out the header
  // would hide the answer but still spend the code. The claim has to be refused outright, and the
  // 200 below shows ABC was untouched.
  EXPECT_EQ(Get(service.port(), Claim("ABC"), other).status, 403);
  Response claimed = Get(service.port(), Claim("ABC"), allowed);
  EXPECT_EQ(claimed.status, 200);
  EXPECT_EQ(claimed.headers["access-control-allow-origin"], "https://play.example.org");
}

TEST_F(FrontTest, SigtermClosesIdleConnectionsAndStopsCleanly) {
  Service service(Book());
  ASSERT_GT(service.port(), 0);
  const int idle = Connect(service.port());
  // The answered request leaves an open keep-alive connection that the service knows of, the one
  // its shutdown message counts.
  Response kept = ExchangeOn(idle, "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(kept.status, 200);
  EXPECT_FALSE(kept.closed);
  const int port = service.port();
  const Exit stopped = service.Stop();
  EXPECT_EQ(stopped.status, 0) << stopped.err;
  EXPECT_NE(stopped.err.find("stopping: finishing 1 open connection(s)"), std::string::npos)
      << stopped.err;
  EXPECT_NE(stopped.err.find("stopped"), std::string::npos) << stopped.err;
  // The service closed the idle connection itself; the test still holds its end open.
  EXPECT_TRUE(ClosedWithin(idle, 1));
  close(idle);
  EXPECT_EQ(Connect(port), -1) << "nothing listens any more";
}

TEST_F(FrontTest, SigtermLetsAClaimInFlightFinishAndPay) {
  const std::string db = Book();
  Service service(db);
  ASSERT_GT(service.port(), 0);
  // An operator's transaction holds the book, so the claim waits inside the service.
  sqlite3* holder = nullptr;
  // The test opens the file directly, past the service, to play the second party.
  ASSERT_EQ(sqlite3_open(db.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  // Written by the claimer thread and read only after its join.
  Response claimed;
  std::thread claimer([&] { claimed = Get(service.port(), Claim("ABC"), "", 20); });
  // Time for the claim to reach the service and block on the lock. Signalled too early, the
  // service could stop before it had the claim.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Terminate only sends the signal. Stop would also wait for the exit, which can't come while the
  // lock is held.
  service.Terminate();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(service.Running()) << "the service waits for the claim it holds";
  EXPECT_EQ(Connect(service.port()), -1) << "but takes no new connection";
  // Nothing was changed in the transaction; ending it just releases the lock so the claim can go
  // on.
  sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  claimer.join();
  EXPECT_EQ(claimed.status, 200);
  EXPECT_EQ(claimed.body, "ABC.500");
  EXPECT_TRUE(claimed.closed);
  // The signal has already been sent, so Stop now only waits and collects the status and output.
  const Exit stopped = service.Stop();
  EXPECT_EQ(stopped.status, 0) << stopped.err;
  // Read back by a separate process after the exit: the payment is in the book, not just in the
  // answer.
  const Exit listed = RunTool({"--db", db, "list"});
  EXPECT_EQ(listed.out, "ABC\t500\tused\n");
}

}  // namespace
}  // namespace codeservice_test
