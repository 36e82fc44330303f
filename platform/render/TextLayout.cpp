/*
 * Turns tagged UTF-8 text into positioned glyph quads over an atlas baked from two font files.
 * Text is first split into styled runs; Layout then breaks the runs into lines of characters,
 * measures each line and emits a quad for each glyph with something to draw. Both steps decode
 * through NextCodePoint and take advances from the glyph tables that Load fills, so measuring and
 * drawing agree. Layout works in the atlas's mutable lists, whose items point into the caller's
 * runs: the runs must stay in place during the call, and two layouts on one atlas must not
 * overlap.
 */
#include "platform/render/TextLayout.h"

#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/core/CharConv.h"
#include "platform/core/Engine.h"
#include "platform/render/MaterialLibrary.h"

namespace motovia {

namespace {

// Latin-1 covers the game's two languages, Portuguese accents included.
constexpr int kFirstAscii = 32, kAsciiCount = 95;
// The two baked ranges are 32 to 126 and 160 to 255. The counts size the tables in Face, so
// changing one changes both what is packed and what Glyph may index.
constexpr int kFirstLatin = 160, kLatinCount = 96;
constexpr float kLineSpacing = 1.15f;
// Units of lean per unit of height: a glyph 10 units high leans 2.
constexpr float kItalicSlant = 0.2f;

// Matches the name exactly, so "Red" is not found and its tag stays in the text.
std::optional<Color> NamedColor(std::string_view name) {
  struct Named {
    std::string_view name;
    Color color;
  };
  static constexpr Named kNames[] = {{"white", {1, 1, 1, 1}},
                                     {"black", {0, 0, 0, 1}},
                                     {"red", {1, 0, 0, 1}},
                                     {"green", {0, 0.5f, 0, 1}},
                                     {"lime", {0, 1, 0, 1}},
                                     {"blue", {0, 0, 1, 1}},
                                     {"yellow", {1, 0.92f, 0.016f, 1}},
                                     {"orange", {1, 0.65f, 0, 1}},
                                     {"grey", {0.5f, 0.5f, 0.5f, 1}},
                                     {"gray", {0.5f, 0.5f, 0.5f, 1}},
                                     {"cyan", {0, 1, 1, 1}},
                                     {"magenta", {1, 0, 1, 1}}};
  for (const Named& n : kNames)
    if (n.name == name) return n.color;
  return std::nullopt;
}

// An unreadable file and an empty one both come back as no bytes, which Load treats alike.
std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// Needs i < s.size(). It consumes at least one byte whatever it finds, so callers' loops end even
// on broken text.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i++);
  if (c < 0x80) return c;
  int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : -1;
  // A stray continuation byte, or a sequence cut off by the end of the text, uses up just this one
  // byte; what follows is decoded afresh.
  if (extra < 0 || i + static_cast<size_t>(extra) > s.size()) return 0xfffd;
  // The mask keeps the lead byte's payload: five bits for a two-byte form, four for three, three
  // for four. C3 A9 gives 3, then 3 * 64 + 41 = 233, which is é.
  char32_t cp = c & (0x3f >> extra);
  for (int k = 0; k < extra; ++k) {
    // The offending byte is not consumed, so a good character right after a broken one survives.
    if ((byte(i) & 0xc0) != 0x80) return 0xfffd;
    cp = (cp << 6) | (byte(i++) & 0x3f);
  }
  return cp;
}

// ---------------------------------------------------------------- rich text

std::vector<TextRun> ParseRichText(std::string_view text, bool richText, Color color, float size) {
  std::vector<TextRun> runs;
  runs.resize(ParseRichText(text, richText, color, size, runs));
  return runs;
}

// Text must not be a view into runs, whose strings are cleared and refilled while it is read.
size_t ParseRichText(std::string_view text, bool richText, Color color, float size,
                     std::vector<TextRun>& runs) {
  struct Style {
    Color color;
    float size;
  };
  // The open tags' styles; kept for their room, as the runs are.
  thread_local std::vector<Style> colors, sizes;
  // The bottom entry is the label's own style and is never popped, so back() always has something
  // to return. Colour and size have separate stacks, so their tags may close in either order.
  colors.assign(1, {color, size});
  sizes.assign(1, {color, size});
  int bold = 0, italic = 0;
  size_t used = 0;
  auto style = [&](TextRun& run) {
    run.color = colors.back().color;
    run.size = sizes.back().size;
    run.bold = bold > 0;
    run.italic = italic > 0;
  };
  // Clearing the string and setting all four style fields leaves nothing of an earlier parse in a
  // reused run.
  auto begin = [&] {
    if (used == runs.size()) runs.emplace_back();
    TextRun& run = runs[used++];
    run.text.clear();
    style(run);
  };
  begin();
  // Tags that follow each other directly restyle the run still waiting for text instead of
  // starting one each.
  auto restyle = [&] {
    if (runs[used - 1].text.empty())
      style(runs[used - 1]);
    else
      begin();
  };
  size_t i = 0;
  while (i < text.size()) {
    if (richText && text[i] == '<') {
      const size_t close = text.find('>', i);
      // A '<' without a '>' is plain text. In "a < b <b>c" the first '<' pairs with the far '>',
      // giving no known tag; the text then goes in up to the second '<', where the real tag is
      // found.
      if (close != text.npos) {
        const std::string_view tag = text.substr(i + 1, close - i - 1);
        bool taken = true;
        if (tag == "b") {
          ++bold;
        } else if (tag == "/b" && bold > 0) {
          --bold;
        } else if (tag == "i") {
          ++italic;
        } else if (tag == "/i" && italic > 0) {
          --italic;
        } else if (tag.starts_with("color=")) {
          std::string_view value = tag.substr(6);
          if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
          std::optional<Color> c = ParseHexColor(value);
          if (!c) c = NamedColor(value);
          if (c)
            colors.push_back({*c, size});
          else
            taken = false;
        } else if (tag == "/color" && colors.size() > 1) {
          colors.pop_back();
        } else if (tag.starts_with("size=")) {
          float n = 0;
          const std::string_view value = tag.substr(5);
          auto [end, ec] = FromChars(value.data(), value.data() + value.size(), n);
          // The whole value must be a number above zero: "12px" stops short of the end and stays
          // as text.
          if (ec == std::errc() && end == value.data() + value.size() && n > 0)
            sizes.push_back({color, n});
          else
            taken = false;
        } else if (tag == "/size" && sizes.size() > 1) {
          sizes.pop_back();
        } else {
          taken = false;
        }
        if (taken) {
          restyle();
          i = close + 1;
          continue;
        }
      }
    }
    // The plain stretch up to the next tag, at once.
    size_t next = richText ? text.find('<', i + 1) : text.npos;
    if (next == text.npos) next = text.size();
    // The search for the next '<' began at i + 1, so at least one character is taken and a
    // rejected '<' cannot stall the loop.
    runs[used - 1].text.append(text.substr(i, next - i));
    i = next;
  }
  // Runs left empty (between two tags) go; the ones after them move up, keeping their room.
  size_t kept = 0;
  // With "a<b>b</b>" the closing tag opens a third run that gets no text, so 2 is returned.
  // Swapping instead of erasing keeps the dropped run's string buffer in the list for the next
  // parse.
  for (size_t r = 0; r < used; ++r) {
    if (runs[r].text.empty()) continue;
    if (kept != r) std::swap(runs[kept], runs[r]);
    ++kept;
  }
  return kept;
}

// ---------------------------------------------------------------- the atlas

// What laying text out needs of a face once its glyphs are baked: the font file itself is
// read, packed and let go.
struct FontAtlas::Face {
  stbtt_packedchar ascii[kAsciiCount]{};
  stbtt_packedchar latin[kLatinCount]{};
  float ascent = 0, descent = 0;  // baked pixels, descent negative

