/*
 * Gives a label's text, style, outline and pointer settings, along with the enabled switch, to the
 * type builder by member pointer, each under the same name as its member.
 */
#include "platform/ui/Label.h"

#include "platform/core/TypeRegistry.h"

namespace motovia {

void Label::Describe(TypeBuilder<Label>& b) {
  b.Field("text", &Label::text)
      .Field("fontSize", &Label::fontSize)
      .Field("color", &Label::color)
      .Field("alignment", &Label::alignment)
      .Field("richText", &Label::richText)
      .Field("world", &Label::world)
      .Field("characterSize", &Label::characterSize)
      .Field("outlineWidth", &Label::outlineWidth)
      .Field("outlineColor", &Label::outlineColor)
      .Field("raycastTarget", &Label::raycastTarget)
      .Field("enabled", &Label::enabled);
}

}  // namespace motovia
