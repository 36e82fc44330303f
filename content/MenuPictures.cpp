// Pictures of the menu screens: the backdrops of the garage and the level screen, the
// padlock over what is not yet the player's, the one-way and two-way road signs of the
// level buttons, and the level buttons' landscapes under the names the screen asks for.
#include <algorithm>
#include <cmath>
#include <functional>

#include "content/Content.h"
#include "platform/render/PictureLibrary.h"

namespace motovia {

namespace {

struct Colour {
  float r, g, b, a = 1;
};

// A canvas of straight (not premultiplied) colours, origin bottom left.
class Sheet {
 public:
  Sheet(int w, int h, Colour fill) : w_(w), h_(h), px_(static_cast<size_t>(w) * h, fill) {}

  // Blends c over every pixel by coverage(x, y) in 0..1, sampled at pixel centres.
  void Paint(const std::function<float(float, float)>& coverage, Colour c) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        const float k = std::clamp(coverage(x + 0.5f, y + 0.5f), 0.0f, 1.0f) * c.a;
        if (k <= 0) continue;
        Colour& p = px_[static_cast<size_t>(y) * w_ + x];
        p = {p.r + (c.r - p.r) * k, p.g + (c.g - p.g) * k, p.b + (c.b - p.b) * k,
             p.a + (1 - p.a) * k};
      }
  }
  void RoundBox(float x0, float y0, float x1, float y1, float radius, Colour c) {
    Paint(
        [=](float x, float y) {
          const float cx = std::clamp(x, x0 + radius, x1 - radius);
          const float cy = std::clamp(y, y0 + radius, y1 - radius);
          return radius - std::hypot(x - cx, y - cy) + 0.5f;
        },
        c);
  }
  void Ring(float cx, float cy, float r, float thickness, Colour c, float belowY = 1e9f) {
    Paint(
        [=](float x, float y) {
          if (y > belowY) return 0.0f;
          return thickness / 2 - std::abs(std::hypot(x - cx, y - cy) - r) + 0.5f;
        },
        c);
  }
  void Arrow(float x, float y0, float y1, float width, bool up, Colour c) {
    // A shaft and a triangular head at y1 (up) or y0 (down).
    const float head = width * 1.6f;
    const float tip = up ? y1 : y0, base = up ? y1 - head : y0 + head;
    Paint(
        [=](float px, float py) {
          const bool inShaft = std::abs(px - x) < width / 2 &&
                               (up ? (py >= y0 && py <= base) : (py <= y1 && py >= base));
          const float along = up ? (tip - py) / head : (py - tip) / head;
          const bool inHead = along >= 0 && along <= 1 && std::abs(px - x) < along * width * 1.3f;
          return inShaft || inHead ? 1.0f : 0.0f;
        },
        c);
  }
  void Each(const std::function<Colour(int x, int y)>& fn) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) px_[static_cast<size_t>(y) * w_ + x] = fn(x, y);
  }
  Picture Finish() const {
    Picture p;
    p.width = w_;
    p.height = h_;
    p.repeat = false;
    p.rgba.reserve(px_.size() * 4);
    for (const Colour& c : px_)
      for (float v : {c.r, c.g, c.b, c.a})
        p.rgba.push_back(static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)));
    return p;
  }

 private:
  int w_, h_;
  std::vector<Colour> px_;
};

// Dims what lies under it and shows a padlock in the middle.
Picture Lock() {
  Sheet s(256, 160, {0.02f, 0.03f, 0.05f, 0.62f});
  const Colour steel{0.86f, 0.88f, 0.9f, 1};
  s.Ring(128, 92, 24, 9, steel, 1e9f);
  s.RoundBox(94, 34, 162, 90, 8, {0.95f, 0.72f, 0.1f, 1});
  s.Paint([](float x, float y) { return std::hypot(x - 128, y - 66) < 7 ? 1.0f : 0.0f; },
          {0.2f, 0.14f, 0.02f, 1});
  s.Paint([](float x, float y) { return std::abs(x - 128) < 3 && y > 46 && y < 64 ? 1.0f : 0.0f; },
          {0.2f, 0.14f, 0.02f, 1});
  return s.Finish();
}

// A blue road sign: one arrow up for a one-way road, one up and one down for two ways.
Picture RoadSign(bool twoWay) {
  Sheet s(64, 64, {0, 0, 0, 0});
  s.RoundBox(2, 2, 62, 62, 10, {0.1f, 0.35f, 0.75f, 1});
  s.RoundBox(5, 5, 59, 59, 8, {0.16f, 0.45f, 0.88f, 1});
  const Colour white{1, 1, 1, 1};
  if (twoWay) {
    s.Arrow(22, 12, 52, 7, true, white);
    s.Arrow(42, 12, 52, 7, false, white);
  } else {
    s.Arrow(32, 10, 54, 9, true, white);
  }
  return s.Finish();
}

