// How large a canvas label's text is drawn when the player asks for larger text: as large
// as asked where the label's rectangle has room, else as large as its rectangle still holds
// (its lines wrapped at its width, within its height), and never smaller than the label's
// own size, so a layout made for the smallest text stays whole at every text size.
#pragma once

#include <span>

#include "platform/render/TextLayout.h"

namespace motovia {

// The factor to multiply the runs' sizes by: in [1, wanted]. Text that does not fit its
// area even at its own size keeps it.
float FittedTextScale(const FontAtlas& font, std::span<const TextRun> runs, RectArea area,
                      TextAlignment alignment, float wanted);

}  // namespace motovia
