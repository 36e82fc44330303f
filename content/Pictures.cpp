#include "content/Content.h"
#include "content/Painter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <numbers>
#include <set>
#include <string>
#include <cstdlib>

#include "platform/render/PictureLibrary.h"
#include "platform/core/Math.h"

namespace motovia {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;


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

// Octaves of noise over a w x h texture that tile both ways, with cellsX by cellsY cells
// at the first octave (fewer cells along one axis streak it that way); result in 0..1.
float FbmRect(int px, int py, int w, int h, int cellsX, int cellsY, int octaves, uint32_t seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    const int periodX = cellsX << o, periodY = cellsY << o;
    const float x = static_cast<float>(px) * periodX / w, y = static_cast<float>(py) * periodY / h;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    const uint32_t octaveSeed = seed + static_cast<uint32_t>(o);
    auto at = [&](int ix, int iy) {
      return Hash2(((ix % periodX) + periodX) % periodX, ((iy % periodY) + periodY) % periodY,
                   octaveSeed);
    };
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    sum += amp * (a + (b - a) * sy);
    norm += amp;
    amp *= 0.5f;
  }
  return sum / norm;
}


// Light grey detail for a material colour to tint: `contrast` of noise around `base`.
Picture Detail(uint32_t seed, int cells, float base, float contrast, int octaves = 4) {
  Painter p(128, 128);
  p.Each([&](int x, int y, Rgba) {
    return Grey(base + contrast * (Fbm(x, y, 128, cells, octaves, seed) - 0.5f));
  });
  return p.Finish(true);
}

// Asphalt, and the same asphalt streaked along the direction of travel for speed. Both
// tile both ways and share their mean brightness, so the switch between them and the
// joins between tiles do not show.
float AsphaltShade(int x, int y, int w, int h, int cellsX, bool blurred, uint32_t seed) {
  const float n = blurred ? FbmRect(x, y, w, h, cellsX, 2, 3, seed)
                          : FbmRect(x, y, w, h, cellsX, cellsX * h / w, 4, seed);
  const float grain = blurred ? 0 : (Hash2(x, y, seed + 9) - 0.5f) * 0.06f;
  return 0.3f + 0.1f * (n - 0.5f) + grain;
}

Picture Asphalt(uint32_t seed, bool blurred) {
  Painter p(128, 128);
  p.Each([&](int x, int y, Rgba) { return Grey(AsphaltShade(x, y, 128, 128, 16, blurred, seed) + 0.04f); });
  return p.Finish(true);
}

