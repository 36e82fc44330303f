// The painter every picture of the game is made with: straight colours on a canvas of
// pixels, shapes blended in by how much of each pixel they cover (soft one-pixel edges),
// finished into the RGBA picture the renderer takes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/render/PictureLibrary.h"

namespace motovia {

struct Rgba {
  float r, g, b, a = 1;
};

inline Rgba Mix(Rgba x, Rgba y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
          x.a + (y.a - x.a) * t};
}

// A picture being painted, origin bottom left.
class Painter {
 public:
  Painter(int w, int h, Rgba fill = {1, 1, 1, 1}) : w_(w), h_(h), px_(size_t(w) * h, fill) {}
  int width() const { return w_; }
  int height() const { return h_; }
  Rgba& at(int x, int y) { return px_[size_t(y) * w_ + x]; }

  void Each(const std::function<Rgba(int x, int y, Rgba old)>& fn) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) at(x, y) = fn(x, y, at(x, y));
  }
  // Blends colour over the pixels where coverage(x, y) > 0 (coverage in 0..1), looking
  // only inside the box x0..x1, y0..y1 when one is given.
  void Cover(const std::function<float(float x, float y)>& coverage, Rgba c, float x0 = -1e9f,
             float y0 = -1e9f, float x1 = 1e9f, float y1 = 1e9f) {
    const int xa = std::max(0, static_cast<int>(std::floor(x0)) - 1);
    const int ya = std::max(0, static_cast<int>(std::floor(y0)) - 1);
    const int xb = std::min(w_, static_cast<int>(std::ceil(std::min(x1, 1e6f))) + 1);
    const int yb = std::min(h_, static_cast<int>(std::ceil(std::min(y1, 1e6f))) + 1);
    for (int y = ya; y < yb; ++y)
      for (int x = xa; x < xb; ++x) {
        const float k = std::clamp(coverage(x + 0.5f, y + 0.5f), 0.0f, 1.0f) * c.a;
        if (k <= 0) continue;
        Rgba& p = at(x, y);
        p = {p.r + (c.r - p.r) * k, p.g + (c.g - p.g) * k, p.b + (c.b - p.b) * k,
             p.a + (1 - p.a) * k};
      }
  }
  void Rect(float x0, float y0, float x1, float y1, Rgba c) {
    Cover([=](float x, float y) { return (x >= x0 && x < x1 && y >= y0 && y < y1) ? 1.0f : 0.0f; },
          c, x0, y0, x1, y1);
  }
  // A rounded rectangle with soft (one pixel) edges.
  void RoundRect(float x0, float y0, float x1, float y1, float radius, Rgba c) {
    Cover(
        [=](float x, float y) {
          const float cx = std::clamp(x, x0 + radius, x1 - radius);
          const float cy = std::clamp(y, y0 + radius, y1 - radius);
          const float d = std::hypot(x - cx, y - cy) - radius;
          return 0.5f - d;
        },
        c, x0, y0, x1, y1);
  }
  void Circle(float cx, float cy, float r, Rgba c) {
    Cover([=](float x, float y) { return r - std::hypot(x - cx, y - cy) + 0.5f; }, c, cx - r,
          cy - r, cx + r, cy + r);
  }
  void Ring(float cx, float cy, float r, float thickness, Rgba c) {
    Cover([=](float x,
              float y) { return thickness / 2 - std::abs(std::hypot(x - cx, y - cy) - r) + 0.5f; },
          c);
  }
  void Line(float ax, float ay, float bx, float by, float thickness, Rgba c) {
    Cover(
        [=](float x, float y) {
          const float dx = bx - ax, dy = by - ay;
          const float t =
              std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
          return thickness / 2 - std::hypot(x - (ax + t * dx), y - (ay + t * dy)) + 0.5f;
        },
        c, std::min(ax, bx) - thickness, std::min(ay, by) - thickness, std::max(ax, bx) + thickness,
        std::max(ay, by) + thickness);
  }

  Picture Finish(bool repeat) const {
    Picture p;
    p.width = w_;
    p.height = h_;
    p.repeat = repeat;
    p.rgba.reserve(px_.size() * 4);
    for (const Rgba& c : px_)
      for (float v : {c.r, c.g, c.b, c.a})
        p.rgba.push_back(static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)));
    return p;
  }

 private:
  int w_, h_;
  std::vector<Rgba> px_;
};

inline Rgba Grey(float v) { return {v, v, v, 1}; }

}  // namespace motovia
