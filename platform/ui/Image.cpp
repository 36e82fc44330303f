/*
 * Registers the image's fields under their names, with enabled, which Image inherits, listed
 * beside its own.
 */
#include "platform/ui/Image.h"

#include "platform/core/TypeRegistry.h"

namespace motovia {

void Image::Describe(TypeBuilder<Image>& b) {
  b.Field("color", &Image::color)
      .Field("picture", &Image::picture)
      .Field("fillAmount", &Image::fillAmount)
      .Field("raycastTarget", &Image::raycastTarget)
      .Field("enabled", &Image::enabled);
}

}  // namespace motovia
