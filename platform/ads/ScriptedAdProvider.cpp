/*
 * Plays out advertisements by a chosen outcome, with no visuals: loads, shows and closes are timed
 * entries in the book, run by Advance. Load and Show each consult the outcome when called, so
 * changing it affects later calls and not events already owed.
 */
#include "platform/ads/ScriptedAdProvider.h"

#include <utility>

namespace motovia {

void ScriptedAdProvider::Initialize(std::function<void()> done) {
  book_.After(0, 0, [done = std::move(done)](BookedAd*) { FireAdEvent(done); });
}

AdHandle ScriptedAdProvider::Create(AdKind kind, const std::string& unitId, AdEvents events) {
  return book_.Add(kind, unitId, std::move(events));
}

void ScriptedAdProvider::Load(AdHandle handle) {
  BookedAd* ad = book_.Find(handle);
  if (!ad || ad->state == AdState::Showing) return;
  ad->state = AdState::Loading;
  const unsigned load = ++ad->loads;
  const AdOutcome outcome = outcome_;
  book_.After(kLoadSeconds, handle, [load, outcome](BookedAd* a) {
    // A newer Load has raised the count, so only the latest one reports.
    if (a->loads != load || a->state != AdState::Loading) return;
    if (outcome == AdOutcome::None || outcome == AdOutcome::NoFill) {
      a->state = AdState::Failed;
      FireAdEvent(a->events.onFailedToLoad,
                  std::string(outcome == AdOutcome::None ? kNoInternetMessage : kNoFillMessage));
      return;
    }
    a->state = AdState::Loaded;
    FireAdEvent(a->events.onLoaded);
  });
}

bool ScriptedAdProvider::IsLoaded(AdHandle handle) const {
  const BookedAd* ad = book_.Find(handle);
  return ad && ad->state == AdState::Loaded;
}

void ScriptedAdProvider::Show(AdHandle handle) {
  BookedAd* ad = book_.Find(handle);
  // A banner shows itself once loaded.
  if (!ad || ad->kind == AdKind::Banner) return;
  // The Fail outcome loads normally and goes wrong only here.
  if (ad->state != AdState::Loaded || outcome_ == AdOutcome::Fail) {
    // A failed show uses the advertisement up, as an SDK's does.
    if (ad->state == AdState::Loaded) ad->state = AdState::Shown;
    book_.After(0, handle, [](BookedAd* a) {
      FireAdEvent(a->events.onFailedToShow, std::string(kShowFailedMessage));
    });
    return;
  }
  ad->state = AdState::Showing;
  // Asked for before the closing delivery, so onOpened still runs first if both fall due in one
  // Advance at the same time.
  book_.After(0, handle, [](BookedAd* a) { FireAdEvent(a->events.onOpened); });
  // Settled now, and carried to the end of the show by the callback.
  const bool earns = ad->kind == AdKind::Rewarded && outcome_ != AdOutcome::NoReward;
  // Nobody has to close the show: one delivery ends it, with the reward ahead of onClosed. A
  // Destroy before then drops both events.
  book_.After(kShowSeconds, handle, [earns, handle, this](BookedAd* a) {
    a->state = AdState::Shown;
    if (earns) FireAdEvent(a->events.onEarnedReward, 1.0, std::string("reward"));
    // The reward's handler may have destroyed it.
    if (BookedAd* still = book_.Find(handle)) FireAdEvent(still->events.onClosed);
  });
}

void ScriptedAdProvider::Destroy(AdHandle handle) { book_.Remove(handle); }

void ScriptedAdProvider::Advance(float unscaledDeltaTime) { book_.Advance(unscaledDeltaTime); }

}  // namespace motovia
