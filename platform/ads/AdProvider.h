// The advertising interface the game talks to, shaped like a mobile advertising SDK:
// initialise once; create a banner, an interstitial or a rewarded advertisement for a unit
// identifier with its event handlers; load, ask whether loaded, show, destroy. Events are
// delivered on the main thread, between frames (from Advance), never from inside a call.
//
// Providers: the house provider (our own cards, the desktop default), the scripted one for
// tests and tools (--ads none|nofill|fail|noreward). The app chooses one for the run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace motovia {

enum class AdKind { Banner, Interstitial, Rewarded };

// A handle to one advertisement of a provider; 0 is none. A destroyed or unknown handle is
// ignored by every call (IsLoaded says false).
using AdHandle = uint32_t;

// What an advertisement reports. Unset handlers are skipped. Banners and interstitials use
// the first five, and interstitials onFailedToShow too (a show that never came on screen);
// rewarded advertisements use onOpened for "opening" and all but onLeavingApplication.
struct AdEvents {
  std::function<void()> onLoaded;
  std::function<void(const std::string& message)> onFailedToLoad;
  std::function<void()> onOpened;
  std::function<void()> onClosed;
  std::function<void()> onLeavingApplication;
  std::function<void(const std::string& message)> onFailedToShow;
  std::function<void(double amount, const std::string& type)> onEarnedReward;
};

class AdProvider {
 public:
  virtual ~AdProvider() = default;
  // Starts the SDK; `done` runs (from Advance) once it is ready.
  virtual void Initialize(std::function<void()> done) = 0;
  // A new advertisement; a banner is of the standard size at the bottom of the screen.
  virtual AdHandle Create(AdKind kind, const std::string& unitId, AdEvents events) = 0;
  // Starts loading with an empty request; the result comes as onLoaded or onFailedToLoad.
  virtual void Load(AdHandle ad) = 0;
  virtual bool IsLoaded(AdHandle ad) const = 0;
  // Shows a loaded advertisement (a banner shows once loaded, without this call).
  virtual void Show(AdHandle ad) = 0;
  // Removes it at once; no event of it is delivered afterwards.
  virtual void Destroy(AdHandle ad) = 0;
  // Once a frame, after the frame's step 6, with the real frame time: runs due events.
  virtual void Advance(float unscaledDeltaTime) = 0;
};

// The provider of this run. Until the app sets one, a provider that never fills (every
// load fails with "no advertising provider"), so headless tests need no advertising.
AdProvider& Ads();
// Replaces the provider (the app at start, a test in its fixture); null restores the default.
void SetAdProvider(std::unique_ptr<AdProvider> provider);

// The words a provider's own cards show (the house provider's), by key, in the game's
// language: the game says how to find them. Without that, or for a key it gives no text
// for (nothing, or the key itself), a card shows its English words.
void SetAdWords(std::function<std::string(const std::string& key)> words);
std::string AdWords(const std::string& key, const std::string& english);

}  // namespace motovia
