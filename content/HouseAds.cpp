#include "content/HouseAds.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/ads/HouseAdProvider.h"
#include "platform/render/PictureLibrary.h"

namespace motovia {

namespace {

struct Rgb {
  float r, g, b;
};

Rgb Mix(Rgb a, Rgb b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// An opaque picture painted in layers, origin bottom left like the library's.
class Canvas2D {
 public:
  Canvas2D(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h, Rgb{0, 0, 0}) {}
  int w() const { return w_; }
  int h() const { return h_; }

  void Fill(const std::function<Rgb(float x, float y)>& colour) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) px_[Index(x, y)] = colour(x + 0.5f, y + 0.5f);
  }
  // Blends colour where coverage (clamped to 0..1) is above 0; coverage is a signed
  // distance in pixels inside the shape, so edges come out soft.
  void Cover(const std::function<float(float x, float y)>& coverage, Rgb colour, float alpha = 1) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        const float k = std::clamp(coverage(x + 0.5f, y + 0.5f), 0.0f, 1.0f) * alpha;
        if (k > 0) px_[Index(x, y)] = Mix(px_[Index(x, y)], colour, k);
      }
  }
  void Circle(float cx, float cy, float r, Rgb c, float alpha = 1) {
    Cover([=](float x, float y) { return r - std::hypot(x - cx, y - cy) + 0.5f; }, c, alpha);
  }
  void Box(float x0, float y0, float x1, float y1, Rgb c, float alpha = 1) {
    Cover(
        [=](float x, float y) {
          return std::min(std::min(x - x0, x1 - x), std::min(y - y0, y1 - y)) + 0.5f;
        },
        c, alpha);
  }

  Picture Finish() const {
    Picture p;
    p.width = w_;
    p.height = h_;
    p.repeat = false;
    p.rgba.reserve(px_.size() * 4);
    for (const Rgb& c : px_)
      for (float v : {c.r, c.g, c.b, 1.0f})
        p.rgba.push_back(static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)));
    return p;
  }

 private:
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * w_ + x; }
  int w_, h_;
  std::vector<Rgb> px_;
};

constexpr Rgb kNight{0.05f, 0.07f, 0.16f};
constexpr Rgb kDusk{0.95f, 0.45f, 0.18f};
constexpr Rgb kSun{1.0f, 0.86f, 0.45f};
constexpr Rgb kAsphalt{0.16f, 0.17f, 0.19f};
constexpr Rgb kLine{0.95f, 0.95f, 0.9f};
constexpr Rgb kAmber{0.95f, 0.72f, 0.02f};
constexpr Rgb kGold{1.0f, 0.8f, 0.25f};
constexpr Rgb kGoldDark{0.7f, 0.48f, 0.08f};

// The strip at the bottom of the menus: dusk colours with a chequered flag at the left,
// leaving its right part calm for the text on it.
Picture Banner() {
  Canvas2D c(512, 80);
  c.Fill([&](float x, float y) {
    return Mix(Mix(kNight, {0.35f, 0.12f, 0.1f}, x / c.w()), kNight, 0.4f * y / c.h());
  });
  const float cell = 10;
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 6; ++col)
      if ((row + col) % 2 == 0)
        c.Box(8 + col * cell, row * cell, 8 + (col + 1) * cell, (row + 1) * cell, kLine);
  c.Box(0, 0, c.w(), 3, kAmber);
  c.Box(0, c.h() - 3, c.w(), c.h(), kAmber);
  return c.Finish();
}

// A road at dusk running into the sun: the interstitial's poster, its upper third dark
// enough for the title.
Picture Poster() {
  Canvas2D c(512, 288);
  const float horizon = 120;
  c.Fill([&](float, float y) {
    if (y < horizon) return Mix({0.08f, 0.1f, 0.08f}, {0.2f, 0.2f, 0.14f}, y / horizon);
    return Mix(kDusk, kNight, std::pow((y - horizon) / (c.h() - horizon), 0.6f));
  });
  c.Circle(368, horizon + 6, 44, kSun);
  // Hills in front of the sun.
  c.Cover(
      [&](float x, float y) {
        const float top = horizon + 14 + 12 * std::sin(x * 0.021f) + 7 * std::sin(x * 0.057f + 1);
        return std::min(top - y, y - horizon + 1) + 0.5f;
      },
      {0.12f, 0.1f, 0.12f});
  c.Box(0, 0, c.w(), horizon, {0.1f, 0.12f, 0.09f});
  // The road: a wedge from the bottom edge to the vanishing point.
  const float vx = 256;
  const auto wedge = [&](float halfBottom) {
    return [=](float x, float y) {
      const float t = std::clamp(1 - y / horizon, 0.0f, 1.0f);
      return halfBottom * t - std::abs(x - vx) + 0.5f;
    };
  };
  c.Cover([&](float x, float y) { return std::min(wedge(190)(x, y), horizon - y + 0.5f); }, kAmber);
  c.Cover([&](float x, float y) { return std::min(wedge(178)(x, y), horizon - y + 0.5f); },
          kAsphalt);
  // Dashes of the centre line, longer as they come closer.
  c.Cover(
      [&](float x, float y) {
        if (y >= horizon) return 0.0f;
        const float t = 1 - y / horizon;
        const float phase = std::fmod(std::log(t + 0.02f) * 4.5f + 40, 1.0f);
        return phase < 0.5f ? 4 * t - std::abs(x - vx) + 0.5f : 0.0f;
      },
      kLine);
  return c.Finish();
}

// Coins stacked on a green spotlight: the rewarded card's poster.
Picture Coins() {
  Canvas2D c(512, 288);
  c.Fill([&](float x, float y) {
    const float d = std::hypot(x - 256, (y - 110) * 1.4f) / 300;
    return Mix({0.08f, 0.36f, 0.28f}, {0.02f, 0.08f, 0.07f}, d);
  });
  // Rays from behind the stacks.
  c.Cover(
      [&](float x, float y) {
        const float a = std::atan2(y - 90, x - 256);
        return y > 90 ? (std::cos(a * 12) - 0.8f) * 40 : 0.0f;
      },
      {0.2f, 0.5f, 0.36f}, 0.35f);
  const float stacks[][2] = {{176, 5}, {256, 8}, {336, 6}};
  for (const auto& s : stacks) {
    const float x = s[0];
    for (int i = 0; i < static_cast<int>(s[1]); ++i) {
      const float y = 40 + i * 10.0f;
      // Soft edges: the ellipse's distance in units of its height, about a pixel wide.
      c.Cover([=](float px,
                  float py) { return (1 - std::hypot((px - x) / 34, (py - y) / 9)) * 9 + 0.5f; },
              kGoldDark);
      c.Cover(
          [=](float px, float py) {
            return (1 - std::hypot((px - x) / 32, (py - y - 2) / 7.5f)) * 7.5f + 0.5f;
          },
          kGold);
    }
  }
  return c.Finish();
}

}  // namespace

void RegisterHouseAdPictures() {
  RegisterPicture(HouseAdProvider::kBannerPicture, Banner);
  RegisterPicture(HouseAdProvider::kInterstitialPicture, Poster);
  RegisterPicture(HouseAdProvider::kRewardedPicture, Coins);
}

}  // namespace motovia
