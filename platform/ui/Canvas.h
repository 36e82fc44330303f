// The root of a user-interface tree. Its elements are laid out in canvas units on a
// reference layout (1280 x 720 by default) that one scale factor maps to the screen,
// like a scale-with-screen-size scaler: match 0 follows the screen's width, 1 its height,
// and values between blend the two on a logarithmic scale, so a screen twice as wide and
// equally tall at match 0.5 scales by the square root of two.
//
// Layers: every root canvas is a layer, and so is a canvas inside another that sets
// overrideSorting (a popup under the scene's "Canvas"). Layers are drawn and hit by
// pointers in order of sortOrder, ties by creation, later over earlier; a layer is laid
// out as an element of its parent but never drawn or hit in its parent's tree. A layer
// marked modal owns the screen while it is shown: nothing drawn under it takes a pointer,
// and the screen under the topmost one is darkened once, by its dim. The game's layers:
//   0     the scene's canvas
//   50    the advertising banner
//   100   popups (modal)
//   200   notices that come and go by themselves (not modal: they take no pointers)
//   300   the loading overlay
//   1000  full-screen advertisement cards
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
  // A canvas inside another: a layer of its own (set) or a plain element of its parent.
  bool overrideSorting = false;
  // While shown, nothing under this layer takes pointers (nor, by the game's rule, keys).
  bool modal = false;
  // The alpha of black laid over the screen under the topmost modal layer: 0.6 leaves 40 %
  // of the brightness.
  float dim = 0.6f;

  // Screen pixels per canvas unit on a screen of that size.
  static float ScaleFactorFor(Vector2 referenceResolution, float match, int screenWidth,
                              int screenHeight);
  // Screen pixels per canvas unit on the engine's present screen.
  float scaleFactor() const;
  // The screen in canvas units: the rectangle the canvas's children are laid out in.
  Vector2 rootSize() const;

  // Whether this canvas is a layer: a root canvas, or an inner one with overrideSorting.
  bool isLayer() const;
  // The canvas that makes the object a layer of its own, or null: what a walk down a
  // layer's tree skips, since that part is drawn and hit in its own turn.
  static const Canvas* LayerOn(const GameObject& object);

  // The canvas joins the UiSystem's list when awoken and leaves it when destroyed.
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace motovia
