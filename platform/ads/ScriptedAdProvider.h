// A provider for tests and tools: no pictures, fixed delays on the real clock and one
// outcome for the whole run, so a scripted run is repeatable.
//   Fill      every load succeeds; a shown advertisement opens and closes kShowSeconds
//             later, a rewarded one earning its reward just before it closes
//   None      no advertisements at all: every load fails as it does without internet
//   NoFill    every load fails with the network's "no fill"
//   Fail      loads succeed, every show fails
//   NoReward  like Fill, but a rewarded advertisement closes without earning
#pragma once

#include "platform/ads/AdBook.h"
#include "platform/ads/AdProvider.h"

namespace motovia {

enum class AdOutcome { Fill, None, NoFill, Fail, NoReward };

class ScriptedAdProvider : public AdProvider {
 public:
  static constexpr double kLoadSeconds = 0.5;
  static constexpr double kShowSeconds = 1;
  // What the failures say, as a real SDK's messages would.
  static constexpr const char* kNoInternetMessage = "Network error: no internet connection";
  static constexpr const char* kNoFillMessage = "No fill";
  static constexpr const char* kShowFailedMessage = "The advertisement could not be shown";

  explicit ScriptedAdProvider(AdOutcome outcome) : outcome_(outcome) {}

  void Initialize(std::function<void()> done) override;
  AdHandle Create(AdKind kind, const std::string& unitId, AdEvents events) override;
  void Load(AdHandle ad) override;
  bool IsLoaded(AdHandle ad) const override;
  void Show(AdHandle ad) override;
  void Destroy(AdHandle ad) override;
  void Advance(float unscaledDeltaTime) override;

 private:
  AdOutcome outcome_;
  AdBook book_;
};

}  // namespace motovia
