// Text for the screen: the DejaVu Sans faces baked into one glyph atlas, the rich-text
// tags the game uses, and laying a label's text out in its rectangle. Pure data: the GL
// renderer turns the glyph quads into triangles.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/DataPaths.h"
#include "platform/core/Math.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiGeometry.h"

namespace motovia {

// A stretch of text in one style. Sizes are in the label's units (canvas units for
// canvas labels).
struct TextRun {
  std::string text;  // UTF-8
  Color color;
  float size = 14;
  bool bold = false;
  bool italic = false;
};

// Splits text at <b>, <i>, <color=#rrggbb[aa]> or <color=name> and <size=N> tags and their
// closing forms; tags nest. Anything that is not a well-formed tag is kept as text, as is
// everything when rich text is off.
std::vector<TextRun> ParseRichText(std::string_view text, bool richText, Color color, float size);
// The same into runs, whose first runs it overwrites: the number of runs the text has. The
// runs after those are left as they are, so that text parsed again and again into one list
// reuses its room.
size_t ParseRichText(std::string_view text, bool richText, Color color, float size,
                     std::vector<TextRun>& runs);

// One glyph to draw: a rectangle in layout units (origin bottom left, y up) and its place
// in the atlas (0..1, v up). Italic glyphs lean by `slant` units per unit of height.
struct GlyphQuad {
  RectArea box;
  Vector2 uvMin, uvMax;
  Color color;
  float slant = 0;
};

class FontAtlas {
 public:
  // Bakes DejaVu Sans and DejaVu Sans Bold from the font folder (by default the game's own
  // copy, platform/core/DataPaths); null (and a log line) when the fonts cannot be read.
  static std::unique_ptr<FontAtlas> Load(
      const std::filesystem::path& fontDir = FindDataPaths().fonts);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& coverage() const {
    return pixels_;
  }  // one byte a pixel, rows top down

  // Lays runs out in the area (layout units), wrapping words at its width, aligned as
  // asked; lines run down from the top. Appends to out.
  void Layout(std::span<const TextRun> runs, RectArea area, TextAlignment alignment, bool wrap,
              std::vector<GlyphQuad>& out) const;
  void Layout(const std::vector<TextRun>& runs, RectArea area, TextAlignment alignment, bool wrap,
              std::vector<GlyphQuad>& out) const {
    Layout(std::span<const TextRun>(runs), area, alignment, wrap, out);
  }
  // Width of one line of text at that size, in the same units.
  float LineWidth(std::string_view text, float size, bool bold = false) const;

  static constexpr float kBakedPixelHeight = 48;
  ~FontAtlas();

 private:
  FontAtlas() = default;
  struct Face;
  // A character laid in a line, with the run it is in and how far it moves the pen.
  struct Item {
    char32_t cp;
    const TextRun* run;
    float advance;
  };
  // Into items_, each line starting at its entry of lineStarts_.
  void BreakLines(std::span<const TextRun> runs, float maxWidth, bool wrap) const;
  const Face& FaceFor(bool bold) const;
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> pixels_;
  std::unique_ptr<Face> regular_, bold_;
  // The lines of the text being laid out, kept from one layout to the next for their room
  // (the atlas is used on one thread).
  mutable std::vector<Item> items_;
  mutable std::vector<size_t> lineStarts_;
};

// The next code point of UTF-8 text from position i (advanced); U+FFFD for broken bytes.
char32_t NextCodePoint(std::string_view text, size_t& i);

}  // namespace motovia
