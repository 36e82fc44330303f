// A flat or pictured rectangle on a canvas. By default it takes pointers, so an image
// covers what lies under it.
#pragma once

#include <string>

#include "platform/core/GameObject.h"

namespace motovia {

template <class T>
class TypeBuilder;

class Image : public Component {
 public:
  static void Describe(TypeBuilder<Image>& b);

  Color color;
  std::string picture;   // a picture of the content library by name; empty: flat colour
  float fillAmount = 1;  // the part drawn, from the left, in 0..1
  bool raycastTarget = true;
};

}  // namespace motovia
