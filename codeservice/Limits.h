// What one address, and everyone together, may take of the service: open connections, and
// claims per minute (so codes cannot be found by trying them one after another).
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace motovia::codeservice {

// The part of an address one party holds: an IPv4 address, but an IPv6 /64, since anyone
// given one IPv6 address is given the 2^64 beside it. "1.2.3.4" and "::ffff:1.2.3.4" are one.
std::string LimitKey(const std::string& address);

class ConnectionLimits {
 public:
  ConnectionLimits(int total, int perAddress) : total_(total), perAddress_(perAddress) {}
  // False when the address, or the service, holds as many connections as it may. A trusted
  // proxy's address, which carries many players' connections, counts only in all.
  bool Enter(const std::string& address, bool perAddress = true);
  void Leave(const std::string& address, bool perAddress = true);
  int Open() const;

 private:
  mutable std::mutex mutex_;
  const int total_;
  const int perAddress_;
  int open_ = 0;
  std::unordered_map<std::string, int> byAddress_;
};

// A bucket of `perMinute` claims per address, refilled evenly over the minute; 0 lifts the
// limit. The table of addresses is bounded: when it is full of addresses still claiming, a
// new address waits, rather than the table growing without end under many addresses.
class ClaimLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr size_t kMostAddresses = 65536;

  explicit ClaimLimiter(int perMinute) : perMinute_(perMinute) {}
  bool Take(const std::string& address, Clock::time_point now = Clock::now());

 private:
  // The bucket counts in time, not claims: a claim costs a minute's share and the credit
  // grows with the clock up to a whole minute, so refills are exact.
  struct Bucket {
    Clock::duration credit;
    Clock::time_point last;
  };
  Clock::duration Refilled(const Bucket& bucket, Clock::time_point now) const;

  std::mutex mutex_;
  const int perMinute_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace motovia::codeservice
