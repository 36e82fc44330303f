/*
 * Two separate limits, each behind its own mutex: how many connections are open at once, in total
 * and per address, and how often an address may claim. LimitKey gives the text under which an
 * address can be counted. The claim limiter takes the time from its caller.
 */
#include "codeservice/Limits.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace motovia::codeservice {

// An IPv4-mapped address becomes plain IPv4, and other IPv6 addresses are cut to their first 64
// bits, so a whole /64 shares one key. Text that is not IPv6 comes back unchanged.
std::string LimitKey(const std::string& address) {
  in6_addr v6{};
  if (inet_pton(AF_INET6, address.c_str(), &v6) != 1) return address;
  char text[INET6_ADDRSTRLEN] = {};
  if (IN6_IS_ADDR_V4MAPPED(&v6)) {
    in_addr v4{};
    std::memcpy(&v4, v6.s6_addr + 12, 4);
    return inet_ntop(AF_INET, &v4, text, sizeof text) ? text : address;
  }
  std::memset(v6.s6_addr + 8, 0, 8);
  return inet_ntop(AF_INET6, &v6, text, sizeof text) ? std::string(text) + "/64" : address;
}

bool ConnectionLimits::Enter(const std::string& address, bool perAddress) {
  std::lock_guard lock(mutex_);
  if (open_ >= total_) return false;
  if (!perAddress) {
    ++open_;
    return true;
  }
  int& mine = byAddress_[address];
  if (mine >= perAddress_) {
    // The lookup above creates a missing entry at 0. With a per-address limit of 0 it is removed
    // again, so refusals do not grow the map.
    if (mine == 0) byAddress_.erase(address);
    return false;
  }
  ++mine;
  ++open_;
  return true;
}

// Call once for each Enter that returned true, with the same arguments. An address without an
// entry changes nothing.
void ConnectionLimits::Leave(const std::string& address, bool perAddress) {
  std::lock_guard lock(mutex_);
  if (!perAddress) {
    --open_;
    return;
  }
  auto it = byAddress_.find(address);
  if (it == byAddress_.end()) return;
  --open_;
  if (--it->second <= 0) byAddress_.erase(it);
}

int ConnectionLimits::Open() const {
  std::lock_guard lock(mutex_);
  return open_;
}

ClaimLimiter::Clock::duration ClaimLimiter::Refilled(const Bucket& bucket,
                                                     Clock::time_point now) const {
  const Clock::duration minute = std::chrono::minutes(1);
  // A `now` earlier than the last visit counts as no wait, so credit never shrinks here.
  const Clock::duration waited = now > bucket.last ? now - bucket.last : Clock::duration{};
  return std::min(minute, bucket.credit + std::min(minute, waited));
}

bool ClaimLimiter::Take(const std::string& address, Clock::time_point now) {
  if (perMinute_ <= 0) return true;
  const Clock::duration minute = std::chrono::minutes(1);
  // Credit is kept as time. At 6 a minute a claim costs 10 s: a full bucket allows six at once,
  // then one every 10 s.
  const Clock::duration cost = minute / perMinute_;
  std::lock_guard lock(mutex_);
  auto it = buckets_.find(address);
  if (it == buckets_.end()) {
    if (buckets_.size() >= kMostAddresses) {
      // A full bucket says nothing an absent one would not: those go first.
      std::erase_if(buckets_,
                    [&](const auto& entry) { return Refilled(entry.second, now) >= minute; });
      // With the table still full, new addresses are refused while known ones go on being served.
      if (buckets_.size() >= kMostAddresses) return false;
    }
    it = buckets_.emplace(address, Bucket{minute, now}).first;
  }
  Bucket& bucket = it->second;
  // Must come before `last` moves, or the wait would count as zero. A refused claim keeps its
  // refilled credit.
  bucket.credit = Refilled(bucket, now);
  bucket.last = now;
  if (bucket.credit < cost) return false;
  bucket.credit -= cost;
  return true;
}

}  // namespace motovia::codeservice
