#include "platform/render/PictureLibrary.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <numbers>
#include <set>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"

namespace motovia {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

uint32_t HashBits(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

float Hash2(int x, int y, uint32_t seed) {
  const uint32_t h = HashBits(static_cast<uint32_t>(x) * 73856093U ^
                              static_cast<uint32_t>(y) * 19349663U ^ seed * 83492791U);
  return static_cast<float>(h & 0xffff) / 65535.0f;
}

// Value noise that wraps every `period` cells, so surface textures tile without a seam.
float Noise(float x, float y, int period, uint32_t seed) {
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - x0, fy = y - y0;
  auto at = [&](int ix, int iy) {
    return Hash2(((ix % period) + period) % period, ((iy % period) + period) % period, seed);
  };
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return a + (b - a) * sy;
}

// Octaves of noise over a texture of `size` pixels, tiling; result in 0..1.
float Fbm(int px, int py, int size, int cells, int octaves, uint32_t seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    const int period = cells << o;
    const float scale = static_cast<float>(period) / static_cast<float>(size);
    sum += amp * Noise(px * scale, py * scale, period, seed + static_cast<uint32_t>(o));
    norm += amp;
    amp *= 0.5f;
  }
  return sum / norm;
}

struct Rgba {
  float r, g, b, a = 1;
};

Rgba Mix(Rgba x, Rgba y, float t) {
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

Rgba Grey(float v) { return {v, v, v, 1}; }

// Light grey detail for a material colour to tint: `contrast` of noise around `base`.
Picture Detail(uint32_t seed, int cells, float base, float contrast, int octaves = 4) {
  Painter p(128, 128);
  p.Each([&](int x, int y, Rgba) {
    return Grey(base + contrast * (Fbm(x, y, 128, cells, octaves, seed) - 0.5f));
  });
  return p.Finish(true);
}

Picture Asphalt(uint32_t seed, bool blurred) {
  Painter p(128, 128);
  p.Each([&](int x, int y, Rgba) {
    // Blurred asphalt is streaked along the direction of travel.
    const float n = blurred ? Fbm(x, y / 16, 128, 32, 2, seed) : Fbm(x, y, 128, 16, 4, seed);
    const float grain = blurred ? 0 : (Hash2(x, y, seed + 9) - 0.5f) * 0.08f;
    return Grey(0.34f + 0.12f * (n - 0.5f) + grain);
  });
  return p.Finish(true);
}

// The road across its whole width once (u) and 20 m along it (v): asphalt, white edge
// lines, dashed lane lines and, on a two-way road, a double yellow centre line.
Picture Road(bool twoWay, bool blurred) {
  const int w = 512, h = 256;
  Painter p(w, h);
  p.Each([&](int x, int y, Rgba) {
    const float n = blurred ? Fbm(x, y / 24, w, 64, 2, 5) : Fbm(x, y, w, 64, 4, 5);
    const float grain = blurred ? 0 : (Hash2(x, y, 6) - 0.5f) * 0.06f;
    return Grey(0.3f + 0.1f * (n - 0.5f) + grain);
  });
  const Rgba white{0.92f, 0.92f, 0.9f, 1}, yellow{0.95f, 0.78f, 0.2f, 1};
  const float px = w / 56.0f;  // pixels per metre across
  auto stripe = [&](float metresFromLeft, float widthMetres, Rgba c, bool dashed) {
    const float x0 = metresFromLeft * px - widthMetres * px / 2;
    const float x1 = x0 + widthMetres * px;
    if (!dashed) {
      p.Rect(x0, 0, x1, h, c);
    } else if (blurred) {
      // Dashes at speed read as a fainter continuous line.
      p.Rect(x0, 0, x1, h, {c.r, c.g, c.b, 0.45f});
    } else {
      p.Rect(x0, 0, x1, h * 0.45f, c);  // 9 m of paint, 11 m of gap
    }
  };
  stripe(1.2f, 0.35f, white, false);
  stripe(56 - 1.2f, 0.35f, white, false);
  const float lanes[] = {14.5f, 41.5f};
  for (float m : lanes) stripe(m, 0.3f, white, true);
  if (twoWay) {
    stripe(27.6f, 0.3f, yellow, false);
    stripe(28.4f, 0.3f, yellow, false);
  } else {
    stripe(28, 0.3f, white, true);
  }
  return p.Finish(true);
}

Picture Bricks(uint32_t seed, bool mud) {
  Painter p(128, 128);
  p.Each([&](int x, int y, Rgba) {
    const int row = y / 16;
    const int xs = x + (row % 2) * 16;
    const bool mortar = (y % 16) < 2 || (xs % 32) < 2;
    const float brick = 0.85f + 0.15f * Hash2(xs / 32, row, seed);
    const float n = Fbm(x, y, 128, 16, 3, seed) - 0.5f;
    return Grey(mortar ? (mud ? 0.8f : 0.95f) : brick + 0.1f * n);
  });
  return p.Finish(true);
}

Picture Planks() {
  Painter p(128, 128);
  p.Each([&](int x, int y, Rgba) {
    const bool gap = (x % 32) < 2;
    const float grain = Fbm(x * 4, y / 2, 128, 8, 3, 41) - 0.5f;
    return Grey(gap ? 0.55f : 0.9f + 0.2f * grain + 0.06f * Hash2(x / 32, 0, 42));
  });
  return p.Finish(true);
}

Picture Water() {
  Painter p(128, 128);
  p.Each([&](int x, int y, Rgba) {
    const float n = Fbm(x, y * 2, 128, 8, 4, 51);
    const float ripple = 0.5f + 0.5f * std::sin((y + n * 40) * 2 * kPi / 16);
    return Grey(0.85f + 0.15f * ripple * n);
  });
  return p.Finish(true);
}

// Sky: bright at the horizon (v = 0.5 on the dome) to the material's colour at the top,
// with soft clouds where the variant has them.
Picture Sky(uint32_t seed, float clouds, float haze) {
  const int w = 256, h = 256;
  Painter p(w, h);
  p.Each([&](int x, int y, Rgba) {
    const float v = static_cast<float>(y) / (h - 1);
    const float up = std::clamp((v - 0.5f) * 2, 0.0f, 1.0f);
    float c = 1.0f - 0.3f * std::sqrt(up);
    c = c + (1 - c) * haze * (1 - up);
    Rgba out = Grey(c);
    if (clouds > 0 && v > 0.5f) {
      const float n = Fbm(x, y, w, 8, 5, seed);
      const float k = std::clamp((n - (1 - clouds)) * 4, 0.0f, 1.0f) * (1 - up * 0.6f);
      out = Mix(out, {1.25f, 1.25f, 1.25f, 1}, k * 0.7f);
    }
    return out;
  });
  return p.Finish(true);
}

Picture Billboard() {
  Painter p(256, 128, {0.95f, 0.95f, 0.92f, 1});
  p.Rect(0, 0, 256, 10, {0.2f, 0.2f, 0.25f, 1});
  p.Rect(0, 118, 256, 128, {0.2f, 0.2f, 0.25f, 1});
  p.Circle(60, 64, 36, {0.9f, 0.35f, 0.2f, 1});
  p.RoundRect(120, 70, 236, 92, 6, {0.2f, 0.4f, 0.75f, 1});
  p.RoundRect(120, 36, 210, 56, 6, {0.35f, 0.35f, 0.4f, 1});
  return p.Finish(false);
}

// --- the cockpit ---

const Rgba kClear{0, 0, 0, 0};

Picture CockpitPanel() {
  Painter p(512, 256, kClear);
  p.RoundRect(4, 4, 508, 252, 60, {0.09f, 0.09f, 0.1f, 1});
  p.RoundRect(10, 10, 502, 246, 54, {0.16f, 0.16f, 0.18f, 1});
  for (float cx : {132.0f, 380.0f}) {
    p.Circle(cx, 128, 108, {0.05f, 0.05f, 0.06f, 1});
    p.Ring(cx, 128, 104, 3, {0.6f, 0.6f, 0.62f, 1});
    // Ticks over the needle's sweep, from lower left round to lower right.
    for (int i = 0; i <= 10; ++i) {
      const float a = kPi * (1.25f - 1.5f * i / 10);
      const float r0 = i % 2 ? 88.0f : 80.0f;
      const Rgba c = (cx < 256 && i >= 8) ? Rgba{0.9f, 0.2f, 0.15f, 1} : Rgba{0.9f, 0.9f, 0.9f, 1};
      p.Line(cx + std::cos(a) * r0, 128 + std::sin(a) * r0, cx + std::cos(a) * 98,
             128 + std::sin(a) * 98, i % 2 ? 2.0f : 4.0f, c);
    }
  }
  return p.Finish(false);
}

Picture CockpitNeedle() {
  // From the centre up: the needle turns about the middle of its picture.
  Painter p(64, 64, kClear);
  p.Line(32, 32, 32, 62, 3, {0.95f, 0.25f, 0.15f, 1});
  p.Circle(32, 32, 4, {0.8f, 0.8f, 0.82f, 1});
  return p.Finish(false);
}

Picture RpmStripes(bool lit) {
  Painter p(480, 64, kClear);
  for (int i = 0; i < 15; ++i) {
    const float x0 = 4 + i * 32.0f;
    Rgba c{0.22f, 0.22f, 0.24f, 1};
    if (lit)
      c = i < 9    ? Rgba{0.25f, 0.9f, 0.3f, 1}
          : i < 12 ? Rgba{1, 0.8f, 0.15f, 1}
                   : Rgba{1, 0.2f, 0.15f, 1};
    p.RoundRect(x0, 6, x0 + 24, 58, 4, c);
  }
  return p.Finish(false);
}

Picture Hand(bool right, bool throttle) {
  Painter p(256, 256, kClear);
  const Rgba glove{0.12f, 0.12f, 0.14f, 1}, trim{0.75f, 0.18f, 0.15f, 1};
  auto X = [&](float x) { return right ? 256 - x : x; };
  // The wrist comes up from below; the fingers wrap the grip, curled more on the throttle.
  p.RoundRect(std::min(X(30), X(170)), 0, std::max(X(30), X(170)), 90, 30, glove);
  const float twist = throttle ? 18 : 0;
  p.RoundRect(std::min(X(40), X(210)), 80 - twist, std::max(X(40), X(210)), 170 - twist, 36, glove);
  for (int f = 0; f < 4; ++f) {
    const float y = 150 - twist;
    const float x = 70 + f * 36.0f;
    p.RoundRect(std::min(X(x), X(x + 30)), y, std::max(X(x), X(x + 30)), y + 70, 14, glove);
  }
  p.Rect(std::min(X(30), X(170)), 30, std::max(X(30), X(170)), 42, trim);
  return p.Finish(false);
}

Picture Mirror(bool right) {
  Painter p(256, 160, kClear);
  p.RoundRect(0, 0, 256, 160, 60, {0.08f, 0.08f, 0.09f, 1});
  // The reflection: sky over a strip of road running away.
  p.Cover(
      [](float x, float y) {
        const float cx = std::clamp(x, 70.0f, 186.0f), cy = std::clamp(y, 70.0f, 90.0f);
        return 60 - std::hypot(x - cx, y - cy) + 0.5f;
      },
      {0.62f, 0.78f, 0.92f, 1});
  p.Cover(
      [](float x, float y) {
        const float cx = std::clamp(x, 70.0f, 186.0f), cy = std::clamp(y, 70.0f, 90.0f);
        return (y < 70 ? 1.0f : 0.0f) * (60 - std::hypot(x - cx, y - cy) + 0.5f);
      },
      {0.45f, 0.5f, 0.42f, 1});
  const float roadX = right ? 90.0f : 166.0f;
  p.Cover(
      [=](float x, float y) {
        if (y > 70 || y < 12) return 0.0f;
        const float half = 10 + (70 - y) * 0.9f;
        return half - std::abs(x - roadX) + 0.5f;
      },
      {0.32f, 0.32f, 0.34f, 1});
  return p.Finish(false);
}

using PictureMaker = std::function<Picture()>;

const std::map<std::string, PictureMaker, std::less<>>& Makers() {
  static const std::map<std::string, PictureMaker, std::less<>> makers = {
      {"white",
       [] {
         Painter p(4, 4);
         return p.Finish(true);
       }},
      {"roadTwoWay", [] { return Road(true, false); }},
      {"roadOneWay", [] { return Road(false, false); }},
      {"roadTwoWayBlur", [] { return Road(true, true); }},
      {"roadOneWayBlur", [] { return Road(false, true); }},
      {"asphalt", [] { return Asphalt(3, false); }},
      {"grass", [] { return Detail(11, 8, 0.9f, 0.3f); }},
      {"dirt", [] { return Detail(12, 8, 0.88f, 0.35f); }},
      {"sand", [] { return Detail(13, 4, 0.93f, 0.18f, 3); }},
      {"dryEarth", [] { return Detail(14, 8, 0.88f, 0.3f); }},
      {"rock", [] { return Detail(15, 4, 0.85f, 0.45f, 5); }},
      {"stoneWall", [] { return Bricks(16, true); }},
      {"concrete", [] { return Detail(17, 16, 0.92f, 0.12f); }},
      {"brick", [] { return Bricks(18, false); }},
      {"plaster", [] { return Detail(19, 16, 0.94f, 0.1f); }},
      {"wood", Planks},
      {"water", Water},
      {"billboard", Billboard},
      {"skyClear", [] { return Sky(61, 0.25f, 0.1f); }},
      {"skyHazy", [] { return Sky(62, 0.1f, 0.5f); }},
      {"skyDesert", [] { return Sky(63, 0.0f, 0.3f); }},
      {"skyMountain", [] { return Sky(64, 0.45f, 0.2f); }},
      {"skyTown", [] { return Sky(65, 0.35f, 0.15f); }},
      {"skyDry", [] { return Sky(66, 0.08f, 0.4f); }},
      {"cockpitPanel", CockpitPanel},
      {"cockpitNeedle", CockpitNeedle},
      {"cockpitRpmStripes", [] { return RpmStripes(false); }},
      {"cockpitRpmStripesLit", [] { return RpmStripes(true); }},
      {"cockpitHandLeft", [] { return Hand(false, false); }},
      {"cockpitHandRight", [] { return Hand(true, false); }},
      {"cockpitHandRightAccel", [] { return Hand(true, true); }},
      {"cockpitMirrorLeft", [] { return Mirror(false); }},
      {"cockpitMirrorRight", [] { return Mirror(true); }},
  };
  return makers;
}

}  // namespace

bool IsBuiltInPictureName(std::string_view name) { return Makers().contains(name); }

const Picture& BuiltInPicture(std::string_view name) {
  static std::mutex mutex;
  static std::map<std::string, Picture, std::less<>> painted;
  static std::set<std::string, std::less<>> unknown;
  auto maker = Makers().find(name);
  if (maker == Makers().end()) {
    {
      std::lock_guard lock(mutex);
      if (unknown.emplace(name).second && Engine::HasCurrent())
        Engine::Current().Log("No picture called \"" + std::string(name) + "\"; drawing white");
    }
    return BuiltInPicture("white");
  }
  std::lock_guard lock(mutex);
  if (auto it = painted.find(name); it != painted.end()) return it->second;
  return painted.emplace(std::string(name), maker->second()).first->second;
}

}  // namespace motovia
