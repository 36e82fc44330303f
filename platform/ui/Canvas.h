// The root of a user-interface tree. Its elements are laid out in canvas units on a
// reference layout (1280 x 720 by default) that one scale factor maps to the screen,
// like a scale-with-screen-size scaler: match 0 follows the screen's width, 1 its height,
// and values between blend the two on a logarithmic scale, so a screen twice as wide and
// equally tall at match 0.5 scales by the square root of two.
#pragma once

#include "platform/core/Behaviour.h"

namespace motovia {

template <class T>
class TypeBuilder;

class Canvas : public Behaviour {
 public:
  static void Describe(TypeBuilder<Canvas>& b);

  Vector2 referenceResolution{1280, 720};
  float match = 0.5f;
  // Higher orders are drawn, and hit by pointers, above lower ones; ties go by creation.
  int sortOrder = 0;

  // Screen pixels per canvas unit on a screen of that size.
  static float ScaleFactorFor(Vector2 referenceResolution, float match, int screenWidth,
                              int screenHeight);
  // Screen pixels per canvas unit on the engine's present screen.
  float scaleFactor() const;
  // The screen in canvas units: the rectangle the canvas's children are laid out in.
  Vector2 rootSize() const;

  // The canvas joins the UiSystem's list when awoken and leaves it when destroyed.
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace motovia
