// Labels' text laid out once and kept while nothing that shapes it changes: the text and
// its style, the rectangle, the sizes. Most labels show the same text frame after frame;
// those that change (the clock, the speed) are laid out again into the room their last
// layout left, so frames of settled labels allocate nothing and read no tag twice.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/TextLayout.h"

namespace motovia {

class LabelTextCache {
 public:
  // How a label's text is laid out: its sizes times sizeScale (canvas units to pixels; 1
  // for 3D text), grown towards textScale as far as the area holds (FittedTextScale), and
  // wrapped at the area's width when asked.
  struct Shape {
    float sizeScale = 1;
    RectArea area;
    bool wrap = false;
    float textScale = 1;
    bool operator==(const Shape&) const = default;
  };

  // The label's glyphs, as FontAtlas::Layout lays them out; valid until the next call.
  const std::vector<GlyphQuad>& Glyphs(const FontAtlas& font, const Label& label,
                                       const Shape& shape);
  // After each frame: labels not drawn for some seconds are forgotten.
  void EndFrame();
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    const FontAtlas* font = nullptr;
    std::string text;
    bool richText = false;
    Color color;
    int fontSize = 0;
    TextAlignment alignment = TextAlignment::UpperLeft;
    Shape shape;
    std::vector<GlyphQuad> glyphs;
    uint64_t lastUsed = 0;
  };
  // Keyed by the label; a label made where a forgotten one was finds its entry checked
  // like any other, so it can never be shown another label's text.
  std::unordered_map<const Label*, Entry> entries_;
  std::vector<TextRun> runs_;
  uint64_t frame_ = 0;
};

}  // namespace motovia
