#include "platform/render/LabelText.h"

#include <span>

#include "platform/render/TextFit.h"

namespace motovia {

namespace {
// Some seconds of frames: a label hidden and shown again now and then keeps its entry.
constexpr uint64_t kForgetAfterFrames = 600;
}  // namespace

const std::vector<GlyphQuad>& LabelTextCache::Glyphs(const FontAtlas& font, const Label& label,
                                                     const Shape& shape) {
  Entry& e = entries_[&label];
  e.lastUsed = frame_;
  if (e.font == &font && e.text == label.text && e.richText == label.richText &&
      e.color == label.color && e.fontSize == label.fontSize && e.alignment == label.alignment &&
      e.shape == shape)
    return e.glyphs;
  e.font = &font;
  e.text = label.text;
  e.richText = label.richText;
  e.color = label.color;
  e.fontSize = label.fontSize;
  e.alignment = label.alignment;
  e.shape = shape;
  e.glyphs.clear();
  // Room for a glyph a byte, in steps that double: a count that climbs a digit at a time
  // does not take new room at every digit.
  size_t room = 16;
  while (room < label.text.size()) room *= 2;
  e.glyphs.reserve(room);
  // <size=N> is in the label's units too, so sizes scale after the tags are read.
  const size_t count = ParseRichText(label.text, label.richText, label.color,
                                     static_cast<float>(label.fontSize), runs_);
  const std::span<TextRun> runs(runs_.data(), count);
  for (TextRun& run : runs) run.size *= shape.sizeScale;
  if (const float scale = FittedTextScale(font, runs, shape.area, label.alignment, shape.textScale);
      scale > 1)
    for (TextRun& run : runs) run.size *= scale;
  font.Layout(runs, shape.area, label.alignment, shape.wrap, e.glyphs);
  return e.glyphs;
}

void LabelTextCache::EndFrame() {
  ++frame_;
  if (frame_ % kForgetAfterFrames != 0) return;
  std::erase_if(entries_, [&](const auto& entry) {
    return entry.second.lastUsed + kForgetAfterFrames < frame_;
  });
}

}  // namespace motovia
