// A value between minValue and maxValue, set by pressing or dragging along the slider's
// rectangle from left (minValue) to right (maxValue). Its fill rectangle is stretched to
// the value and its handle placed at it, through their anchors.
#pragma once

#include "platform/ui/Rect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace motovia {

class Slider : public Selectable, public DragHandler {
 public:
  static void Describe(TypeBuilder<Slider>& b);

  float minValue = 0;
  float maxValue = 1;
  float value = 0;
  bool wholeNumbers = false;  // values round to whole numbers, halves to even
  Ref<Rect> fill;
  Ref<Rect> handle;
  UiEvent<float> onValueChanged;

  // Kept within the range (and whole when asked); fires onValueChanged when it changes.
  void SetValue(float newValue);
  void SetValueWithoutNotify(float newValue);
  // The value as a fraction of the range, 0 at minValue.
  float normalizedValue() const;
  void SetNormalizedValue(float fraction);

  void Awake() override;
  // Follows a value that code set directly.
  void Update() override { ShowValue(); }
  void OnPointerDown(const PointerEventData& event) override;
  void OnDrag(const PointerEventData& event) override;
  bool UsesDragThreshold() const override { return false; }

 private:
  float Allowed(float v) const;
  void SetFromPointer(Vector2 screenPoint);
  void ShowValue();
};

}  // namespace motovia
