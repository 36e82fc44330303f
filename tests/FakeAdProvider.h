// An advertising service under the test's hand: it remembers every advertisement made,
// loads only when told, and delivers each event from Advance, as a real one would between
// frames. `deliverAfterDestroy` makes it a careless service that still reports a
// destroyed advertisement's late events.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ads/AdProvider.h"

namespace motovia {

class FakeAdProvider : public AdProvider {
 public:
  struct Ad {
    AdKind kind;
    std::string unitId;
    AdEvents events;
    bool loadAsked = false;
    bool loaded = false;
    bool shown = false;
    bool destroyed = false;
  };

  void Initialize(std::function<void()> done) override {
    ++initialised;
    Later(std::move(done));
  }
  AdHandle Create(AdKind kind, const std::string& unitId, AdEvents events) override {
    ads.push_back({kind, unitId, std::move(events)});
    return static_cast<AdHandle>(ads.size());
  }
  void Load(AdHandle ad) override {
    if (Ad* a = Find(ad)) a->loadAsked = true;
  }
  bool IsLoaded(AdHandle ad) const override {
    const Ad* a = ad && ad <= ads.size() ? &ads[ad - 1] : nullptr;
    return a && !a->destroyed && a->loaded;
  }
  void Show(AdHandle ad) override {
    if (Ad* a = Find(ad); a && a->loaded) {
      a->shown = true;
      Event(ad, [](AdEvents& e) {
        if (e.onOpened) e.onOpened();
      });
    }
  }
  void Destroy(AdHandle ad) override {
    if (Ad* a = Find(ad)) a->destroyed = true;
  }
  void Advance(float) override {
    std::vector<std::function<void()>> due;
    due.swap(pending_);
    for (auto& fn : due)
      if (fn) fn();
  }

  // --- the test's hand ---
  // The load of `ad` completes (loaded or failed) at the next Advance.
  void FinishLoad(AdHandle ad, bool ok) {
    if (Ad* a = Find(ad, true)) {
      if (ok && !a->destroyed) a->loaded = true;
      Event(ad, [ok](AdEvents& e) {
        if (ok && e.onLoaded) e.onLoaded();
        if (!ok && e.onFailedToLoad) e.onFailedToLoad("no fill");
      });
    }
  }
  void Reward(AdHandle ad) {
    Event(ad, [](AdEvents& e) {
      if (e.onEarnedReward) e.onEarnedReward(10, "coins");
    });
  }
  void Close(AdHandle ad) {
    Event(ad, [](AdEvents& e) {
      if (e.onClosed) e.onClosed();
    });
  }
  // The last advertisement of a kind, or 0.
  AdHandle Last(AdKind kind) const {
    for (size_t i = ads.size(); i > 0; --i)
      if (ads[i - 1].kind == kind) return static_cast<AdHandle>(i);
    return 0;
  }
  int Count(AdKind kind) const {
    int n = 0;
    for (const Ad& a : ads) n += a.kind == kind;
    return n;
  }
  bool Live(AdHandle ad) const { return ad && ad <= ads.size() && !ads[ad - 1].destroyed; }

  std::vector<Ad> ads;
  int initialised = 0;
  bool deliverAfterDestroy = false;

 private:
  Ad* Find(AdHandle ad, bool evenDestroyed = false) {
    if (ad == 0 || ad > ads.size()) return nullptr;
    Ad& a = ads[ad - 1];
    return a.destroyed && !evenDestroyed ? nullptr : &a;
  }
  void Later(std::function<void()> fn) { pending_.push_back(std::move(fn)); }
  void Event(AdHandle ad, std::function<void(AdEvents&)> fire) {
    Later([this, ad, fire = std::move(fire)] {
      if (ad == 0 || ad > ads.size()) return;
      Ad& a = ads[ad - 1];
      if (a.destroyed && !deliverAfterDestroy) return;
      fire(a.events);
    });
  }
  std::vector<std::function<void()>> pending_;
};

}  // namespace motovia
