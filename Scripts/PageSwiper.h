// Swipeable pages, shared by the level screen and the garage: the holder of the pages
// follows a horizontal drag, and a drag over a share of the screen width (or the arrow
// keys, or a mouse wheel) slides one page on with a short smoothstep movement.
//
// Positions are the holder's pivot in screen pixels, so one page is one screen width. A
// window that changes shape (a player's resize, full screen) takes the strip with it: the
// pages move apart to the new width and the holder rests on the same page.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"
#include "platform/ui/PointerEvents.h"

namespace motovia {

template <class T>
class TypeBuilder;

class PageSwiper : public Behaviour, public DragHandler {
 public:
  static void Describe(TypeBuilder<PageSwiper>& b);

  // Kept for the whole run: the level screen and the garage both set it when they open.
  static inline int currentPage = 1;
  int totalPages = 1;
  float percentThreshold = 0.2f;  // share of the screen width that turns the page
  float easing = 0.2f;            // seconds a slide takes
  Vector3 panelLocation{0, 0, 0};
  Vector3 newLocation{0, 0, 0};

  void Start() override;
  void Update() override;

  void OnDrag(const PointerEventData& event) override;
  void OnEndDrag(const PointerEventData& event) override;

  void GoToNextPage();
  void GoToPrevPage();
  void GoToPage(int page);
  // Moves currentPage by one (page 1 or below 1) or, above 1, to that page counted from
  // page 1; newLocation follows by screen widths.
  void ChangePage(int page);
  void MoveTo();
  void Drag(const PointerEventData& event);
  static void UpdateBtsNextPrev();

  // The holder's pivot in screen pixels; setting it moves the holder's rectangle.
  Vector3 position() const;
  void SetPosition(Vector3 pixels);

 private:
  Routine SmoothMove(Vector3 startpos, Vector3 endpos, float seconds);
  // Keeps the strip on its page when the canvas's scale or the holder's width changed since
  // the positions were taken.
  void FollowScreen();
  RoutineId slide_ = 0;
  float laidOutScale_ = 0;  // screen pixels per canvas unit the positions were taken at
  float laidOutWidth_ = 0;  // the holder's width then, in canvas units
};

}  // namespace motovia
