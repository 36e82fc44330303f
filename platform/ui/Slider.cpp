/*
 * Keeps a value within its range and turns pointer positions into values. A press or drag becomes
 * a fraction of the element's screen width, SetNormalizedValue maps that onto the range, and
 * SetValue limits it, stores it and notifies listeners. ShowValue then moves the anchors of the
 * fill and handle to match.
 */
#include "platform/ui/Slider.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Numbers.h"
#include "platform/ui/UiSystem.h"

namespace motovia {

void Slider::Describe(TypeBuilder<Slider>& b) {
  DescribeSelectable(b);
  b.Field("minValue", &Slider::minValue)
      .Field("maxValue", &Slider::maxValue)
      .Field("value", &Slider::value)
      .Field("wholeNumbers", &Slider::wholeNumbers)
      .Field("fill", &Slider::fill)
      .Field("handle", &Slider::handle)
      .Field("onValueChanged", &Slider::onValueChanged)
      .Method("SetValue", &Slider::SetValue);
}

float Slider::Allowed(float v) const {
  // Ordering the limits first lets minValue exceed maxValue; std::clamp requires its lower bound
  // not to be above the upper.
  v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
  return wholeNumbers ? static_cast<float>(RoundToEven(v)) : v;
}

void Slider::SetValue(float newValue) {
  const float allowed = Allowed(newValue);
  // Compares the limited value, so dragging on past an end raises no further events.
  if (allowed == value) return;
  SetValueWithoutNotify(allowed);
  onValueChanged.Invoke(value);
}

void Slider::SetValueWithoutNotify(float newValue) {
  value = Allowed(newValue);
  ShowValue();
}

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0;
  return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float fraction) {
  // Also works on a reversed range: from 10 to 0, a fraction of 0.25 gives 7.5.
  SetValue(minValue + (maxValue - minValue) * std::clamp(fraction, 0.0f, 1.0f));
}

// Data sets the value before the fill and handle are known, so they are matched once awake.
void Slider::Awake() { ShowValue(); }

void Slider::OnPointerDown(const PointerEventData& event) {
  // Runs even when not interactable, so the base class keeps track of the pointer.
  Selectable::OnPointerDown(event);
  if (interactable) SetFromPointer(event.position);
}

void Slider::OnDrag(const PointerEventData& event) {
  if (interactable) SetFromPointer(event.position);
}

void Slider::SetFromPointer(Vector2 screenPoint) {
  const std::optional<ScreenRect> area =
      gameObject().engine().service<UiSystem>().ScreenRectOf(gameObject());
  // A width of zero would make the division below meaningless, so the value stays as it is.
  if (!area || area->size().x <= 0) return;
  SetNormalizedValue((screenPoint.x - area->min.x) / area->size().x);
}

void Slider::ShowValue() {
  const float fraction = normalizedValue();
  if (Rect* f = fill.Get()) {
    // Only the x anchors change: at 0.25 in a parent 200 wide they span 50 units, to which the
    // fill's sizeDelta is added.
    f->anchorMin.x = 0;
    f->anchorMax.x = fraction;
  }
  if (Rect* h = handle.Get()) h->anchorMin.x = h->anchorMax.x = fraction;
}

}  // namespace motovia
