#include "platform/render/TextFit.h"

#include <algorithm>
#include <vector>

namespace motovia {

namespace {

// Whether every glyph of the runs at that scale lies inside the area; a pixel of slack
// for rounding.
bool Fits(const FontAtlas& font, std::span<const TextRun> runs, RectArea area,
          TextAlignment alignment, float scale) {
  // Kept from one try to the next for their room.
  thread_local std::vector<TextRun> scaled;
  thread_local std::vector<GlyphQuad> glyphs;
  scaled.resize(std::max(scaled.size(), runs.size()));
  for (size_t i = 0; i < runs.size(); ++i) {
    scaled[i] = runs[i];
    scaled[i].size *= scale;
  }
  glyphs.clear();
  font.Layout(std::span<const TextRun>(scaled.data(), runs.size()), area, alignment, true, glyphs);
  constexpr float kSlack = 1;
  for (const GlyphQuad& g : glyphs)
    if (g.box.min.x < area.min.x - kSlack || g.box.max.x > area.max.x + kSlack ||
        g.box.min.y < area.min.y - kSlack || g.box.max.y > area.max.y + kSlack)
      return false;
  return true;
}

}  // namespace

float FittedTextScale(const FontAtlas& font, std::span<const TextRun> runs, RectArea area,
                      TextAlignment alignment, float wanted) {
  if (!(wanted > 1)) return 1;
  if (Fits(font, runs, area, alignment, wanted)) return wanted;
  if (!Fits(font, runs, area, alignment, 1)) return 1;
  // Between its own size, which fits, and the size asked for, which does not: halved six
  // times, to within a sixty-fourth of the difference.
  float fits = 1, fails = wanted;
  for (int i = 0; i < 6; ++i) {
    const float mid = (fits + fails) / 2;
    (Fits(font, runs, area, alignment, mid) ? fits : fails) = mid;
  }
  return fits;
}

}  // namespace motovia
