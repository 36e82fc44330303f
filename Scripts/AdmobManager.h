// The one object that talks to the advertising service: a banner in the garage and level
// screens, an interstitial on a change of scene at most every 240 s of game time, and the
// rewarded advertisement of the race result. Made by the first scene's controller and kept
// across scenes; its flags follow the service's events, which arrive between frames.
#pragma once

#include <string>

#include "platform/ads/AdProvider.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace motovia {

template <class T>
class TypeBuilder;

class AdmobManager : public Behaviour {
 public:
  static void Describe(TypeBuilder<AdmobManager>& b);

  // --- fields, in the game's declaration order ---
  AdHandle bannerView = 0;
  AdHandle interstitial = 0;
  AdHandle rewardedAd = 0;
  static inline Ref<AdmobManager> instance;  // the live manager
  std::string bannerId;                      // unit identifiers, from the configuration
  std::string interstitialId;
  std::string rewardedId;
  bool bannerOn = false;
  bool interstitialOn = false;
  bool interstitialLoaded = false;
  static inline bool rewardedLoaded = false;
  bool rewardedRequested = false;
  float interstitialTimeElapsed = 0;  // game seconds since the last full-screen advertisement
  float interstitalTime = 240;

  // Makes the kept "AdmobManager" object unless a manager is live.
  static void CreateSelfInstance();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // --- scene start-up, in this order ---
  void CheckLoadInterstitial();
  void CheckLoadRewarded();
  void CheckShowBanner();
  void CheckDestroyBanner();
  void CheckShowInterstitial();
  // --- the result popup's rewarded button ---
  void ShowRewardedAd();

  // --- steps ---
  void RequestBanner();
  void RequestAndLoadInterstitialAd();
  void RequestRewarded();
  void ShowInterstitialAd();
  void DestroyBanner();
  void DestroyInterstitialAd();
  void UpdateTime();

  // --- service events ---
  void BannerOnAdLoaded();
  void BannerOnAdFailedToLoad(const std::string& message);
  void BannerOnAdOpened();
  void BannerOnAdClosed();
  void BannerOnAdLeavingApplication();
  void InterstitialOnAdLoaded();
  void InterstitialOnAdFailedToLoad(const std::string& message);
  void InterstitialOnAdOpened();
  void InterstitialOnAdClosed();
  void InterstitialOnAdLeavingApplication();
  void RewardedOnLoaded();
  void RewardedOnFailedToLoad(const std::string& message);
  void RewardedOnOpening();
  void RewardedOnFailedToShow(const std::string& message);
  void RewardedOnUserEarnedReward(double amount, const std::string& type);
  void RewardedOnClosed();

 private:
  // Writes a status line into "txtDebug" when the debug overlay is there.
  static void WriteDebug(const std::string& text);
  // A full-screen advertisement covers the game: its clock stands still until it closes.
  void HoldGameTime();
  void ReleaseGameTime();

  bool holdingTime_ = false;
  float heldTimeScale_ = 1;  // the time scale the advertisement interrupted
};

}  // namespace motovia