  // Never null: a character outside both ranges, U+FFFD included, is shown as '?'. For é, 233 -
  // 160 gives latin[73].
  const stbtt_packedchar* Glyph(char32_t cp) const {
    if (cp >= kFirstAscii && cp < kFirstAscii + kAsciiCount) return &ascii[cp - kFirstAscii];
    if (cp >= kFirstLatin && cp < kFirstLatin + kLatinCount) return &latin[cp - kFirstLatin];
    return &ascii['?' - kFirstAscii];
  }
};

// Defined here because destroying the faces needs Face complete, and the header only declares it.
FontAtlas::~FontAtlas() = default;

std::unique_ptr<FontAtlas> FontAtlas::Load(const std::filesystem::path& fontDir) {
  std::unique_ptr<FontAtlas> atlas(new FontAtlas());
  atlas->width_ = 1024;
  atlas->height_ = 1024;
  atlas->pixels_.assign(static_cast<size_t>(atlas->width_ * atlas->height_), 0);
  stbtt_pack_context pack;
  // The packer writes straight into pixels_, which must not be resized before stbtt_PackEnd. One
  // pixel of padding keeps neighbouring glyphs apart.
  if (!stbtt_PackBegin(&pack, atlas->pixels_.data(), atlas->width_, atlas->height_, 0, 1, nullptr))
    return nullptr;
  stbtt_PackSetOversampling(&pack, 1, 1);
  // Failures inside the loop set this and break instead of returning, so the packer's own memory
  // is still released.
  bool ok = true;
  for (bool bold : {false, true}) {
    auto face = std::make_unique<Face>();
    const std::filesystem::path file = fontDir / (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
    const std::vector<uint8_t> bytes = ReadFile(file);
    stbtt_fontinfo info{};
    if (bytes.empty() || !stbtt_InitFont(&info, bytes.data(), 0)) {
      if (Engine::HasCurrent())
        Engine::Current().Log("Text: cannot read the font " + file.string());
      ok = false;
      break;
    }
    stbtt_pack_range ranges[2] = {};
    ranges[0].font_size = kBakedPixelHeight;
    ranges[0].first_unicode_codepoint_in_range = kFirstAscii;
    ranges[0].num_chars = kAsciiCount;
    ranges[0].chardata_for_range = face->ascii;
    ranges[1].font_size = kBakedPixelHeight;
    ranges[1].first_unicode_codepoint_in_range = kFirstLatin;
    ranges[1].num_chars = kLatinCount;
    ranges[1].chardata_for_range = face->latin;
    // Both faces go through the same pack context, so they share the atlas without overlapping. A
    // glyph that finds no room fails the whole load.
    if (!stbtt_PackFontRanges(&pack, bytes.data(), 0, ranges, 2)) {
      ok = false;
      break;
    }
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    // The same height-to-scale rule the packer applies to a positive font_size, so ascent and
    // descent are in the same baked pixels as the glyph offsets.
    const float scale = stbtt_ScaleForPixelHeight(&info, kBakedPixelHeight);
    face->ascent = ascent * scale;
    face->descent = descent * scale;
    (bold ? atlas->bold_ : atlas->regular_) = std::move(face);
  }
  stbtt_PackEnd(&pack);
  if (!ok) return nullptr;
  // The glyphs fill the top rows only: the rows below them are let go, on the CPU and in
  // the texture. The height stays a power of two so that every glyph's texture coordinates
  // are as exact as they were in the full square.
  int used = 0;
  for (const Face* face : {atlas->regular_.get(), atlas->bold_.get()}) {
    for (const stbtt_packedchar& g : face->ascii) used = std::max(used, static_cast<int>(g.y1));
    for (const stbtt_packedchar& g : face->latin) used = std::max(used, static_cast<int>(g.y1));
  }
  // One row beyond the lowest glyph is asked for: 256 used rows give 512, not 256. Rows are stored
  // top down and the width is unchanged, so cutting the buffer's end moves no glyph.
  int height = 1;
  while (height < used + 1 && height < atlas->height_) height *= 2;
  atlas->height_ = height;
  atlas->pixels_.resize(static_cast<size_t>(atlas->width_) * static_cast<size_t>(height));
  atlas->pixels_.shrink_to_fit();
  return atlas;
}

const FontAtlas::Face& FontAtlas::FaceFor(bool bold) const { return bold ? *bold_ : *regular_; }

// Does no line breaking: a newline in the text would be measured as '?'.
float FontAtlas::LineWidth(std::string_view text, float size, bool bold) const {
  const Face& face = FaceFor(bold);
  const float scale = size / kBakedPixelHeight;
  float w = 0;
  for (size_t i = 0; i < text.size();) w += face.Glyph(NextCodePoint(text, i))->xadvance * scale;
  return w;
}

// Lines of items, broken at newlines and, when wrapping, before the word that would cross
// the right edge.
void FontAtlas::BreakLines(std::span<const TextRun> runs, float maxWidth, bool wrap) const {
  items_.clear();
  lineStarts_.assign(1, 0);
  float lineWidth = 0;
  // Zero means no space has been met on this line, and then an overlong word is left to run past
  // the edge, not cut. Like lineWidth it carries over from run to run, so a word that changes
  // style midway still wraps whole.
  size_t wordStart = 0;  // index in the current line where the present word begins
  for (const TextRun& run : runs) {
    const Face& face = FaceFor(run.bold);
    const float scale = run.size / kBakedPixelHeight;
    for (size_t i = 0; i < run.text.size();) {
      const char32_t cp = NextCodePoint(run.text, i);
      if (cp == '\n') {
        lineStarts_.push_back(items_.size());
        lineWidth = 0;
        wordStart = 0;
        continue;
      }
      if (cp == '\r') continue;
      const float advance = face.Glyph(cp)->xadvance * scale;
      const size_t lineStart = lineStarts_.back();
      const size_t lineSize = items_.size() - lineStart;
      if (cp == ' ') wordStart = lineSize + 1;
      // With advances of 10 and a width of 40, "ab cd" reaches d at 40 + 10. The space is erased,
      // the new line starts at item 2 with c, lineWidth restarts at 10 and d is then added. Spaces
      // never trigger a break themselves.
      if (wrap && cp != ' ' && lineWidth + advance > maxWidth && wordStart > 0 &&
          wordStart <= lineSize) {
        // Move the present word to a new line; the spaces before it stay behind (and go).
        const size_t word = lineStart + wordStart;
        size_t lineEnd = word;
        while (lineEnd > lineStart && items_[lineEnd - 1].cp == ' ') --lineEnd;
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(lineEnd),
                     items_.begin() + static_cast<std::ptrdiff_t>(word));
        lineStarts_.push_back(lineEnd);
        lineWidth = 0;
        for (size_t k = lineEnd; k < items_.size(); ++k) lineWidth += items_[k].advance;
        wordStart = 0;
      }
      items_.push_back({cp, &run, advance});
      lineWidth += advance;
    }
  }
}

// Nothing is clipped: text too tall for the area runs out of it, which FittedTextScale relies on
// to see that a scale fails.
void FontAtlas::Layout(std::span<const TextRun> runs, RectArea area, TextAlignment alignment,
                       bool wrap, std::vector<GlyphQuad>& out) const {
  BreakLines(runs, area.size().x, wrap);
  const size_t lineCount = lineStarts_.size();
  auto line = [&](size_t n) {
    const size_t end = n + 1 < lineCount ? lineStarts_[n + 1] : items_.size();
    return std::span<const Item>(items_.data() + lineStarts_[n], end - lineStarts_[n]);
  };
  // A blank line has no item to take a size from, so it gets the first run's.
  auto lineHeight = [&](std::span<const Item> items) {
    float size = runs.empty() ? 0 : runs.front().size;
    if (!items.empty()) size = 0;
    for (const Item& it : items) size = std::max(size, it.run->size);
    return size * kLineSpacing;
  };
  float total = 0;
  for (size_t n = 0; n < lineCount; ++n) total += lineHeight(line(n));

  // Alignment values count along rows of three: 5 gives column 2 and row 1, middle right.
  const int column = static_cast<int>(alignment) % 3;  // left, centre, right
  const int row = static_cast<int>(alignment) / 3;     // upper, middle, lower
  float top = area.max.y;
  if (row == 1) top = area.center().y + total / 2;
  if (row == 2) top = area.min.y + total;

  for (size_t n = 0; n < lineCount; ++n) {
    const std::span<const Item> items = line(n);
    const float h = lineHeight(items);
    float width = 0;
    for (const Item& it : items) width += it.advance;
    float x = area.min.x;
    if (column == 1) x = area.center().x - width / 2;
    if (column == 2) x = area.max.x - width;
    // The baseline sits the ascent of the line's largest size below its top.
    float maxSize = 0;
    for (const Item& it : items) maxSize = std::max(maxSize, it.run->size);
    const float ascent = regular_->ascent / kBakedPixelHeight;
    // Half of the extra line spacing goes above the text: at size 20 the line is 23 high and 1.5
    // lies above the ascent. The regular face's ascent serves bold text too, so mixed styles share
    // one baseline.
    const float baseline = top - (h - maxSize) / 2 - ascent * maxSize;
    for (const Item& it : items) {
      const Face& face = FaceFor(it.run->bold);
      const stbtt_packedchar* g = face.Glyph(it.cp);
      const float scale = it.run->size / kBakedPixelHeight;
      // Spaces and empty glyphs give no quad but still move the pen below.
      if (it.cp != ' ' && g->x1 > g->x0) {
        GlyphQuad q;
        // The baked offsets count downwards from the baseline while layout counts upwards, so
        // yoff2, the glyph's bottom, gives the box's minimum. The texture rows are paired the same
        // way, y1 with the bottom edge, which makes uvMin.y larger than uvMax.y.
        q.box.min = {x + g->xoff * scale, baseline - g->yoff2 * scale};
        q.box.max = {x + g->xoff2 * scale, baseline - g->yoff * scale};
        q.uvMin = {static_cast<float>(g->x0) / width_, static_cast<float>(g->y1) / height_};
        q.uvMax = {static_cast<float>(g->x1) / width_, static_cast<float>(g->y0) / height_};
        q.color = it.run->color;
        q.slant = it.run->italic ? kItalicSlant : 0;
        out.push_back(q);
      }
      x += it.advance;
    }
    top -= h;
  }
}

}  // namespace motovia
