/*
 * Holds advertisements by handle beside a list of callbacks counting down in seconds. After adds a
 * callback, and Advance takes time off the list and runs what is due. A callback finds its
 * advertisement by handle only as it runs, so Remove leaves the list alone.
 */
#include "platform/ads/AdBook.h"

#include <algorithm>
#include <utility>

namespace motovia {

namespace {
// A frame time summed in floats can land a hair short of a whole delay.
constexpr double kSlack = 1e-4;
}  // namespace

AdHandle AdBook::Add(AdKind kind, const std::string& unitId, AdEvents events) {
  const AdHandle handle = next_++;
  ads_[handle] = BookedAd{kind, unitId, std::move(events)};
  return handle;
}

BookedAd* AdBook::Find(AdHandle ad) {
  auto it = ads_.find(ad);
  return it == ads_.end() ? nullptr : &it->second;
}

const BookedAd* AdBook::Find(AdHandle ad) const {
  auto it = ads_.find(ad);
  return it == ads_.end() ? nullptr : &it->second;
}

void AdBook::Remove(AdHandle ad) { ads_.erase(ad); }

void AdBook::After(double delaySeconds, AdHandle ad, std::function<void(BookedAd*)> fn) {
  owed_.push_back({std::max(0.0, delaySeconds), ad, std::move(fn)});
}

void AdBook::Advance(double seconds) {
  std::vector<Delivery> due;
  std::vector<Delivery> later;
  for (Delivery& d : owed_) {
    d.left -= seconds;
    (d.left <= kSlack ? due : later).push_back(std::move(d));
  }
  // Stored before any callback runs, so an After called from one appends here and stays out of the
  // loop below.
  owed_ = std::move(later);
  // With 0.2 and 0.5 left, Advance(0.5) leaves -0.3 and 0, so the first one runs first.
  std::stable_sort(due.begin(), due.end(),
                   [](const Delivery& a, const Delivery& b) { return a.left < b.left; });
  for (Delivery& d : due) {
    if (d.ad == 0) {
      d.fn(nullptr);
    } else if (BookedAd* ad = Find(d.ad)) {
      d.fn(ad);
    }
  }
}

}  // namespace motovia
