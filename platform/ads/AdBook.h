// The bookkeeping our own providers share: the advertisements they hold, by handle, and
// the events they owe, each due after some seconds of the real clock and run from Advance.
// Handles are never reused, so an event owed to a destroyed advertisement finds nothing
// and is dropped.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/ads/AdProvider.h"

namespace motovia {

// Runs a copy of an event handler, if it is set: a handler may destroy its own
// advertisement, and with it the handler being run.
template <class F, class... A>
void FireAdEvent(const F& handler, A&&... args) {
  if (F copy = handler) copy(std::forward<A>(args)...);
}

}  // namespace motovia

namespace motovia {

enum class AdState { Created, Loading, Loaded, Failed, Showing, Shown };

struct BookedAd {
  AdKind kind = AdKind::Banner;
  std::string unitId;
  AdEvents events;
  AdState state = AdState::Created;
  // Counts the loads: a result owed to an earlier load is dropped when a new one started.
  unsigned loads = 0;
};

class AdBook {
 public:
  AdHandle Add(AdKind kind, const std::string& unitId, AdEvents events);
  // The advertisement, or null once destroyed (or never made). Valid until the next Add
  // or Remove: an event handler may do either.
  BookedAd* Find(AdHandle ad);
  const BookedAd* Find(AdHandle ad) const;
  void Remove(AdHandle ad);

  // Runs `fn` from a later Advance once `delaySeconds` of real time have passed (0: the
  // next Advance), if the advertisement still exists; ad 0 runs unconditionally.
  void After(double delaySeconds, AdHandle ad, std::function<void(BookedAd*)> fn);
  // Due deliveries in the order they came due, then in the order they were asked for.
  // Deliveries asked for while it runs wait for the next call.
  void Advance(double seconds);

 private:
  struct Delivery {
    double left;
    AdHandle ad;
    std::function<void(BookedAd*)> fn;
  };
  std::map<AdHandle, BookedAd> ads_;
  std::vector<Delivery> owed_;
  AdHandle next_ = 1;
};

}  // namespace motovia
