#include "codeservice/Limits.h"

#include <algorithm>

namespace motovia::codeservice {

bool ConnectionLimits::Enter(const std::string& address) {
  std::lock_guard lock(mutex_);
  if (open_ >= total_) return false;
  int& mine = byAddress_[address];
  if (mine >= perAddress_) {
    if (mine == 0) byAddress_.erase(address);
    return false;
  }
  ++mine;
  ++open_;
  return true;
}

void ConnectionLimits::Leave(const std::string& address) {
  std::lock_guard lock(mutex_);
  auto it = byAddress_.find(address);
  if (it == byAddress_.end()) return;
  --open_;
  if (--it->second <= 0) byAddress_.erase(it);
}

int ConnectionLimits::Open() const {
  std::lock_guard lock(mutex_);
  return open_;
}

double ClaimLimiter::Refilled(const Bucket& bucket, Clock::time_point now) const {
  const double minutes = std::chrono::duration<double, std::ratio<60>>(now - bucket.last).count();
  return std::min<double>(perMinute_, bucket.tokens + minutes * perMinute_);
}

bool ClaimLimiter::Take(const std::string& address, Clock::time_point now) {
  if (perMinute_ <= 0) return true;
  std::lock_guard lock(mutex_);
  auto it = buckets_.find(address);
  if (it == buckets_.end()) {
    if (buckets_.size() >= kMostAddresses) {
      // A full bucket says nothing an absent one would not: those go first.
      std::erase_if(buckets_,
                    [&](const auto& entry) { return Refilled(entry.second, now) >= perMinute_; });
      if (buckets_.size() >= kMostAddresses) return false;
    }
    it = buckets_.emplace(address, Bucket{static_cast<double>(perMinute_), now}).first;
  }
  Bucket& bucket = it->second;
  bucket.tokens = Refilled(bucket, now);
  bucket.last = now;
  if (bucket.tokens < 1) return false;
  bucket.tokens -= 1;
  return true;
}

}  // namespace motovia::codeservice
