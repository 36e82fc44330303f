// The claim limiter's minute and the access log's redaction, on their own.
#include <gtest/gtest.h>

#include "codeservice/AccessLog.h"
#include "codeservice/Limits.h"

namespace codeservice_test {
namespace {

using namespace motovia::codeservice;
using std::chrono::seconds;

TEST(CodeServiceLimits, ClaimsRefillEvenlyOverTheMinutePerAddress) {
  // The caller passes the time in, so the test moves the clock by hand and never sleeps. Ten a
  // minute is one claim every 60 / 10 = 6 seconds: after 5 seconds "a" has earned only 5/6 of one,
  // and a refused Take must not restart that wait.
  ClaimLimiter limiter(10);
  const ClaimLimiter::Clock::time_point start{};
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(limiter.Take("a", start)) << i;
  EXPECT_FALSE(limiter.Take("a", start));
  EXPECT_TRUE(limiter.Take("b", start)) << "each address has its own";
  EXPECT_FALSE(limiter.Take("a", start + seconds(5))) << "not yet a sixth of a minute";
  EXPECT_TRUE(limiter.Take("a", start + seconds(6)));
  EXPECT_FALSE(limiter.Take("a", start + seconds(6)));
  // A long pause refills to the full ten, never more.
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(limiter.Take("a", start + seconds(3600))) << i;
  EXPECT_FALSE(limiter.Take("a", start + seconds(3600)));
  // A limit of zero means no limit, not "refuse everything".
  ClaimLimiter open(0);
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(open.Take("a", start));
}

TEST(CodeServiceLimits, ConnectionsPerAddressAndInAll) {
  // Three in all, two an address. A refused Enter must take no place: a, a and b fill the three,
  // and one Leave is then enough to let "c" in and bring the count back to three.
  ConnectionLimits limits(3, 2);
  EXPECT_TRUE(limits.Enter("a"));
  EXPECT_TRUE(limits.Enter("a"));
  EXPECT_FALSE(limits.Enter("a"));
  EXPECT_TRUE(limits.Enter("b"));
  EXPECT_FALSE(limits.Enter("c")) << "three in all";
  limits.Leave("a");
  EXPECT_TRUE(limits.Enter("c"));
  EXPECT_EQ(limits.Open(), 3);
}

TEST(CodeServiceLimits, AnIpv6PartyIsItsSlash64) {
  // An IPv4 address written in IPv6 form shares its key with the plain one. Other IPv6 addresses
  // keep their first four groups, so two hosts in one /64 share an allowance.
  const std::pair<const char*, const char*> cases[] = {
      {"127.0.0.1", "127.0.0.1"},
      {"::ffff:10.1.2.3", "10.1.2.3"},
      {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64"},
      {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
      {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
      {"::1", "::/64"},
  };
  for (const auto& [address, key] : cases) EXPECT_EQ(LimitKey(address), key) << address;
}

TEST(CodeServiceAccessLog, CodesShowAsTagsAndNothingForgesALine) {
  AccessLog log(stdout);
  const std::string tag = log.CodeTag("SECRET1");
  ASSERT_EQ(tag.size(), 9u);
  EXPECT_EQ(tag[0], '#');
  EXPECT_EQ(log.CodeTag("SECRET1"), tag);
  EXPECT_NE(log.CodeTag("SECRET2"), tag);
  EXPECT_NE(AccessLog(stdout).CodeTag("SECRET1"), tag) << "a new key each run";
  struct Case {
    std::string target;
    std::string logged;
  };
  // The value is decoded before it is tagged: %53 is "S", so both spellings give one tag. CR, LF
  // and space each turn into "?", and a 40-character value is cut to 16 plus "...".
  const Case cases[] = {
      {"/android-codes?game=vkd&write=1&code=SECRET1",
       "/android-codes?game=vkd&write=1&code=" + tag},
      {"/android-codes?code=%53ECRET1&game=vkd", "/android-codes?code=" + tag + "&game=vkd"},
      {"/android-codes-return?game=vkd&rand=5", "/android-codes-return?game=vkd&rand=5"},
      {"/x\r\nFAKE LINE", "/x??FAKE?LINE"},
      {"/a?k=" + std::string(40, 'v'), "/a?k=" + std::string(16, 'v') + "..."},
  };
  for (const Case& c : cases) EXPECT_EQ(log.Redacted(c.target), c.logged) << c.target;
  EXPECT_EQ(QueryValue("/p?a=1&code=A%42C&code=X", "code"), "ABC") << "the first one counts";
  // Starts out true so that the check below proves QueryValue wrote false.
  bool present = true;
  EXPECT_EQ(QueryValue("/p?a=1", "code", &present), "");
  EXPECT_FALSE(present);
}

}  // namespace
}  // namespace codeservice_test
