// Advertisements through the advertising interface. Every handler is bound to the handle it
// was made for, so an event of an advertisement this manager has let go of changes nothing.
#include "Scripts/AdmobManager.h"

#include <memory>

#include "Scripts/DataManager.h"
#include "Scripts/Game.h"
#include "Scripts/SceneControl.h"
#include "Scripts/Translate.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameConfig.h"
#include "platform/core/Numbers.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Label.h"

namespace motovia {

namespace {
constexpr float kTimeTick = 1;  // seconds of game time per count of interstitialTimeElapsed

// The two scenes where CheckShowBanner may bring up a banner.
bool IsMenuScene() { return DataManager::scene == "bikes" || DataManager::scene == "levels"; }

// A handler that reaches the live manager only while `slot` still holds the advertisement
// it was made for (the handle is known once the service has made it).
template <class... A>
std::function<void(A...)> Bound(Ref<AdmobManager> self, std::shared_ptr<AdHandle> ad,
                                AdHandle AdmobManager::*slot, void (AdmobManager::*fn)(A...)) {
  // The handlers have to be built before Create can return a handle, so they share `ad`, which
  // starts at 0 and is filled in right after Create. Until then *ad != 0 fails and an event is
  // dropped. Example: a request with handle 5 is replaced by one with handle 6; a late event of 5
  // finds 6 in the slot and goes no further.
  return [self, ad, slot, fn](A... args) {
    AdmobManager* m = self.Get();
    if (m && *ad != 0 && m->*slot == *ad) (m->*fn)(args...);
  };
}
}  // namespace

void AdmobManager::Describe(TypeBuilder<AdmobManager>& b) {
  b.Field("bannerView", &AdmobManager::bannerView)
      .Field("interstitial", &AdmobManager::interstitial)
      .Field("rewardedAd", &AdmobManager::rewardedAd)
      .Field("bannerId", &AdmobManager::bannerId)
      .Field("interstitialId", &AdmobManager::interstitialId)
      .Field("rewardedId", &AdmobManager::rewardedId)
      .Field("bannerOn", &AdmobManager::bannerOn)
      .Field("interstitialOn", &AdmobManager::interstitialOn)
      .Field("interstitialLoaded", &AdmobManager::interstitialLoaded)
      .Field("rewardedRequested", &AdmobManager::rewardedRequested)
      .Field("interstitialTimeElapsed", &AdmobManager::interstitialTimeElapsed)
      .Field("interstitalTime", &AdmobManager::interstitalTime)
      .Static("instance", &instance)
      .Static("rewardedLoaded", &rewardedLoaded)
      .Method("ShowRewardedAd", &AdmobManager::ShowRewardedAd);
}

// Does nothing while a manager is live, so each scene's controller may call it. The object is kept
// across scenes, otherwise the handles and the elapsed count would be lost with the scene.
void AdmobManager::CreateSelfInstance() {
  if (instance) return;
  GameObject& object = Engine::Current().CreateObject("AdmobManager");
  instance = object.AddComponent<AdmobManager>();
  KeepAcrossScenes(object);
}

void AdmobManager::Awake() {
  // Takes the shared reference when it is empty; a manager already registered there stays the
  // registered one.
  if (!instance) instance = this;
  bannerId = GameConfig::Get("bannerId");
  interstitialId = GameConfig::Get("interstitialId");
  rewardedId = GameConfig::Get("rewardedId");
  // Our own advertisements speak the game's language.
  SetAdWords([](const std::string& key) {
    // A key without a translation yields an empty string instead of whatever GetTranslation would
    // make of an unknown key.
    return Translate::Has(key) ? Translate::GetTranslation(key) : std::string();
  });
}

void AdmobManager::Start() {
  Ads().Initialize([] {});
  // The count advances in game time, so it stands still while HoldGameTime keeps the time scale at
  // 0.
  CallEvery(0.0f, kTimeTick, &AdmobManager::UpdateTime);
}

void AdmobManager::OnDestroy() {
  // The service outlives the manager: none of its events may reach a manager that is gone.
  for (AdHandle* ad : {&bannerView, &interstitial, &rewardedAd}) {
    // The slot is zeroed after the destruction, so a handler that still fires no longer matches it
    // in Bound.
    if (*ad) Ads().Destroy(*ad);
    *ad = 0;
  }
  // If the manager goes while an advertisement covers the game, the time scale would otherwise
  // stay at 0 with nobody left to restore it.
  ReleaseGameTime();
}

void AdmobManager::UpdateTime() { interstitialTimeElapsed += 1; }

void AdmobManager::WriteDebug(const std::string& text) {
  if (GameObject* object = FindObject("txtDebug"))
    if (Label* label = object->GetComponent<Label>()) label->text = text;
}

void AdmobManager::HoldGameTime() {
  // A second opening event must not run the lines below: it would store the 0 set here as the
  // interrupted scale, and the game would stay frozen after the release.
  if (holdingTime_) return;
  holdingTime_ = true;
  heldTimeScale_ = Time::timeScale;
  Time::timeScale = 0;
}

void AdmobManager::ReleaseGameTime() {
  // Without a hold this changes nothing, so the close and failure handlers can call it whether or
  // not the advertisement ever opened. Example: a race at scale 1 is held at 0 and returns to 1,
  // or stays at 0 if Game::pause is set by then.
  if (!holdingTime_) return;
  holdingTime_ = false;
  // A paused race keeps its clock stopped after the advertisement too.
  Time::timeScale = Game::pause ? 0 : heldTimeScale_;
}

// ---------------------------------------------------------------- interstitial

void AdmobManager::CheckLoadInterstitial() {
  // The flag is set by the loaded event, not by the request, so a call while a request is still
  // loading starts that request afresh.
  if (!interstitialLoaded) RequestAndLoadInterstitialAd();
}

void AdmobManager::RequestAndLoadInterstitialAd() {
  // A request still loading is let go first: its late "loaded" must not mark this one.
  if (interstitial) Ads().Destroy(interstitial);
  interstitial = 0;
  interstitialLoaded = false;
  auto ad = std::make_shared<AdHandle>(0);
  constexpr auto slot = &AdmobManager::interstitial;
  AdEvents events;
  events.onLoaded = Bound(this, ad, slot, &AdmobManager::InterstitialOnAdLoaded);
  events.onFailedToLoad = Bound(this, ad, slot, &AdmobManager::InterstitialOnAdFailedToLoad);
  events.onOpened = Bound(this, ad, slot, &AdmobManager::InterstitialOnAdOpened);
  events.onClosed = Bound(this, ad, slot, &AdmobManager::InterstitialOnAdClosed);
  events.onLeavingApplication =
      Bound(this, ad, slot, &AdmobManager::InterstitialOnAdLeavingApplication);
  events.onFailedToShow = Bound(this, ad, slot, &AdmobManager::InterstitialOnAdFailedToShow);
  *ad = interstitial = Ads().Create(AdKind::Interstitial, interstitialId, std::move(events));
  // Load comes after both the slot and *ad hold the new handle; an event raised before that would
  // fail the test in Bound and be lost.
  Ads().Load(interstitial);
}

void AdmobManager::CheckShowInterstitial() {
  // With the default of 240, a count of 239 shows nothing and 240 does. When the time is up but
  // nothing has loaded, the count is left alone, so the next call can show one as soon as it is
  // ready.
  if (interstitialTimeElapsed >= interstitalTime && interstitialLoaded) {
    SceneControl::CreateLoadingScreen();
    ShowInterstitialAd();
    // Counted from here even if the service then refuses to show it.
    interstitialTimeElapsed = 0;
  }
}

void AdmobManager::ShowInterstitialAd() {
  // Asks the service itself, not the interstitialLoaded flag, about the handle it is going to
  // show.
  if (!Ads().IsLoaded(interstitial)) return;
  Ads().Show(interstitial);
  DestroyBanner();
  // Keeps CheckShowBanner from requesting a banner behind the full-screen advertisement.
  // DestroyInterstitialAd clears it again.
  interstitialOn = true;
  WriteDebug("Show Interstitial");
}

// Lets the used advertisement go and requests its successor at once, so that one has the whole
// waiting time to load.
void AdmobManager::DestroyInterstitialAd() {
  if (interstitial) Ads().Destroy(interstitial);
  interstitial = 0;
  interstitialOn = false;
  interstitialLoaded = false;
  RequestAndLoadInterstitialAd();
  WriteDebug("Interstitial Destroyed");
}

void AdmobManager::InterstitialOnAdLoaded() { interstitialLoaded = true; }
// Nothing to undo: interstitialLoaded is still false from the request, so the next
// CheckLoadInterstitial tries again.
void AdmobManager::InterstitialOnAdFailedToLoad(const std::string&) {}
void AdmobManager::InterstitialOnAdOpened() { HoldGameTime(); }
void AdmobManager::InterstitialOnAdClosed() {
  ReleaseGameTime();
  // Must come before CheckShowBanner, which returns early as long as interstitialOn is set.
  DestroyInterstitialAd();
  CheckShowBanner();
}
void AdmobManager::InterstitialOnAdLeavingApplication() {}
// Shown but never on screen: no close will come, so this is the close. Without it the
// banner would stay away and no interstitial would load again for the rest of the run.
void AdmobManager::InterstitialOnAdFailedToShow(const std::string& message) {
  Debug::Log("InterstitialFailedToShow event received with message: " + message);
  InterstitialOnAdClosed();
}

// ---------------------------------------------------------------- banner

void AdmobManager::CheckShowBanner() {
  // Needs a menu scene, no banner already requested and no interstitial in front.
  if (!IsMenuScene() || bannerOn || interstitialOn) return;
  RequestBanner();
  WriteDebug("Show banner");
}

void AdmobManager::RequestBanner() {
  // The old banner is destroyed here because the slot is overwritten below, and its handle would
  // then be out of reach.
  if (bannerView) Ads().Destroy(bannerView);
  auto ad = std::make_shared<AdHandle>(0);
  constexpr auto slot = &AdmobManager::bannerView;
  AdEvents events;
  events.onLoaded = Bound(this, ad, slot, &AdmobManager::BannerOnAdLoaded);
  events.onFailedToLoad = Bound(this, ad, slot, &AdmobManager::BannerOnAdFailedToLoad);
  events.onOpened = Bound(this, ad, slot, &AdmobManager::BannerOnAdOpened);
  events.onClosed = Bound(this, ad, slot, &AdmobManager::BannerOnAdClosed);
  events.onLeavingApplication = Bound(this, ad, slot, &AdmobManager::BannerOnAdLeavingApplication);
  *ad = bannerView = Ads().Create(AdKind::Banner, bannerId, std::move(events));
  Ads().Load(bannerView);
  // Marks a banner as requested, not as visible: it is set before the loaded event arrives, so
  // further CheckShowBanner calls don't request a second one.
  bannerOn = true;
}

void AdmobManager::CheckDestroyBanner() {
  if (DataManager::scene == "race" && bannerOn) DestroyBanner();
}

void AdmobManager::DestroyBanner() {
  // Without a requested banner there is no handle to give back, so ShowInterstitialAd can call
  // this in any scene.
  if (!bannerOn) return;
  Ads().Destroy(bannerView);
  bannerView = 0;
  bannerOn = false;
}

void AdmobManager::BannerOnAdLoaded() {}
void AdmobManager::BannerOnAdFailedToLoad(const std::string& message) {
  Debug::Log("BannerFailedToReceiveAd event received with message: " + message);
}
void AdmobManager::BannerOnAdOpened() { Debug::Log("BannerAdOpened event received"); }
void AdmobManager::BannerOnAdClosed() { Debug::Log("BannerAdClosed event received"); }
void AdmobManager::BannerOnAdLeavingApplication() {
  Debug::Log("BannerAdLeavingApplication event received");
}

// ---------------------------------------------------------------- rewarded

void AdmobManager::CheckLoadRewarded() {
  // One request at a time: rewardedRequested covers the wait for the load, rewardedLoaded the time
  // until the advertisement is closed.
  if (rewardedLoaded || rewardedRequested) return;
  RequestRewarded();
  WriteDebug("Request Rewarded");
}

void AdmobManager::RequestRewarded() {
  if (rewardedAd) Ads().Destroy(rewardedAd);
  auto ad = std::make_shared<AdHandle>(0);
  constexpr auto slot = &AdmobManager::rewardedAd;
  AdEvents events;
  events.onLoaded = Bound(this, ad, slot, &AdmobManager::RewardedOnLoaded);
  events.onFailedToLoad = Bound(this, ad, slot, &AdmobManager::RewardedOnFailedToLoad);
  events.onOpened = Bound(this, ad, slot, &AdmobManager::RewardedOnOpening);
  events.onFailedToShow = Bound(this, ad, slot, &AdmobManager::RewardedOnFailedToShow);
  events.onEarnedReward = Bound(this, ad, slot, &AdmobManager::RewardedOnUserEarnedReward);
  events.onClosed = Bound(this, ad, slot, &AdmobManager::RewardedOnClosed);
  *ad = rewardedAd = Ads().Create(AdKind::Rewarded, rewardedId, std::move(events));
  Ads().Load(rewardedAd);
  rewardedRequested = true;
}

void AdmobManager::ShowRewardedAd() {
  if (!Ads().IsLoaded(rewardedAd)) {
    WriteDebug("Rewarded Not Loaded");
    return;
  }
  SceneControl::CreateLoadingScreen();
  Ads().Show(rewardedAd);
  // Restarts the interstitial's waiting time, so a rewarded advertisement is not followed shortly
  // by an interstitial.
  interstitialTimeElapsed = 0;
  WriteDebug("Show Rewarded");
}

void AdmobManager::RewardedOnLoaded() {
  rewardedLoaded = true;
  WriteDebug("Rewarded Loaded");
}

void AdmobManager::RewardedOnFailedToLoad(const std::string& message) {
  // Both flags are cleared so that the next CheckLoadRewarded passes its guard and requests again;
  // there is no retry from here.
  rewardedLoaded = false;
  rewardedRequested = false;
  Debug::Log("HandleRewardedAdFailedToLoad event received with message: " + message);
  WriteDebug("Rewarded Failed");
}

void AdmobManager::RewardedOnOpening() { HoldGameTime(); }

void AdmobManager::RewardedOnFailedToShow(const std::string& message) {
  Debug::Log("HandleRewardedAdFailedToShow event received with message: " + message);
  // Nothing covers the game after all.
  ReleaseGameTime();
}

void AdmobManager::RewardedOnUserEarnedReward(double amount, const std::string& type) {
  WriteDebug("Earned Reward");
  // The service's amount and type go to the log alone; GiveRewardMoney receives neither of them.
  Debug::Log("HandleRewardedAdRewarded event received for " +
             FloatToText(static_cast<float>(amount)) + " " + type);
  // The reward is the race's: with no race on (the scene left meanwhile) nothing is paid.
  GameObject* holder = ActiveSceneName() == "race" ? FindObject("Game") : nullptr;
  Game* game = holder ? holder->GetComponent<Game>() : nullptr;
  if (!game) {
    Debug::Log("AdmobManager: reward earned with no race running; nothing paid");
    return;
  }
  game->GiveRewardMoney();
}

// Closing pays nothing by itself, since the reward has its own event. Clearing both flags lets
// CheckLoadRewarded request the next one, and RequestRewarded destroys the old handle then.
void AdmobManager::RewardedOnClosed() {
  ReleaseGameTime();
  rewardedLoaded = false;
  rewardedRequested = false;
}

}  // namespace motovia
