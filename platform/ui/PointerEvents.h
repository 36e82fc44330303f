// Pointer events as user-interface elements receive them, and the interfaces through which
// any component (the engine's widgets, the game's own buttons) receives them. The UiSystem
// sends each event to the components of one object; disabled components and inactive
// objects get nothing.
#pragma once

#include "platform/core/Math.h"

namespace motovia {

// The mouse; every other pointer id is a finger, which leaves the screen when it is lifted.
inline constexpr int kMousePointerId = -1;
// How far a pressed pointer moves, in screen pixels, before a drag begins.
inline constexpr float kDragThresholdPixels = 10;

// Screen pixels, origin bottom left, y up.
struct PointerEventData {
  int pointerId = 0;
  Vector2 position{0, 0};
  Vector2 delta{0, 0};          // since this pointer's previous event
  Vector2 pressPosition{0, 0};  // where it went down
};

class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& event) = 0;
};

// Sent to the object that received the Down, wherever the pointer is lifted.
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& event) = 0;
};

class PointerEnterHandler {
 public:
  virtual ~PointerEnterHandler() = default;
  virtual void OnPointerEnter(const PointerEventData& event) = 0;
};

// Sent when the pointer leaves the object or its children, and when a finger is lifted.
class PointerExitHandler {
 public:
  virtual ~PointerExitHandler() = default;
  virtual void OnPointerExit(const PointerEventData& event) = 0;
};

// Down and up over the same click handler, with no drag in between.
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& event) = 0;
};

class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnBeginDrag(const PointerEventData& /*event*/) {}
  virtual void OnDrag(const PointerEventData& event) = 0;
  virtual void OnEndDrag(const PointerEventData& /*event*/) {}
  // False for handlers that follow the pointer from its first move (a slider's knob)
  // rather than waiting for kDragThresholdPixels.
  virtual bool UsesDragThreshold() const { return true; }
};

}  // namespace motovia