// A dark backdrop with a soft light from above and the lines of a workshop floor.
Picture Backdrop(Colour top, Colour bottom, bool floorLines) {
  Sheet s(320, 180, bottom);
  s.Each([=](int x, int y) {
    const float t = static_cast<float>(y) / 179.0f;
    const float glow = std::exp(-std::pow((static_cast<float>(x) - 160) / 120.0f, 2)) * 0.12f * t;
    Colour c{bottom.r + (top.r - bottom.r) * t + glow, bottom.g + (top.g - bottom.g) * t + glow,
             bottom.b + (top.b - bottom.b) * t + glow, 1};
    if (floorLines && y < 60) {
      // Floor tiles converging on the middle of the screen.
      const float depth = 60.0f - static_cast<float>(y);
      const float u = (static_cast<float>(x) - 160) / (8 + depth * 1.4f);
      const bool seam = std::abs(u - std::round(u)) < 0.04f || (y % 12) == 0;
      if (seam) c = {c.r * 1.25f, c.g * 1.25f, c.b * 1.25f, 1};
    }
    return c;
  });
  return s.Finish();
}

// The game's emblem behind its name on the intro: a road running into a low sun between
// dark hills, the view from the saddle at dusk.
Picture TitleArt() {
  constexpr int kW = 640, kH = 280;
  Sheet s(kW, kH, {0, 0, 0, 0});
  const float horizon = 120;
  s.Each([&](int, int y) {
    const float fy = static_cast<float>(y);
    if (fy < horizon) return Colour{0.09f, 0.1f, 0.13f, 1};
    const float t = (fy - horizon) / (kH - horizon);
    return Colour{0.98f - 0.8f * t, 0.55f - 0.38f * t, 0.25f + 0.12f * t, 1};
  });
  s.Paint([&](float x, float y) { return 46 - std::hypot(x - kW / 2.0f, y - horizon - 6) + 0.5f; },
          {1.0f, 0.82f, 0.45f, 1});
  // Hills on both sides, a little lighter than the road.
  s.Paint(
      [&](float x, float y) {
        const float ridge = horizon + 28 + 22 * std::sin(x * 0.021f) + 12 * std::sin(x * 0.057f + 1);
        const bool aside = std::abs(x - kW / 2.0f) > 70;
        return aside && y >= horizon && y < ridge ? 1.0f : 0.0f;
      },
      {0.16f, 0.13f, 0.2f, 1});
  // The road: a band narrowing to the sun, with a dashed centre line.
  s.Paint(
      [&](float x, float y) {
        if (y >= horizon) return 0.0f;
        const float half = 8 + (horizon - y) * 2.4f;
        return half - std::abs(x - kW / 2.0f) + 0.5f;
      },
      {0.2f, 0.21f, 0.25f, 1});
  s.Paint(
      [&](float x, float y) {
        if (y >= horizon - 4) return 0.0f;
        const float depth = horizon - y;
        const bool dash = std::fmod(std::sqrt(depth) * 3.0f, 2.0f) < 1.0f;
        const float half = 0.6f + depth * 0.05f;
        return dash ? half - std::abs(x - kW / 2.0f) + 0.5f : 0.0f;
      },
      {0.97f, 0.78f, 0.2f, 1});
  // Fade the foot of the picture into the backdrop.
  Picture p = s.Finish();
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < kW; ++x)
      p.rgba[(static_cast<size_t>(y) * kW + x) * 4 + 3] =
          static_cast<uint8_t>(p.rgba[(static_cast<size_t>(y) * kW + x) * 4 + 3] * y / 40);
  return p;
}

}  // namespace

void RegisterMenuPictures() {
  RegisterPicture("titleArt", TitleArt);
  RegisterPicture("lock", Lock);
  RegisterPicture("icoOneWay", [] { return RoadSign(false); });
  RegisterPicture("icoTwoWay", [] { return RoadSign(true); });
  RegisterPicture("garageBackdrop",
                  [] { return Backdrop({0.16f, 0.2f, 0.26f}, {0.05f, 0.06f, 0.08f}, true); });
  RegisterPicture("menuBackdrop",
                  [] { return Backdrop({0.12f, 0.19f, 0.27f}, {0.04f, 0.06f, 0.09f}, false); });
  // The level buttons ask for their landscapes by tens of levels.
  static const char* const kLandscapes[] = {"levelLake",      "levelExpress",  "levelDesert",
                                            "levelMountains", "levelTown",     "levelBacklands",
                                            "levelBridge"};
  for (int i = 0; i < 7; ++i) {
    const std::string name = i == 0 ? "btLevel" : "btLevel" + std::to_string(i + 1);
    RegisterPicture(name, [source = std::string(kLandscapes[i])] { return BuiltInPicture(source); });
  }
}

}  // namespace motovia
