// Text on a canvas, or with world set, text placed in the 3D scene at the object's
// transform (it is then no part of the canvas layout and never takes pointers).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/core/GameObject.h"
#include "platform/ui/NamedEnum.h"

namespace motovia {

template <class T>
class TypeBuilder;

enum class TextAlignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
inline constexpr std::array<std::string_view, 9> kTextAlignmentNames = {
    "UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
    "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
template <>
struct FieldCodec<TextAlignment> : NamedEnumCodec<TextAlignment, kTextAlignmentNames> {};

class Label : public Component {
 public:
  static void Describe(TypeBuilder<Label>& b);

  std::string text;
  int fontSize = 14;  // canvas units for canvas text
  Color color{0.2f, 0.2f, 0.2f, 1};
  TextAlignment alignment = TextAlignment::UpperLeft;
  // Markup such as <b>, <i>, <color=#rrggbb> and <size=N> is drawn, not shown.
  bool richText = true;
  bool world = false;
  float characterSize = 0.01f;  // world text: metres per unit of fontSize
  // A dark edge around the glyphs, so that text over the road, the sky or the white lines
  // reads on any background: its width in the label's units (canvas units, or units of
  // fontSize for world text), 0 for none, and its colour (its opacity times the text's).
  float outlineWidth = 0;
  Color outlineColor{0, 0, 0, 0.85f};
  bool raycastTarget = false;
};

}  // namespace motovia
