// The root of a user-interface tree. Its elements are laid out in canvas units on a
// reference layout (1280 x 720 by default) that one scale factor maps to the screen.
// "expand" (the default) keeps the whole reference area on any screen: a screen narrower
// than the reference keeps its width and gains height, a wider one keeps its height and
// gains width, so anchored elements spread apart and never crowd together. "match" follows
// a blend: match 0 the screen's width, 1 its height, and values between blend the two on a
// logarithmic scale, so a screen twice as wide and equally tall at match 0.5 scales by the
// square root of two. On a screen of the reference's shape both give the same factor.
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

#include <array>
#include <string_view>

#include "platform/core/Behaviour.h"
#include "platform/ui/NamedEnum.h"

namespace motovia {

enum class ScreenMatchMode { Expand, MatchWidthOrHeight };
inline constexpr std::array<std::string_view, 2> kScreenMatchModeNames = {"expand", "match"};
template <>
struct FieldCodec<ScreenMatchMode> : NamedEnumCodec<ScreenMatchMode, kScreenMatchModeNames> {};

template <class T>
class TypeBuilder;

class Canvas : public Behaviour {
 public:
  static void Describe(TypeBuilder<Canvas>& b);

  Vector2 referenceResolution{1280, 720};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::Expand;
  float match = 0.5f;  // "match" mode only
  // Higher orders are drawn, and hit by pointers, above lower ones; ties go by creation.
  int sortOrder = 0;
  // A canvas inside another: a layer of its own (set) or a plain element of its parent.
  bool overrideSorting = false;
  // While shown, nothing under this layer takes pointers (nor, by the game's rule, keys).
  bool modal = false;
  // The alpha of black laid over the screen under the topmost modal layer: 0.6 leaves 40 %
  // of the brightness.
  float dim = 0.6f;

  // Screen pixels per canvas unit on a screen of that size, in "match" mode and in
  // "expand" mode.
  static float ScaleFactorFor(Vector2 referenceResolution, float match, int screenWidth,
                              int screenHeight);
  static float ExpandScaleFor(Vector2 referenceResolution, int screenWidth, int screenHeight);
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