// The road across its whole width once (u, 56 units: four lanes of 14) and 20 units along
// it (v): asphalt, white edge lines, dashed lane lines and, on a two-way road, a double
// yellow centre line, at their true widths (a line 12 cm wide, the double line's two
// lines 12 cm apart). At speed the surface is streaked and the dashes' ends soften, but
// the dashes stay: their passing is what tells the rider how fast the road goes by.
Picture Road(bool twoWay, bool blurred) {
  const int w = 1024, h = 256;
  Painter p(w, h);
  p.Each([&](int x, int y, Rgba) { return Grey(AsphaltShade(x, y, w, h, 64, blurred, 5)); });
  const Rgba white{0.9f, 0.9f, 0.88f, 1}, yellow{0.88f, 0.7f, 0.16f, 1};
  const float px = w / 56.0f;  // pixels per unit across
  constexpr float kLine = 0.45f;  // 12 cm
  auto stripe = [&](float unitsFromLeft, float widthUnits, Rgba c, bool dashed) {
    const float x0 = unitsFromLeft * px - widthUnits * px / 2;
    const float x1 = x0 + widthUnits * px;
    if (!dashed) {
      p.Rect(x0, 0, x1, h, c);
      return;
    }
    // 9 units of paint, 11 of gap; blurred, the paint fades in and out over 2 units.
    // The dash sits mid-picture, so its soft ends never meet the picture's own seam.
    const float half = h * 0.225f, soft = blurred ? h * 0.1f : 0.0f;
    p.Cover(
        [=](float x, float y) {
          if (x < x0 || x >= x1) return 0.0f;
          const float inside = half - std::abs(y - h / 2.0f);
          if (soft <= 0) return inside > 0 ? 1.0f : 0.0f;
          return std::clamp(inside / soft + 0.5f, 0.0f, 1.0f);
        },
        c, x0, 0, x1, static_cast<float>(h));
  };
  stripe(1.2f, kLine * 1.3f, white, false);
  stripe(56 - 1.2f, kLine * 1.3f, white, false);
  for (float m : {14.0f, 42.0f}) stripe(m, kLine, white, true);
  if (twoWay) {
    stripe(28 - kLine, kLine, yellow, false);
    stripe(28 + kLine, kLine, yellow, false);
  } else {
    stripe(28, kLine, white, true);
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

// The instrument panel's looks, one per bike class: the shell, its inner face, the dials'
// faces and rims.
struct PanelStyle {
  Rgba shell, face, dial, rim;
};

PanelStyle PanelStyleOf(std::string_view bikeClass) {
  const Rgba dark{0.09f, 0.09f, 0.1f, 1}, darkFace{0.16f, 0.16f, 0.18f, 1};
  const Rgba black{0.05f, 0.05f, 0.06f, 1}, silver{0.6f, 0.6f, 0.62f, 1};
  if (bikeClass == "scooter")
    return {{0.85f, 0.86f, 0.88f, 1}, {0.7f, 0.72f, 0.75f, 1}, black, silver};
  if (bikeClass == "trail") return {{0.85f, 0.42f, 0.1f, 1}, darkFace, black, silver};
  if (bikeClass == "naked") return {dark, {0.25f, 0.26f, 0.28f, 1}, black, {0.8f, 0.8f, 0.82f, 1}};
  if (bikeClass == "sport")
    return {{0.07f, 0.07f, 0.08f, 1}, {0.2f, 0.2f, 0.22f, 1}, black, {0.85f, 0.15f, 0.1f, 1}};
  if (bikeClass == "supersport")
    return {{0.07f, 0.07f, 0.08f, 1},
            {0.12f, 0.13f, 0.2f, 1},
            {0.1f, 0.12f, 0.25f, 1},
            {0.2f, 0.6f, 0.95f, 1}};
  if (bikeClass == "cruiser")
    return {{0.7f, 0.7f, 0.72f, 1},
            {0.45f, 0.45f, 0.48f, 1},
            {0.12f, 0.1f, 0.08f, 1},
            {0.9f, 0.9f, 0.92f, 1}};
  if (bikeClass == "retro")
    return {{0.35f, 0.2f, 0.1f, 1},
            {0.45f, 0.28f, 0.14f, 1},
            {0.9f, 0.86f, 0.75f, 1},
            {0.8f, 0.7f, 0.4f, 1}};
  return {dark, darkFace, black, silver};  // street
}

// The dials' needles sweep 240 degrees clockwise from lower left (the bikes' needle
// angles), so the faces are marked over the same sweep.
constexpr float kDialStart = 1.25f * kPi, kDialSweep = kPi * 240 / 180;

void Digit(Painter& p, int digit, float x0, float y0, float w, float h, float stroke, Rgba c);

// A whole number in stroke digits, centred on (cx, cy), digits h tall.
void Number(Painter& p, int value, float cx, float cy, float h, Rgba c) {
  const std::string text = std::to_string(value);
  const float w = h * 0.5f, gap = h * 0.22f;
  const float total = static_cast<float>(text.size()) * w + static_cast<float>(text.size() - 1) * gap;
  float x = cx - total / 2;
  for (char ch : text) {
    Digit(p, ch - '0', x, cy - h / 2, w, h, h * 0.16f, c);
    x += w + gap;
  }
}

// The highest revs the rev dial shows, in thousands, by the engine a class carries.
int RevDialThousands(std::string_view bikeClass) {
  if (bikeClass == "scooter") return 9;
  if (bikeClass == "cruiser") return 6;
  if (bikeClass == "retro") return 9;
  if (bikeClass == "trail") return 10;
  if (bikeClass == "sport") return 14;
  if (bikeClass == "supersport") return 15;
  return 12;  // street, naked
}

// The instrument panel of a bike class, its speed dial numbered up to topSpeed: the rev
// dial on the left (revs x 1000, red from 80 %), the speed dial on the right in km/h.
Picture CockpitPanel(std::string_view bikeClass, int topSpeed) {
  const PanelStyle style = PanelStyleOf(bikeClass);
  // Light dial faces take dark ticks.
  const bool lightDial = style.dial.r > 0.5f;
  const Rgba tick = lightDial ? Rgba{0.1f, 0.1f, 0.1f, 1} : Rgba{0.92f, 0.92f, 0.92f, 1};
  const Rgba red{0.9f, 0.2f, 0.15f, 1};
  Painter p(512, 256, kClear);
  p.RoundRect(4, 4, 508, 252, 60, style.shell);
  p.RoundRect(10, 10, 502, 246, 54, style.face);
  const int revs = RevDialThousands(bikeClass);
  int speedStep = 10;
  for (int step : {10, 20, 30, 40, 50, 60})
    if (topSpeed / step <= 8) {
      speedStep = step;
      break;
    }
  for (const float cx : {132.0f, 380.0f}) {
    const bool revDial = cx < 256;
    p.Circle(cx, 128, 108, style.dial);
    p.Ring(cx, 128, 104, 3, style.rim);
    auto mark = [&](float share, bool major, Rgba c) {
      const float a = kDialStart - kDialSweep * share;
      const float r0 = major ? 80.0f : 90.0f;
      p.Line(cx + std::cos(a) * r0, 128 + std::sin(a) * r0, cx + std::cos(a) * 99,
             128 + std::sin(a) * 99, major ? 4.0f : 2.0f, c);
    };
    auto label = [&](float share, int value, Rgba c) {
      const float a = kDialStart - kDialSweep * share;
      Number(p, value, cx + std::cos(a) * 62, 128 + std::sin(a) * 62, 17, c);
    };
    if (revDial) {
      for (int k = 0; k <= revs * 2; ++k) {
        const float share = static_cast<float>(k) / static_cast<float>(revs * 2);
        mark(share, k % 2 == 0, share >= 0.8f ? red : tick);
      }
      const int every = revs > 10 ? 2 : 1;
      for (int k = 0; k <= revs; k += every) {
        const float share = static_cast<float>(k) / static_cast<float>(revs);
        label(share, k, share >= 0.8f ? red : tick);
      }
    } else {
      const float top = static_cast<float>(std::max(topSpeed, 10));
      for (int v = 0; v <= topSpeed; v += speedStep / 2)
        mark(static_cast<float>(v) / top, v % speedStep == 0, tick);
      // Numbers at every step, left out where the top one would crowd the last.
      for (int v = 0; v <= topSpeed; v += speedStep)
        if (v == 0 || topSpeed - v >= speedStep / 3 || v == topSpeed)
          label(static_cast<float>(v) / top, v, tick);
    }
  }
  return p.Finish(false);
}

// "cockpitPanel_<class>" or "cockpitPanel_<class>_<top speed>".
Picture CockpitPanelNamed(std::string_view name) {
  std::string_view rest = name.substr(std::string_view("cockpitPanel_").size());
  int top = 180;
  const size_t cut = rest.find('_');
  if (cut != rest.npos) {
    top = std::clamp(std::atoi(std::string(rest.substr(cut + 1)).c_str()), 10, 999);
    rest = rest.substr(0, cut);
  }
  return CockpitPanel(rest, top);
}

Picture CockpitNeedle() {
  // From the centre towards the dial's start (lower left): the needle turns about the
  // middle of its picture, and at rest points at zero.
  Painter p(64, 64, kClear);
  const float a = kDialStart;
  p.Line(32 - std::cos(a) * 5, 32 - std::sin(a) * 5, 32 + std::cos(a) * 29, 32 + std::sin(a) * 29,
         3, {0.95f, 0.25f, 0.15f, 1});
  p.Circle(32, 32, 4.5f, {0.8f, 0.8f, 0.82f, 1});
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

// --- signs and markers ---

// Digits drawn as round-ended strokes on a 0..1 box (x right, y up), bold enough to read
// on a sign at speed.
void Digit(Painter& p, int digit, float x0, float y0, float w, float h, float stroke, Rgba c) {
  // Segments of a seven-part digit: top, upper right, lower right, bottom, lower left,
  // upper left, middle.
  static const bool kSegments[10][7] = {
      {1, 1, 1, 1, 1, 1, 0}, {0, 1, 1, 0, 0, 0, 0}, {1, 1, 0, 1, 1, 0, 1}, {1, 1, 1, 1, 0, 0, 1},
      {0, 1, 1, 0, 0, 1, 1}, {1, 0, 1, 1, 0, 1, 1}, {1, 0, 1, 1, 1, 1, 1}, {1, 1, 1, 0, 0, 0, 0},
      {1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 0, 1, 1}};
  const float l = x0, r = x0 + w, b = y0, t = y0 + h, m = y0 + h / 2;
  const float ends[7][4] = {{l, t, r, t}, {r, t, r, m}, {r, m, r, b}, {l, b, r, b},
                            {l, b, l, m}, {l, m, l, t}, {l, m, r, m}};
  if (digit < 0 || digit > 9) return;
  for (int s = 0; s < 7; ++s)
    if (kSegments[digit][s]) p.Line(ends[s][0], ends[s][1], ends[s][2], ends[s][3], stroke, c);
}

// The speed-limit sign's face: a white disc with the limit in black (the red rim is the
// sign's own mesh).
Picture SpeedLimitFace() {
  Painter p(128, 128, {0.97f, 0.97f, 0.95f, 1});
  const Rgba black{0.08f, 0.08f, 0.1f, 1};
  Digit(p, 8, 26, 38, 28, 52, 11, black);
  Digit(p, 0, 74, 38, 28, 52, 11, black);
  return p.Finish(false);
}

// The hit marker: a burst that the marker's red tint turns into a flash, white hot in the
// middle with spikes running out to the edges.
Picture HitFlash() {
  Painter p(128, 128);
  p.Each([](int x, int y, Rgba) {
    const float dx = (x + 0.5f) / 64 - 1, dy = (y + 0.5f) / 64 - 1;
    const float r = std::hypot(dx, dy), a = std::atan2(dy, dx);
    const float spikes = 0.5f + 0.5f * std::cos(a * 9 + 0.6f * std::sin(a * 4));
    const float glow = std::clamp(1.1f - r * (1.3f - 0.5f * spikes), 0.0f, 1.0f);
    return Grey(0.35f + 0.65f * glow);
  });
  return p.Finish(false);
}

// A filled convex outline.
void Shape(Painter& p, std::vector<Vector2> points, Rgba c) {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (Vector2 q : points) {
    x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
  }
  p.Cover(
      [pts = std::move(points)](float x, float y) {
        // Inside when on the same side of every edge; soft by the nearest edge's distance.
        float inside = 1e9f, sign = 0;
        for (size_t i = 0; i < pts.size(); ++i) {
          const Vector2 a = pts[i], b = pts[(i + 1) % pts.size()];
          const Vector2 d = b - a;
          const float len = glm::length(d);
          if (len < 1e-6f) continue;
          const float side = (d.x * (y - a.y) - d.y * (x - a.x)) / len;
          if (sign == 0) sign = side >= 0 ? 1.0f : -1.0f;
          inside = std::min(inside, side * sign);
        }
        return inside + 0.5f;
      },
      c, x0, y0, x1, y1);
}

// --- the upgrade pictures ---

Picture UpgradePicture(int which) {
  Painter p(128, 128, kClear);
  const Rgba badge{0.16f, 0.18f, 0.22f, 1}, ring{0.95f, 0.72f, 0.18f, 1};
  const Rgba white{0.96f, 0.96f, 0.96f, 1}, red{0.9f, 0.25f, 0.2f, 1};
  p.Circle(64, 64, 60, badge);
  p.Ring(64, 64, 57, 5, ring);
  switch (which) {
    case 0:  // speed: a dial with the needle near the top of its sweep
      for (int i = 0; i <= 8; ++i) {
        const float a = kPi * (1.2f - 1.4f * static_cast<float>(i) / 8);
        p.Line(64 + std::cos(a) * 32, 56 + std::sin(a) * 32, 64 + std::cos(a) * 42,
               56 + std::sin(a) * 42, 4, i >= 6 ? red : white);
      }
      p.Line(64, 56, 64 + std::cos(0.35f) * 38, 56 + std::sin(0.35f) * 38, 5, red);
      p.Circle(64, 56, 7, white);
      break;
    case 1:  // acceleration: three chevrons rising
      for (int i = 0; i < 3; ++i) {
        const float y = 36 + 20.0f * static_cast<float>(i);
        p.Line(36, y, 64, y + 18, 9, i == 2 ? ring : white);
        p.Line(64, y + 18, 92, y, 9, i == 2 ? ring : white);
      }
      break;
    case 2:  // brakes: a drilled disc and its calliper
      p.Circle(64, 64, 38, {0.7f, 0.72f, 0.75f, 1});
      for (int i = 0; i < 10; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / 10;
        p.Circle(64 + std::cos(a) * 28, 64 + std::sin(a) * 28, 3.5f, badge);
      }
      p.Circle(64, 64, 14, {0.45f, 0.46f, 0.5f, 1});
      p.RoundRect(78, 70, 104, 104, 8, red);
      break;
    default:  // handling: a road sweeping through two bends
      for (int i = 0; i < 24; ++i) {
        const float t0 = static_cast<float>(i) / 24, t1 = static_cast<float>(i + 1) / 24;
        auto at = [](float t) { return Vector2{64 + 26 * std::sin(t * 2 * kPi), 24 + 80 * t}; };
        const Vector2 a = at(t0), b = at(t1);
        p.Line(a.x, a.y, b.x, b.y, 16, white);
      }
      for (int i = 0; i < 24; i += 3) {
        const float t0 = static_cast<float>(i) / 24, t1 = static_cast<float>(i + 1) / 24;
        p.Line(64 + 26 * std::sin(t0 * 2 * kPi), 24 + 80 * t0, 64 + 26 * std::sin(t1 * 2 * kPi),
               24 + 80 * t1, 3, ring);
      }
      break;
  }
  return p.Finish(false);
}

// --- the level pictures ---

// A landscape's postcard: its sky, its ground and what stands beside the road, with the
// road running away to the horizon.
enum class Landscape { kLake, kExpress, kDesert, kMountains, kTown, kBacklands, kBridge };

Picture LevelPicture(Landscape land) {
  const int w = 256, h = 160;
  const float horizon = 92;
  struct Look {
    Rgba skyTop, skyLow, ground;
  };
  Look look{{0.36f, 0.6f, 0.9f, 1}, {0.78f, 0.88f, 0.96f, 1}, {0.42f, 0.62f, 0.3f, 1}};
  switch (land) {
    case Landscape::kDesert:
      look = {{0.85f, 0.6f, 0.4f, 1}, {0.98f, 0.85f, 0.62f, 1}, {0.89f, 0.76f, 0.52f, 1}};
      break;
    case Landscape::kMountains:
      look = {{0.55f, 0.62f, 0.75f, 1}, {0.85f, 0.87f, 0.9f, 1}, {0.45f, 0.5f, 0.4f, 1}};
      break;
    case Landscape::kTown:
      look = {{0.42f, 0.62f, 0.88f, 1}, {0.8f, 0.86f, 0.94f, 1}, {0.6f, 0.6f, 0.58f, 1}};
      break;
    case Landscape::kBacklands:
      look = {{0.75f, 0.68f, 0.55f, 1}, {0.95f, 0.85f, 0.66f, 1}, {0.72f, 0.6f, 0.4f, 1}};
      break;
    case Landscape::kBridge:
      look = {{0.3f, 0.55f, 0.85f, 1}, {0.75f, 0.86f, 0.95f, 1}, {0.18f, 0.4f, 0.58f, 1}};
      break;
    case Landscape::kExpress:
      look.ground = {0.5f, 0.6f, 0.36f, 1};
      break;
    default:
      break;
  }
  Painter p(w, h);
  p.Each([&](int, int y, Rgba) {
    if (static_cast<float>(y) >= horizon) {
      const float t = (static_cast<float>(y) - horizon) / (h - horizon);
      return Mix(look.skyLow, look.skyTop, std::sqrt(t));
    }
    const float t = static_cast<float>(y) / horizon;
    return Mix(look.ground, Mix(look.ground, look.skyLow, 0.35f), t);
  });
  const float cx = 128;
  // Far scenery on the horizon.
  switch (land) {
    case Landscape::kLake:
      p.Cover([&](float x, float y) { return horizon + 10 + 8 * std::sin(x / 30) - y; },
              {0.3f, 0.5f, 0.32f, 1}, 0, horizon, w, horizon + 20);
      p.Cover(
          [&](float x, float y) {
            const float dx = (x - 200) / 60, dy = (y - horizon + 14) / 10;
            return (1 - dx * dx - dy * dy) * 10;
          },
          {0.25f, 0.52f, 0.7f, 1}, 130, horizon - 26, w, horizon);
      break;
    case Landscape::kMountains:
      for (int i = 0; i < 4; ++i) {
        const float px = 30 + 65.0f * static_cast<float>(i),
                    ph = 40 + 12.0f * static_cast<float>(i % 2);
        Shape(p, {{px - 50, horizon}, {px + 50, horizon}, {px, horizon + ph}},
              {0.42f, 0.42f, 0.48f, 1});
        Shape(
            p,
            {{px - 14, horizon + ph * 0.72f}, {px + 14, horizon + ph * 0.72f}, {px, horizon + ph}},
            {0.97f, 0.97f, 1, 1});
      }
      break;
    case Landscape::kDesert:
      Shape(p, {{20, horizon}, {90, horizon}, {84, horizon + 22}, {28, horizon + 22}},
            {0.74f, 0.42f, 0.26f, 1});
      p.Cover([&](float x, float y) { return horizon + 6 + 5 * std::sin(x / 18) - y; },
              {0.92f, 0.78f, 0.55f, 1}, 0, horizon, w, horizon + 12);
      for (float x : {40.0f, 216.0f}) {
        p.Rect(x - 4, 30, x + 4, 70, {0.36f, 0.55f, 0.3f, 1});
        p.Rect(x + 4, 46, x + 14, 50, {0.36f, 0.55f, 0.3f, 1});
        p.Rect(x + 10, 46, x + 14, 60, {0.36f, 0.55f, 0.3f, 1});
      }
      break;
    case Landscape::kTown:
      for (int i = 0; i < 8; ++i) {
        const float x = static_cast<float>(i) * 32 + (i < 4 ? 0.0f : 8.0f);
        const float top = horizon + 14 + 10 * Hash2(i, 0, 7);
        const Rgba walls[] = {{0.91f, 0.64f, 0.71f, 1},
                              {0.5f, 0.66f, 0.84f, 1},
                              {0.94f, 0.81f, 0.36f, 1},
                              {0.7f, 0.35f, 0.24f, 1}};
        p.Rect(x, horizon - 18, x + 28, top, walls[i % 4]);
        Shape(p, {{x - 2, top}, {x + 30, top}, {x + 14, top + 10}}, {0.6f, 0.28f, 0.22f, 1});
        for (float wx : {x + 5, x + 17})
          p.Rect(wx, top - 14, wx + 6, top - 6, {0.25f, 0.3f, 0.38f, 1});
      }
      break;
    case Landscape::kBacklands:
      for (float x : {36.0f, 210.0f}) {
        p.Line(x, 40, x, 78, 4, {0.45f, 0.35f, 0.25f, 1});
        p.Line(x, 66, x - 14, 84, 3, {0.45f, 0.35f, 0.25f, 1});
        p.Line(x, 70, x + 16, 88, 3, {0.45f, 0.35f, 0.25f, 1});
      }
      for (int i = 0; i < 10; ++i)
        p.Circle(16 + 26.0f * static_cast<float>(i), 20 + 50 * Hash2(i, 3, 9), 4,
                 {0.6f, 0.55f, 0.32f, 1});
      break;
    case Landscape::kBridge:
      for (float x : {86.0f, 170.0f}) {
        p.Rect(x - 4, horizon - 30, x + 4, 150, {0.85f, 0.3f, 0.24f, 1});
        for (int k = 1; k <= 4; ++k) {
          p.Line(x, 146, x - 12.0f * static_cast<float>(k), horizon - 26, 1.2f,
                 {0.9f, 0.9f, 0.9f, 1});
          p.Line(x, 146, x + 12.0f * static_cast<float>(k), horizon - 26, 1.2f,
                 {0.9f, 0.9f, 0.9f, 1});
        }
      }
      break;
    case Landscape::kExpress:
      p.Rect(0, horizon - 4, w, horizon + 4, {0.55f, 0.56f, 0.58f, 1});  // a flyover
      for (float x : {60.0f, 196.0f})
        p.Rect(x - 4, horizon - 20, x + 4, horizon - 4, {0.6f, 0.6f, 0.62f, 1});
      break;
  }
  // The road: wide at the bottom, a point at the horizon, with edge and lane lines.
  const float halfBottom = land == Landscape::kExpress ? 150.0f : 110.0f;
  auto roadX = [&](float y, float share) { return cx + share * halfBottom * (1 - y / horizon); };
  const float roadTop = horizon - 1;
  p.Cover(
      [&](float x, float y) {
        if (y > roadTop) return 0.0f;
        const float half = halfBottom * (1 - y / horizon);
        return half - std::abs(x - cx) + 0.5f;
      },
      {0.3f, 0.3f, 0.32f, 1}, 0, 0, w, horizon);
  const int lanes = land == Landscape::kExpress ? 6 : 4;
  for (int i = 0; i <= lanes; ++i) {
    const float share = -1 + 2.0f * static_cast<float>(i) / static_cast<float>(lanes);
    const bool edge = i == 0 || i == lanes;
    const bool centre = i == lanes / 2 && land != Landscape::kExpress;
    const Rgba c = centre ? Rgba{0.95f, 0.78f, 0.2f, 1} : Rgba{0.92f, 0.92f, 0.9f, 1};
    for (int k = 0; k < 12; ++k) {
      const float y0 = horizon * (1 - std::pow(0.8f, static_cast<float>(k)));
      const float y1 =
          horizon * (1 - std::pow(0.8f, static_cast<float>(k) + (edge || centre ? 1.0f : 0.5f)));
      p.Line(roadX(y0, share * 0.95f), y0, roadX(y1, share * 0.95f), y1,
             std::max(0.8f, 3 * (1 - y0 / horizon)), c);
    }
  }
  return p.Finish(false);
}

// The cristal counter's icon: a cut gem seen from the side, its table on top, crown
// facets lit from the upper left and the pavilion narrowing to its point.
Picture CristalIcon() {
  Painter p(64, 64, kClear);
  const Rgba deep{0.1f, 0.45f, 0.8f, 1}, mid{0.3f, 0.7f, 0.98f, 1}, light{0.7f, 0.92f, 1, 1};
  const Rgba edge{0.05f, 0.25f, 0.5f, 1};
  // The outline, a shade darker, then the facets inside it.
  Shape(p, {{20, 56}, {44, 56}, {60, 42}, {32, 4}, {4, 42}}, edge);
  Shape(p, {{22, 53}, {42, 53}, {56, 41}, {8, 41}}, mid);        // crown
  Shape(p, {{22, 53}, {30, 53}, {24, 41}, {8, 41}}, light);       // its lit side
  Shape(p, {{8, 39}, {56, 39}, {32, 8}}, deep);                   // pavilion
  Shape(p, {{8, 39}, {30, 39}, {32, 8}}, mid);                    // its lit half
  Shape(p, {{24, 39}, {40, 39}, {32, 8}}, {0.45f, 0.8f, 1, 1});   // the middle facet
  p.Line(40, 49, 45, 45, 2, {1, 1, 1, 0.9f});                     // a glint
  return p.Finish(false);
}

const std::map<std::string, PictureMaker, std::less<>>& Makers() {
  static const std::map<std::string, PictureMaker, std::less<>> makers = [] {
    std::map<std::string, PictureMaker, std::less<>> all = {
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
        {"cockpitPanel", [] { return CockpitPanel("street", 180); }},
        {"iconCristal", CristalIcon},
        {"cockpitNeedle", CockpitNeedle},
        {"cockpitRpmStripes", [] { return RpmStripes(false); }},
        {"cockpitRpmStripesLit", [] { return RpmStripes(true); }},
        {"cockpitHandLeft", [] { return Hand(false, false); }},
        {"cockpitHandRight", [] { return Hand(true, false); }},
        {"cockpitHandRightAccel", [] { return Hand(true, true); }},
        {"cockpitMirrorLeft", [] { return Mirror(false); }},
        {"cockpitMirrorRight", [] { return Mirror(true); }},
        {"speedLimit", SpeedLimitFace},
        {"hitFlash", HitFlash},
        {"upgradeSpeed", [] { return UpgradePicture(0); }},
        {"upgradeAcceleration", [] { return UpgradePicture(1); }},
        {"upgradeBrakes", [] { return UpgradePicture(2); }},
        {"upgradeHandling", [] { return UpgradePicture(3); }},
        {"levelLake", [] { return LevelPicture(Landscape::kLake); }},
        {"levelExpress", [] { return LevelPicture(Landscape::kExpress); }},
        {"levelDesert", [] { return LevelPicture(Landscape::kDesert); }},
        {"levelMountains", [] { return LevelPicture(Landscape::kMountains); }},
        {"levelTown", [] { return LevelPicture(Landscape::kTown); }},
        {"levelBacklands", [] { return LevelPicture(Landscape::kBacklands); }},
        {"levelBridge", [] { return LevelPicture(Landscape::kBridge); }},
    };
    return all;
  }();
  return makers;
}

}  // namespace

void RegisterPictures() {
  for (const auto& [name, maker] : Makers()) RegisterPicture(name, maker);
  // A panel per bike class and top speed, named by the bike templates.
  RegisterPictureFamily("cockpitPanel_", CockpitPanelNamed);
}

}  // namespace motovia
