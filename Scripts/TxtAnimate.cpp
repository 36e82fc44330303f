// Label effects. They change only the scale and run on scaled time, so a paused race
// holds its floating texts where they are.
#include "Scripts/TxtAnimate.h"

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"

namespace motovia {

namespace {
constexpr float kFadeInStart = 9;  // a title starts nine times its size
constexpr float kFadeInEnd = 1;
constexpr float kFadeOutStart = 0.1f;  // a floating text starts tiny
constexpr float kFadeOutEnd = 1.6f;
constexpr float kFlashInterval = 0.1f;
}  // namespace

void TxtAnimate::Describe(TypeBuilder<TxtAnimate>& b) {
  b.Field("animSpeed", &TxtAnimate::animSpeed)
      .Field("customStartScale", &TxtAnimate::customStartScale)
      .Field("customFinalScale", &TxtAnimate::customFinalScale)
      .Field("fadeIn", &TxtAnimate::fadeIn)
      .Field("fadeOut", &TxtAnimate::fadeOut)
      .Field("startScale", &TxtAnimate::startScale)
      .Static("flashObj", &flashObj)
      .Static("flashCountdown", &flashCountdown)
      .Static("txtFlashTime", &txtFlashTime)
      .Static("instance", &instance);
}

void TxtAnimate::Awake() { instance = this; }

void TxtAnimate::Start() { SetStartSize(); }

void TxtAnimate::Update() { Animate(); }

// A custom scale of 0 counts as not set, so an effect cannot be told to start at exactly 0. A
// label with neither flag keeps the scale it has.
void TxtAnimate::SetStartSize() {
  if (fadeIn) {
    const float s = customStartScale != 0 ? customStartScale : kFadeInStart;
    startScale = {s, s, s};
  }
  // With both flags the grow-and-vanish start wins.
  if (fadeOut) {
    const float s = customStartScale != 0 ? customStartScale : kFadeOutStart;
    startScale = {s, s, s};
  }
  if (fadeIn || fadeOut) transform().SetLocalScale(startScale);
}

void TxtAnimate::Animate() {
  if (!fadeIn && !fadeOut) return;
  const Vector3 s = transform().localScale();
  if (fadeIn) FadeIn(s.x, s.y, s.z);
  if (fadeOut) FadeOut(s.x, s.y, s.z);
}

// Shrinks by animSpeed units a second: from 9 to 1 at animSpeed 16 takes half a second. fadeIn
// goes off on the call after the landing, when x is no longer above the target.
void TxtAnimate::FadeIn(float x, float y, float z) {
  const float target = customFinalScale != 0 ? customFinalScale : kFadeInEnd;
  const float step = animSpeed * Time::deltaTime;
  Vector3 next{x - step, y - step, z - step};
  // Never undershoot: the title lands exactly on its final size.
  if (next.x < target) next = {target, target, target};
  if (x > target)
    transform().SetLocalScale(next);
  else
    fadeIn = false;
}

// Only x is compared with the limit, so the last step may pass it a little; the next call destroys
// the object. From 0.1 to 1.6 at animSpeed 1.5 takes about a second.
void TxtAnimate::FadeOut(float x, float y, float z) {
  const float limit = customFinalScale != 0 ? customFinalScale : kFadeOutEnd;
  if (x < limit) {
    const float step = animSpeed * Time::deltaTime;
    transform().SetLocalScale({x + step, y + step, z + step});
  } else {
    Destroy(gameObject());
  }
}

// A flash needs a component to carry its repeating call. The one made here has neither effect
// flag, so Animate leaves it alone and never destroys it.
void TxtAnimate::CreateSelfInstance() {
  if (FindComponent<TxtAnimate>(true)) return;
  GameObject& holder = Engine::Current().CreateObject("TxtAnimate");
  holder.AddComponent<TxtAnimate>();
}

void TxtAnimate::FlashText(GameObject& obj, float flashTime) {
  CreateSelfInstance();
  flashObj = &obj;
  flashCountdown = txtFlashTime = flashTime;
  if (TxtAnimate* runner = instance.Get()) runner->CallEvery(0, kFlashInterval, &TxtAnimate::Flash);
}

// With a flashTime of 6 the count runs from 6 down to 1, and the toggle at 1 is the sixth and
// last. An even number leaves the object as it was, an odd one flips it. The count goes on when
// the object is gone, so the repeating call still ends.
void TxtAnimate::Flash() {
  if (GameObject* obj = flashObj.Get()) obj->SetActive(!obj->activeSelf());
  if (flashCountdown > 1) {
    flashCountdown -= 1;
  } else {
    flashCountdown = txtFlashTime;
    CancelCalls(&TxtAnimate::Flash);
  }
}

}  // namespace motovia
