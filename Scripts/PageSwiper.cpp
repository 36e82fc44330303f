/*
 * Turns a strip of pages by keys, wheel or drag, keeping two positions in screen pixels:
 * panelLocation, where the holder rests, and newLocation, where it is to go. A turn runs through
 * ChangePage, which moves currentPage and newLocation together, and then MoveTo, which starts the
 * slide and makes the target the new resting place. A drag moves the holder directly, and its end
 * either turns a page or slides back. Before reading input, Update lets FollowScreen convert both
 * positions if the canvas scale or holder width has changed.
 */
#include "Scripts/PageSwiper.h"

#include <algorithm>

#include "Scripts/BikesManager.h"
#include "Scripts/LevelManager.h"
#include "Scripts/MenuKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Rect.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/UiSystem.h"

namespace motovia {

namespace {
float ScreenWidthPixels() {
  return static_cast<float>(std::max(Engine::Current().options().screenWidth, 1));
}
// Pixels per canvas unit, never zero or less, because SetPosition and FollowScreen divide by it.
float ScaleOf(const GameObject& element) {
  const Canvas* canvas = RootCanvasOf(element);
  const float scale = canvas ? canvas->scaleFactor() : 1.0f;
  return scale > 0 ? scale : 1.0f;
}
}  // namespace

void PageSwiper::Describe(TypeBuilder<PageSwiper>& b) {
  b.Static("currentPage", &currentPage)
      .Field("totalPages", &PageSwiper::totalPages)
      .Field("percentThreshold", &PageSwiper::percentThreshold)
      .Field("easing", &PageSwiper::easing)
      .Field("panelLocation", &PageSwiper::panelLocation)
      .Field("newLocation", &PageSwiper::newLocation);
  b.Method("GoToNextPage", &PageSwiper::GoToNextPage)
      .Method("GoToPrevPage", &PageSwiper::GoToPrevPage);
}

Vector3 PageSwiper::position() const {
  const Rect* rect = gameObject().GetComponent<Rect>();
  if (!rect) return transform().localPosition();
  const Vector2 p = rect->anchoredPosition * ScaleOf(gameObject());
  return {p.x, p.y, 0};
}

void PageSwiper::SetPosition(Vector3 pixels) {
  Rect* rect = gameObject().GetComponent<Rect>();
  if (!rect) {
    transform().SetLocalPosition(pixels);
    return;
  }
  rect->anchoredPosition = Vector2(pixels.x, pixels.y) / ScaleOf(gameObject());
}

// Takes the measures that FollowScreen compares with later. Without a Rect the width stays 0,
// which turns FollowScreen off.
void PageSwiper::Start() {
  panelLocation = newLocation = position();
  const Rect* rect = gameObject().GetComponent<Rect>();
  laidOutScale_ = ScaleOf(gameObject());
  laidOutWidth_ = rect ? rect->size().x : 0;
}

void PageSwiper::FollowScreen() {
  const Rect* rect = gameObject().GetComponent<Rect>();
  if (!rect || laidOutWidth_ <= 0) return;
  const float scale = ScaleOf(gameObject());
  const float width = rect->size().x;
  if (scale == laidOutScale_ && width == laidOutWidth_) return;
  // The old measures are kept while the width is zero, so the next real width is still compared
  // with the last usable one.
  if (width <= 0) return;
  // In canvas units the pages lie one holder width apart and the holder rests a whole
  // number of pages to the left: both stretch by the holder's change of width.
  const float widen = width / laidOutWidth_;
  // From scale 1 and width 1000 to scale 1.5 and width 1200, page 3 at -2000 goes to -2000 * 1.2 *
  // 1.5 = -3600, two pages of 1800 pixels. Height takes the scale alone.
  auto follow = [&](Vector3 pixels) {
    return Vector3(pixels.x / laidOutScale_ * widen * scale, pixels.y / laidOutScale_ * scale,
                   pixels.z);
  };
  panelLocation = follow(panelLocation);
  newLocation = follow(newLocation);
  for (Transform* child : transform().children())
    if (Rect* page = child->gameObject().GetComponent<Rect>()) page->anchoredPosition.x *= widen;
  // A running slide holds end points in the old pixels and would overwrite the converted position,
  // so it ends here and the holder jumps to its target.
  if (slide_) Engine::Current().StopRoutine(slide_);
  slide_ = 0;
  SetPosition(newLocation);
  laidOutScale_ = scale;
  laidOutWidth_ = width;
}

void PageSwiper::Update() {
  FollowScreen();
  // The pages under a popup (the button layout's too, which is not modal) stay where they
  // are, and the keys and the wheel are the popup's.
  if (TopModalLayer() || MenuKeys::PopupOnTop()) return;
  if (Input::GetKeyDown(Key::Left)) GoToPrevPage();
  if (Input::GetKeyDown(Key::Right)) GoToNextPage();
  // A notch of the wheel turns one page, as a swipe would: down or right is on.
  const Vector2 wheel = Input::mouseScrollDelta();
  if (wheel.y < 0 || wheel.x > 0) GoToNextPage();
  if (wheel.y > 0 || wheel.x < 0) GoToPrevPage();
}

// Measured from the resting place, not from the last frame: pressed at 800 and now at 700, the
// holder lies 100 pixels left of panelLocation. That stays unchanged, so Drag can still return to
// it.
void PageSwiper::OnDrag(const PointerEventData& event) {
  const float difference = event.pressPosition.x - event.position.x;
  SetPosition({panelLocation.x - difference, panelLocation.y, panelLocation.z});
}

void PageSwiper::OnEndDrag(const PointerEventData& event) { Drag(event); }

void PageSwiper::Drag(const PointerEventData& event) {
  const float percentage = (event.pressPosition.x - event.position.x) / ScreenWidthPixels();
  // With a threshold of 0.2 and a screen 1000 wide, 200 pixels turn the page. Past the first or
  // last page newLocation stays at panelLocation, so MoveTo slides the holder back.
  if (std::abs(percentage) >= percentThreshold) {
    newLocation = panelLocation;
    if (percentage > 0 && currentPage < totalPages)
      ChangePage(1);
    else if (percentage < 0 && currentPage > 1)
      ChangePage(-1);
    MoveTo();
  } else {
    if (slide_) Engine::Current().StopRoutine(slide_);
    slide_ = StartRoutine(SmoothMove(position(), panelLocation, easing));
  }
}

void PageSwiper::GoToNextPage() {
  if (currentPage >= totalPages) return;
  ChangePage(1);
  MoveTo();
}

void PageSwiper::GoToPrevPage() {
  if (currentPage <= 1) return;
  ChangePage(-1);
  MoveTo();
}

void PageSwiper::GoToPage(int page) {
  ChangePage(page);
  MoveTo();
}

// Does not check the range; GoToNextPage, GoToPrevPage and Drag do so before calling. With a width
// of 1000, page 4 moves the target 3000 to the left. The buttons are refreshed last because they
// depend on the new currentPage.
void PageSwiper::ChangePage(int page) {
  currentPage += page;
  const float w = ScreenWidthPixels();
  if (page <= 0) {
    newLocation.x += w;
  } else if (page == 1) {
    newLocation.x -= w;
  } else {
    // A page number counted from page 1, used while the holder still rests there.
    currentPage = page;
    newLocation.x -= static_cast<float>(page - 1) * w;
  }
  UpdateBtsNextPrev();
}

void PageSwiper::MoveTo() {
  // The slide started last decides where the holder comes to rest.
  if (slide_) Engine::Current().StopRoutine(slide_);
  slide_ = StartRoutine(SmoothMove(position(), newLocation, easing));
  // Set at once rather than when the slide ends, so a turn or drag begun during the slide counts
  // from its destination.
  panelLocation = newLocation;
}

Routine PageSwiper::SmoothMove(Vector3 startpos, Vector3 endpos, float seconds) {
  float t = 0;
  while (t <= 1.0f) {
    // The clamp makes the last step land exactly on endpos, even when a long frame carries t past
    // 1. The curve starts and ends slowly: a quarter of the time covers about 0.16 of the way,
    // half covers 0.5.
    t += Time::deltaTime / (seconds > 0 ? seconds : 1e-6f);
    const float c = std::clamp(t, 0.0f, 1.0f);
    const float s = c * c * (3.0f - 2.0f * c);
    SetPosition(startpos + (endpos - startpos) * s);
    co_await WaitFrame();
  }
}

void PageSwiper::UpdateBtsNextPrev() {
  if (BikesManager* garage = FindComponent<BikesManager>()) {
    garage->UpdateBtNext();
    garage->UpdateBtPrev();
  }
  if (LevelManager* levels = FindComponent<LevelManager>()) {
    levels->UpdateBtNext();
    levels->UpdateBtPrev();
  }
}

}  // namespace motovia
