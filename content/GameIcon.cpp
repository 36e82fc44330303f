#include "content/GameIcon.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <vector>

#include "content/Painter.h"

namespace motovia {

namespace {

struct Pt {
  float x, y;
};

// How much of a pixel at (x, y) a convex polygon (corners counter-clockwise) covers: its
// distance inside the nearest edge, softened over one pixel.
float PolygonCoverage(const std::vector<Pt>& corners, float x, float y) {
  float inside = 1e9f;
  for (size_t i = 0; i < corners.size(); ++i) {
    const Pt a = corners[i], b = corners[(i + 1) % corners.size()];
    const float ex = b.x - a.x, ey = b.y - a.y;
    const float length = std::hypot(ex, ey);
    if (length <= 0) continue;
    inside = std::min(inside, (ex * (y - a.y) - ey * (x - a.x)) / length);
  }
  return std::clamp(inside + 0.5f, 0.0f, 1.0f);
}

void Polygon(Painter& p, const std::vector<Pt>& corners, Rgba c) {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const Pt& q : corners) {
    x0 = std::min(x0, q.x), y0 = std::min(y0, q.y);
    x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
  }
  p.Cover([&](float x, float y) { return PolygonCoverage(corners, x, y); }, c, x0, y0, x1, y1);
}

constexpr Rgba kSkyHigh{0.13f, 0.27f, 0.62f};
constexpr Rgba kSkyLow{0.98f, 0.56f, 0.25f};
constexpr Rgba kSun{1.0f, 0.86f, 0.45f};
constexpr Rgba kGrass{0.22f, 0.48f, 0.22f};
constexpr Rgba kGrassNear{0.16f, 0.36f, 0.16f};
constexpr Rgba kAsphalt{0.23f, 0.24f, 0.27f};
constexpr Rgba kPaint{0.96f, 0.96f, 0.92f};
constexpr Rgba kDial{0.07f, 0.07f, 0.09f};
constexpr Rgba kNeedle{0.93f, 0.16f, 0.12f};

}  // namespace

Picture DrawGameIcon(int size) {
  const float s = static_cast<float>(size);
  const float horizon = 0.52f * s;
  const bool tiny = size < 32;  // too few pixels for the dashes and the dial's marks
  Painter p(size, size, kGrass);

  // Sky and ground, each shaded towards the horizon.
  p.Each([&](int, int y, Rgba) {
    const float v = (y + 0.5f) / s;
    if (y + 0.5f >= horizon) return Mix(kSkyLow, kSkyHigh, std::pow((v - 0.52f) / 0.48f, 0.7f));
    return Mix(kGrassNear, kGrass, v / 0.52f);
  });
  // The sun, half set behind the road's end.
  p.Cover(
      [&](float x, float y) {
        return y < horizon ? 0.0f : 0.13f * s - std::hypot(x - 0.5f * s, y - horizon) + 0.5f;
      },
      kSun);

  // The road, narrowing to a point at the horizon; edge lines along both sides.
  const float halfFar = 0.012f * s, halfNear = 0.42f * s;
  Polygon(p,
          {{0.5f * s - halfNear, -0.1f * s},
           {0.5f * s + halfNear, -0.1f * s},
           {0.5f * s + halfFar, horizon},
           {0.5f * s - halfFar, horizon}},
          kAsphalt);
  const float edge = std::max(1.0f, 0.018f * s);
  for (float side : {-1.0f, 1.0f})
    p.Line(0.5f * s + side * 0.37f * s, -0.05f * s, 0.5f * s + side * 0.011f * s, horizon, edge,
           kPaint);
  // The lane dashes, shorter and thinner as they go away.
  if (!tiny) {
    for (float t0 : {0.0f, 0.38f, 0.62f, 0.78f}) {
      const float t1 = t0 + (1 - t0) * 0.2f;
      const float width = std::max(1.0f, 0.035f * s * (1 - t0));
      p.Line(0.5f * s, horizon * t0, 0.5f * s, horizon * t1, width, kPaint);
    }
  }

  // The speedometer in the foreground: a dark dial, its rim, the marks and the needle well
  // past the middle of the scale.
  const float cx = 0.5f * s, cy = 0.2f * s, r = 0.2f * s;
  p.Circle(cx, cy, r, kDial);
  p.Ring(cx, cy, r * 0.86f, std::max(1.0f, 0.02f * s), kPaint);
  if (!tiny) {
    constexpr float kPi = std::numbers::pi_v<float>;
    for (int i = 0; i <= 8; ++i) {
      const float a = kPi * (1.25f - 1.5f * static_cast<float>(i) / 8);
      p.Line(cx + std::cos(a) * r * 0.62f, cy + std::sin(a) * r * 0.62f,
             cx + std::cos(a) * r * 0.74f, cy + std::sin(a) * r * 0.74f, std::max(1.0f, 0.014f * s),
             kPaint);
    }
  }
  const float needle = std::numbers::pi_v<float> * 0.2f;
  p.Line(cx, cy, cx + std::cos(needle) * r * 0.7f, cy + std::sin(needle) * r * 0.7f,
         std::max(1.0f, 0.03f * s), kNeedle);
  p.Circle(cx, cy, std::max(1.0f, 0.035f * s), kNeedle);

  // The corners rounded off: only the alpha falls away, so no dark fringe is blended in.
  const float inset = 0.03f * s, radius = 0.19f * s;
  p.Each([&](int x, int y, Rgba c) {
    const float px = x + 0.5f, py = y + 0.5f;
    const float qx = std::clamp(px, inset + radius, s - inset - radius);
    const float qy = std::clamp(py, inset + radius, s - inset - radius);
    c.a *= std::clamp(radius - std::hypot(px - qx, py - qy) + 0.5f, 0.0f, 1.0f);
    return c;
  });
  return p.Finish(false);
}

}  // namespace motovia
