/*
 * Draws the game's own advertisements as canvas objects and answers for them as a provider. book_
 * keeps each advertisement's state and the events it owes, card_ is the single full-screen card,
 * and banners_ holds the strips by handle. Load owes a result, Show claims card_ and owes the
 * opening, and Advance runs the card's clock before the owed deliveries. The reward is fired
 * straight from that clock; the other events go through book_.
 */
#include "platform/ads/HouseAdProvider.h"

#include <cmath>
#include <string>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Rect.h"

namespace motovia {

namespace {

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kBackdrop{0.02f, 0.03f, 0.05f, 0.94f};
constexpr Color kCloseFace{0.95f, 0.95f, 0.95f, 1};
constexpr Color kCloseMark{0.1f, 0.1f, 0.12f, 1};
constexpr Color kGold{1.0f, 0.8f, 0.2f, 1};

struct Place {
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 position{0, 0};
  Vector2 size{100, 100};
};
constexpr Place kFill{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};

GameObject& Element(Engine& engine, const std::string& name, GameObject& parent, Place place) {
  GameObject& o = engine.CreateObject(name, &parent.transform());
  Rect* rect = o.AddComponent<Rect>();
  rect->anchorMin = place.anchorMin;
  rect->anchorMax = place.anchorMax;
  rect->pivot = place.pivot;
  rect->anchoredPosition = place.position;
  rect->sizeDelta = place.size;
  return o;
}

// With a null picture only the colour is set, as for the backdrop and the close button's face.
Image& PictureOn(GameObject& o, const char* picture, Color color = kWhite,
                 bool takesPointer = true) {
  Image* image = o.AddComponent<Image>();
  if (picture) image->picture = picture;
  image->color = color;
  image->raycastTarget = takesPointer;
  return *image;
}

Label& Text(Engine& engine, const std::string& name, GameObject& parent, Place place,
            std::string text, int size, Color color = kWhite) {
  Label* label = Element(engine, name, parent, place).AddComponent<Label>();
  label->text = std::move(text);
  label->fontSize = size;
  label->color = color;
  label->alignment = TextAlignment::MiddleCenter;
  return *label;
}

// A root of its own, kept across scenes: a card may open while a scene starts, and the
// banner stays from one menu scene to the next.
GameObject& Layer(Engine& engine, const std::string& name, int sortOrder) {
  GameObject& root = engine.CreateObject(name);
  root.AddComponent<Canvas>()->sortOrder = sortOrder;
  engine.KeepAcrossScenes(root);
  return root;
}

// The number is joined straight onto the words, so a translation of "adRewardIn" must bring its
// own trailing space: 3 gives "REWARD IN 3", and 0 switches to the earned text.
std::string CountdownText(int secondsLeft) {
  return secondsLeft > 0 ? AdWords("adRewardIn", "REWARD IN ") + std::to_string(secondsLeft)
                         : AdWords("adRewardEarned", "REWARD EARNED");
}

}  // namespace

// Button listeners keep a weak pointer to self_ instead of a bare this, because their objects live
// in the engine and may still be there when the provider is gone.
HouseAdProvider::HouseAdProvider() : self_(std::make_shared<HouseAdProvider*>(this)) {}

HouseAdProvider::~HouseAdProvider() {
  *self_ = nullptr;
  RemoveCard();
  for (auto& [ad, strip] : banners_)
    if (GameObject* o = strip.Get()) Engine::Current().Destroy(*o);
}

void HouseAdProvider::Initialize(std::function<void()> done) {
  // Handle 0 belongs to no advertisement, so this delivery runs whatever the book holds.
  book_.After(0, 0, [done = std::move(done)](BookedAd*) { FireAdEvent(done); });
}

AdHandle HouseAdProvider::Create(AdKind kind, const std::string& unitId, AdEvents events) {
  return book_.Add(kind, unitId, std::move(events));
}

void HouseAdProvider::Load(AdHandle handle) {
  BookedAd* ad = book_.Find(handle);
  if (!ad || ad->state == AdState::Showing) return;
  // Loading again drops an advertisement that was already loaded back to Loading, so IsLoaded says
  // false until the new result arrives.
  ad->state = AdState::Loading;
  const unsigned load = ++ad->loads;
  book_.After(kLoadSeconds, handle, [this, handle, load](BookedAd* a) {
    // With two quick loads the first delivery carries 1 while loads is already 2, so it stops here
    // and onLoaded fires once, for the second.
    if (a->loads != load || a->state != AdState::Loading) return;
    a->state = AdState::Loaded;
    // A banner shows itself as soon as it has loaded.
    if (a->kind == AdKind::Banner) ShowBanner(handle);
    // Fired last, with the state already Loaded: the handler may call Show at once, or destroy the
    // advertisement, and `a` is not touched afterwards.
    FireAdEvent(a->events.onLoaded);
  });
}

bool HouseAdProvider::IsLoaded(AdHandle handle) const {
  const BookedAd* ad = book_.Find(handle);
  return ad && ad->state == AdState::Loaded;
}

void HouseAdProvider::Show(AdHandle handle) {
  BookedAd* ad = book_.Find(handle);
  if (!ad || ad->kind == AdKind::Banner) return;
  // A card that is claimed but not yet drawn counts as on screen too. The refusal is owed to the
  // next Advance, so the caller never hears it from inside Show.
  if (ad->state != AdState::Loaded || card_) {
    const char* why =
        card_ ? "another advertisement is on screen" : "the advertisement is not loaded";
    book_.After(0, handle,
                [why](BookedAd* a) { FireAdEvent(a->events.onFailedToShow, std::string(why)); });
    return;
  }
  // Leaving Loaded uses up the load: after this show the advertisement needs another Load before
  // it can be shown again.
  ad->state = AdState::Showing;
  // Taken now, so a second Show in the same frame finds the screen busy.
  card_.emplace();
  card_->ad = handle;
  card_->kind = ad->kind;
  book_.After(0, handle, [this, handle](BookedAd* a) {
    if (!card_ || card_->ad != handle) return;  // closed or destroyed before it opened
    OpenCard(handle, a->kind);
    FireAdEvent(a->events.onOpened);
  });
}

// Takes down what is on screen, then the booking. With the booking gone, deliveries still owed to
// this handle are dropped, so no onClosed follows.
void HouseAdProvider::Destroy(AdHandle handle) {
  if (card_ && card_->ad == handle) RemoveCard();
  RemoveBanner(handle);
  book_.Remove(handle);
}

void HouseAdProvider::Advance(float unscaledDeltaTime) {
  // The card's clock first: a card opened by this call's deliveries starts at 0.
  TickCard(unscaledDeltaTime);
  book_.Advance(unscaledDeltaTime);
}

void HouseAdProvider::Close(AdHandle handle) {
  // A late or repeated click finds no card, or another advertisement's, and does nothing.
  if (!card_ || card_->ad != handle) return;
  // Closing a rewarded card before its countdown ends forfeits the reward, since TickCard has no
  // card left to count.
  RemoveCard();
  if (BookedAd* ad = book_.Find(handle)) ad->state = AdState::Shown;
  book_.After(0, handle, [](BookedAd* a) { FireAdEvent(a->events.onClosed); });
}

// ---------------------------------------------------------------- the cards

void HouseAdProvider::OpenCard(AdHandle handle, AdKind kind) {
  // Without an engine nothing is drawn, but the show goes on: card_ stays claimed, its clock runs
  // and a rewarded advertisement still earns.
  if (!Engine::HasCurrent()) return;
  Engine& engine = Engine::Current();
  const bool rewarded = kind == AdKind::Rewarded;
  GameObject& root = Layer(engine, rewarded ? "adRewarded" : "adInterstitial", kCardSortOrder);
  // Covers the game and takes its pointers.
  PictureOn(Element(engine, "imgAdBackdrop", root, kFill), nullptr, kBackdrop);
  GameObject& art = Element(engine, "imgAdPicture", root, {.size = {896, 504}});
  PictureOn(art, rewarded ? kRewardedPicture : kInterstitialPicture);
  Text(engine, "txtAdTitle", art, {.position = {0, 170}, .size = {860, 90}},
       rewarded ? AdWords("adRewardedTitle", "GARAGE BONUS") : "MOTOVIA", 64);
  Text(engine, "txtAdLine", art, {.position = {0, 100}, .size = {860, 50}},
       rewarded ? AdWords("adRewardedLine", "WATCH TO THE END FOR EXTRA RACE MONEY")
                : AdWords("adInterstitialLine", "26 BIKES  -  70 LEVELS  -  3 MODES"),
       28);
  // Wide enough for the longer word of other languages, centred where the short one was.
  Text(engine, "txtAdMark", root,
       {.anchorMin = {0, 1},
        .anchorMax = {0, 1},
        .pivot = {0, 1},
        .position = {4, -24},
        .size = {120, 40}},
       AdWords("adMark", "AD"), 24, kGold);

  // Show claims card_ and its delivery checks the claim before calling here, so there is a card to
  // fill in.
  Card& card = *card_;
  if (rewarded)
    card.countdown =
        &Text(engine, "txtAdCountdown", art, {.position = {0, -218}, .size = {860, 56}},
              CountdownText(kRewardSeconds), 36, kGold);

  GameObject& close = Element(engine, "btAdClose", root,
                              {.anchorMin = {1, 1},
                               .anchorMax = {1, 1},
                               .pivot = {1, 1},
                               .position = {-24, -24},
                               .size = {72, 72}});
  PictureOn(close, nullptr, kCloseFace);
  std::weak_ptr<HouseAdProvider*> self = self_;
  close.AddComponent<Button>()->onClick.AddListener([self, handle] {
    if (auto alive = self.lock(); alive && *alive) (*alive)->Close(handle);
  });
  Text(engine, "txtAdClose", close, kFill, "X", 40, kCloseMark);
  // The interstitial can be closed only once it has been seen for a while.
  if (!rewarded) close.SetActive(false);
  // Everything drawn above hangs under this root, so RemoveCard needs to destroy only this one
  // object.
  card.root = &root;
  card.closeButton = &close;
}

void HouseAdProvider::TickCard(double seconds) {
  if (!card_) return;
  Card& card = *card_;
  BookedAd* ad = book_.Find(card.ad);
  if (!ad || ad->state != AdState::Showing) return;  // not open yet
  card.shownSeconds += seconds;
  if (card.kind == AdKind::Interstitial) {
    // Summed frame times can end a hair short of the limit; the small allowance keeps the button
    // from waiting one more frame.
    if (card.shownSeconds + 1e-4 >= kCloseButtonSeconds)
      if (GameObject* close = card.closeButton.Get(); close && !close->activeSelf())
        close->SetActive(true);
    return;
  }
  // Rounded up, so the count reaches 0 only when the time is really over: 2.3 seconds left shows
  // 3. With 0.00005 left, the allowance takes the value below zero and the result is 0.
  const int left =
      std::max(0, static_cast<int>(std::ceil(kRewardSeconds - card.shownSeconds - 1e-4)));
  if (Label* label = card.countdown.Get()) label->text = CountdownText(left);
  if (left == 0 && !card.earned) {
    // The count stays at 0 until the card is closed, so this flag is what keeps the reward to one.
    // It is set before the handler runs, because the handler may destroy the advertisement and
    // `card` with it.
    card.earned = true;
    FireAdEvent(ad->events.onEarnedReward, 1.0, std::string("reward"));
  }
}

// Sends no event; Close adds onClosed itself, while Destroy and the destructor stay silent.
// Clearing card_ is what lets the next Show through.
void HouseAdProvider::RemoveCard() {
  if (!card_) return;
  if (GameObject* root = card_->root.Get(); root && Engine::HasCurrent())
    Engine::Current().Destroy(*root);
  card_.reset();
}

// ---------------------------------------------------------------- the banner

void HouseAdProvider::ShowBanner(AdHandle handle) {
  // A banner that is loaded again keeps the strip it already has, so strips do not pile up.
  if (!Engine::HasCurrent() || banners_[handle]) return;
  Engine& engine = Engine::Current();
  GameObject& root = Layer(engine, "adBanner", kBannerSortOrder);
  // The standard banner's 320 x 50 at one and a half canvas units a point, bottom centre.
  GameObject& strip = Element(
      engine, "imgAdBanner", root,
      {.anchorMin = {0.5f, 0}, .anchorMax = {0.5f, 0}, .pivot = {0.5f, 0}, .size = {480, 75}});
  PictureOn(strip, kBannerPicture);
  Text(engine, "txtAdBanner", strip, {.position = {40, 0}, .size = {380, 60}},
       AdWords("adBanner", "MOTOVIA  -  NEW BIKES IN THE GARAGE"), 20);
  std::weak_ptr<HouseAdProvider*> self = self_;
  strip.AddComponent<Button>()->onClick.AddListener([self, handle] {
    const auto alive = self.lock();
    HouseAdProvider* provider = alive ? *alive : nullptr;
    // The provider may have been replaced while the strip was still on screen; the click is then
    // ignored.
    if (!provider) return;
    // Our own advertisement leaves for no browser: it opens and comes straight back.
    provider->book_.After(0, handle, [provider, handle](BookedAd* a) {
      FireAdEvent(a->events.onOpened);
      // The onOpened handler may have destroyed the advertisement, so it is looked up afresh
      // instead of using `a` again.
      if (BookedAd* still = provider->book_.Find(handle)) FireAdEvent(still->events.onClosed);
    });
  });
  banners_[handle] = &root;
}

// Destroy calls this for advertisements of every kind; one with no strip simply has no entry here.
void HouseAdProvider::RemoveBanner(AdHandle handle) {
  auto it = banners_.find(handle);
  if (it == banners_.end()) return;
  if (GameObject* root = it->second.Get(); root && Engine::HasCurrent())
    Engine::Current().Destroy(*root);
  banners_.erase(it);
}

}  // namespace motovia
