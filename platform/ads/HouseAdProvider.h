// The desktop's provider: the game's own advertisements, drawn as user-interface cards on
// canvases above the game's, in whichever engine is current. Loading takes kLoadSeconds,
// as a network would; every load fills.
//   banner        a strip at the bottom of the screen while it lives
//   interstitial  a full-screen card; its close button appears after kCloseButtonSeconds
//   rewarded      a full-screen card counting down kRewardSeconds; the reward is earned
//                 when it reaches 0, and closing before that earns nothing
// A card covers the whole screen and takes every pointer while it is up. Its clocks run on
// the real time given to Advance, since the game stops its own clock while a card is up.
// Without an engine (or headless) the cards are still made as objects, so scripts can
// press their buttons; nothing is drawn.
#pragma once

#include <map>
#include <memory>
#include <optional>

#include "platform/ads/AdBook.h"
#include "platform/ads/AdProvider.h"
#include "platform/core/Ref.h"

namespace motovia {

class GameObject;
class Label;

class HouseAdProvider : public AdProvider {
 public:
  static constexpr double kLoadSeconds = 0.75;
  static constexpr double kCloseButtonSeconds = 3;
  static constexpr int kRewardSeconds = 5;
  // The banner lies over the game's scenes but under their popups, which cover and dim it;
  // the cards lie over everything.
  static constexpr int kBannerSortOrder = 50;
  static constexpr int kCardSortOrder = 1000;
  // The pictures the cards show, painted by the game's content.
  static constexpr const char* kBannerPicture = "houseAdBanner";
  static constexpr const char* kInterstitialPicture = "houseAdInterstitial";
  static constexpr const char* kRewardedPicture = "houseAdRewarded";

  HouseAdProvider();
  ~HouseAdProvider() override;

  void Initialize(std::function<void()> done) override;
  AdHandle Create(AdKind kind, const std::string& unitId, AdEvents events) override;
  void Load(AdHandle ad) override;
  bool IsLoaded(AdHandle ad) const override;
  void Show(AdHandle ad) override;
  void Destroy(AdHandle ad) override;
  void Advance(float unscaledDeltaTime) override;

  // The player's close button: the card goes now, the closed event comes from Advance.
  void Close(AdHandle ad);

 private:
  struct Card {
    AdHandle ad = 0;
    AdKind kind = AdKind::Interstitial;
    double shownSeconds = 0;
    bool earned = false;
    Ref<GameObject> root;
    Ref<GameObject> closeButton;
    Ref<Label> countdown;
  };

  void OpenCard(AdHandle ad, AdKind kind);
  void TickCard(double seconds);
  void RemoveCard();
  void ShowBanner(AdHandle ad);
  void RemoveBanner(AdHandle ad);

  AdBook book_;
  std::optional<Card> card_;  // one full-screen card at a time
  std::map<AdHandle, Ref<GameObject>> banners_;
  // Buttons of the cards outlive nothing: their clicks check this before they reach us.
  std::shared_ptr<HouseAdProvider*> self_;
};

}  // namespace motovia
