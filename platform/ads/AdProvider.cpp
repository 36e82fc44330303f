/*
 * Holds the run's one provider and the lookup for the words on its cards, each in a function-local
 * static built on first use. Ads() always has a provider to return, because SetAdProvider puts the
 * default in place of null. That default queues its answers to Initialize and Load, and Advance
 * runs them.
 */
#include "platform/ads/AdProvider.h"

#include <utility>
#include <vector>

namespace motovia {

namespace {

// The default: nothing ever loads. Failures are delivered from Advance, like a real SDK's.
class NoAdProvider : public AdProvider {
 public:
  void Initialize(std::function<void()> done) override { pending_.push_back(std::move(done)); }
  AdHandle Create(AdKind, const std::string&, AdEvents events) override {
    ads_.push_back(std::move(events));
    // The handle is the slot's index plus one: the first advertisement gets 1, and 0 stays none.
    // Destroy blanks a slot without erasing it, so other handles keep their meaning.
    return static_cast<AdHandle>(ads_.size());
  }
  void Load(AdHandle ad) override {
    if (ad == 0 || ad > ads_.size()) return;
    pending_.push_back([this, ad] {
      // Looked up at delivery, so an advertisement destroyed after Load reports nothing.
      const AdEvents& events = ads_[ad - 1];
      if (events.onFailedToLoad) events.onFailedToLoad("no advertising provider");
    });
  }
  bool IsLoaded(AdHandle) const override { return false; }
  void Show(AdHandle) override {}
  void Destroy(AdHandle ad) override {
    if (ad != 0 && ad <= ads_.size()) ads_[ad - 1] = AdEvents{};
  }
  void Advance(float) override {
    std::vector<std::function<void()>> due;
    // A handler may call Load again: that answer lands in the emptied queue and waits for the next
    // Advance.
    due.swap(pending_);
    for (auto& fn : due)
      if (fn) fn();
  }

 private:
  std::vector<AdEvents> ads_;
  std::vector<std::function<void()>> pending_;
};

std::unique_ptr<AdProvider>& Current() {
  static std::unique_ptr<AdProvider> provider = std::make_unique<NoAdProvider>();
  return provider;
}

std::function<std::string(const std::string& key)>& Words() {
  static std::function<std::string(const std::string& key)> words;
  return words;
}

}  // namespace

AdProvider& Ads() { return *Current(); }

void SetAdProvider(std::unique_ptr<AdProvider> provider) {
  Current() = provider ? std::move(provider) : std::make_unique<NoAdProvider>();
}

void SetAdWords(std::function<std::string(const std::string& key)> words) {
  Words() = std::move(words);
}

std::string AdWords(const std::string& key, const std::string& english) {
  if (!Words()) return english;
  std::string text = Words()(key);
  return text.empty() || text == key ? english : text;
}

}  // namespace motovia
