// Pictures of the menu screens: the backdrops of the garage and the level screen, the
// padlock over what is not yet the player's, the garage's settings cog, the one-way and
// two-way road signs of the level buttons, and the level buttons' landscapes under the names
// the screen asks for.
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "content/Content.h"
#include "content/Painter.h"
#include "platform/render/PictureLibrary.h"

namespace motovia {

namespace {

// A shaft and a triangular head at y1 (pointing up) or at y0 (down).
void Arrow(Painter& p, float x, float y0, float y1, float width, bool up, Rgba c) {
  const float head = width * 1.6f;
  const float tip = up ? y1 : y0, base = up ? y1 - head : y0 + head;
  p.Cover(
      [=](float px, float py) {
        const bool inShaft = std::abs(px - x) < width / 2 &&
                             (up ? (py >= y0 && py <= base) : (py <= y1 && py >= base));
        const float along = up ? (tip - py) / head : (py - tip) / head;
        const bool inHead = along >= 0 && along <= 1 && std::abs(px - x) < along * width * 1.3f;
        return inShaft || inHead ? 1.0f : 0.0f;
      },
      c);
}

// Dims what lies under it and shows a padlock in the middle.
Picture Lock() {
  Painter s(256, 160, {0.02f, 0.03f, 0.05f, 0.62f});
  const Rgba steel{0.86f, 0.88f, 0.9f, 1};
  s.Ring(128, 92, 24, 9, steel);
  s.RoundRect(94, 34, 162, 90, 8, {0.95f, 0.72f, 0.1f, 1});
  s.Cover([](float x, float y) { return std::hypot(x - 128, y - 66) < 7 ? 1.0f : 0.0f; },
          {0.2f, 0.14f, 0.02f, 1});
  s.Cover([](float x, float y) { return std::abs(x - 128) < 3 && y > 46 && y < 64 ? 1.0f : 0.0f; },
          {0.2f, 0.14f, 0.02f, 1});
  return s.Finish(false);
}

// A blue road sign: one arrow up for a one-way road, one up and one down for two ways.
Picture RoadSign(bool twoWay) {
  Painter s(64, 64, {0, 0, 0, 0});
  s.RoundRect(2, 2, 62, 62, 10, {0.1f, 0.35f, 0.75f, 1});
  s.RoundRect(5, 5, 59, 59, 8, {0.16f, 0.45f, 0.88f, 1});
  const Rgba white{1, 1, 1, 1};
  if (twoWay) {
    Arrow(s, 22, 12, 52, 7, true, white);
    Arrow(s, 42, 12, 52, 7, false, white);
  } else {
    Arrow(s, 32, 10, 54, 9, true, white);
  }
  return s.Finish(false);
}

// The garage's settings button: a white cog on the dark badge with the yellow ring that the
// upgrade buttons' pictures wear.
Picture SettingsCog() {
  constexpr float kC = 64;  // the centre
  constexpr int kTeeth = 8;
  Painter s(128, 128, {0, 0, 0, 0});
  const Rgba badge{0.16f, 0.18f, 0.22f, 1};
  s.Circle(kC, kC, 60, badge);
  s.Ring(kC, kC, 57, 5, {0.95f, 0.72f, 0.18f, 1});
  s.Cover(
      [](float x, float y) {
        const float dx = x - kC, dy = y - kC;
        // How far outside the cog the point is: its wheel, or the nearest tooth (a box
        // standing out from the wheel), whichever is nearer; softened over a pixel.
        float outside = std::hypot(dx, dy) - 27;
        const float step = 2 * std::numbers::pi_v<float> / kTeeth;
        const float nearest = std::round(std::atan2(dy, dx) / step) * step;
        const float along = dx * std::cos(nearest) + dy * std::sin(nearest);
        const float across = -dx * std::sin(nearest) + dy * std::cos(nearest);
        outside = std::min(outside, std::max({along - 40, 20 - along, std::abs(across) - 7.5f}));
        return 0.5f - outside;
      },
      {0.96f, 0.96f, 0.96f, 1}, kC - 42, kC - 42, kC + 42, kC + 42);
  s.Circle(kC, kC, 11, badge);
  return s.Finish(false);
}

// A dark backdrop with a soft light from above and the lines of a workshop floor.
Picture Backdrop(Rgba top, Rgba bottom, bool floorLines) {
  Painter s(320, 180, bottom);
  s.Each([=](int x, int y, Rgba) {
    const float t = static_cast<float>(y) / 179.0f;
    const float glow = std::exp(-std::pow((static_cast<float>(x) - 160) / 120.0f, 2)) * 0.12f * t;
    Rgba c{bottom.r + (top.r - bottom.r) * t + glow, bottom.g + (top.g - bottom.g) * t + glow,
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
  return s.Finish(false);
}

// The game's emblem behind its name on the intro: a road running into a low sun between
// dark hills, the view from the saddle at dusk.
Picture TitleArt() {
  constexpr int kW = 640, kH = 280;
  Painter s(kW, kH, {0, 0, 0, 0});
  const float horizon = 120;
  s.Each([&](int, int y, Rgba) {
    const float fy = static_cast<float>(y);
    if (fy < horizon) return Rgba{0.09f, 0.1f, 0.13f, 1};
    const float t = (fy - horizon) / (kH - horizon);
    return Rgba{0.98f - 0.8f * t, 0.55f - 0.38f * t, 0.25f + 0.12f * t, 1};
  });
  s.Cover([&](float x, float y) { return 46 - std::hypot(x - kW / 2.0f, y - horizon - 6) + 0.5f; },
          {1.0f, 0.82f, 0.45f, 1});
  // Hills on both sides, a little lighter than the road.
  s.Cover(
      [&](float x, float y) {
        const float ridge = horizon + 28 + 22 * std::sin(x * 0.021f) + 12 * std::sin(x * 0.057f + 1);
        const bool aside = std::abs(x - kW / 2.0f) > 70;
        return aside && y >= horizon && y < ridge ? 1.0f : 0.0f;
      },
      {0.16f, 0.13f, 0.2f, 1});
  // The road: a band narrowing to the sun, with a dashed centre line.
  s.Cover(
      [&](float x, float y) {
        if (y >= horizon) return 0.0f;
        const float half = 8 + (horizon - y) * 2.4f;
        return half - std::abs(x - kW / 2.0f) + 0.5f;
      },
      {0.2f, 0.21f, 0.25f, 1});
  s.Cover(
      [&](float x, float y) {
        if (y >= horizon - 4) return 0.0f;
        const float depth = horizon - y;
        const bool dash = std::fmod(std::sqrt(depth) * 3.0f, 2.0f) < 1.0f;
        const float half = 0.6f + depth * 0.05f;
        return dash ? half - std::abs(x - kW / 2.0f) + 0.5f : 0.0f;
      },
      {0.97f, 0.78f, 0.2f, 1});
  // Fade the foot of the picture into the backdrop.
  Picture p = s.Finish(false);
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
  RegisterPicture("icoSettings", SettingsCog);
  RegisterPicture("icoOneWay", [] { return RoadSign(false); });
  RegisterPicture("icoTwoWay", [] { return RoadSign(true); });
  RegisterPicture("garageBackdrop",
                  [] { return Backdrop({0.16f, 0.2f, 0.26f}, {0.05f, 0.06f, 0.08f}, true); });
  RegisterPicture("menuBackdrop",
                  [] { return Backdrop({0.12f, 0.19f, 0.27f}, {0.04f, 0.06f, 0.09f}, false); });
}

}  // namespace motovia
