// The level buttons' thumbnails: one small picture per landscape of the road, in the order
// the road's themes come by tens of levels (lake, express, desert, mountains, town,
// backlands, bridge). Each has its own sky, ground and scenery, so that a page of buttons
// tells at a glance where its levels are ridden. The road runs up the middle to the horizon;
// the scenery keeps to the top and the sides, where the button's number and score do not
// cover it.
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "content/Content.h"
#include "content/Painter.h"
#include "platform/render/PictureLibrary.h"

namespace motovia {

namespace {

// Paints a small landscape for each level theme and registers it under a picture name, with a
// closure that does the painting when called. Each scene works on one Painter, with y growing
// upwards from the foot, and later shapes cover earlier ones. A scene therefore begins with
// Gradient, which overwrites every pixel, adds its scenery from far to near, and ends with Road,
// so that the road lies over whatever reaches into its path. The scenes share no changing state,
// only the picture's size, the horizon's height and the centre line.
constexpr int kW = 256, kH = 224;
constexpr float kHorizon = 118;
constexpr float kCx = kW / 2.0f;

struct Pt {
  float x, y;
};

// Fills a polygon, four samples a pixel for soft edges.
void Poly(Painter& p, std::initializer_list<Pt> list, Rgba c) {
  const std::vector<Pt> pts(list);
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const Pt& q : pts) {
    x0 = std::min(x0, q.x), y0 = std::min(y0, q.y);
    x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
  }
  // Even-odd test: a ray towards greater x flips the answer at each edge it crosses. The first
  // condition holds only when the edge's ends lie on different sides of y, so a level edge never
  // reaches the division by b.y - a.y. Where an outline crosses itself, the doubly enclosed part
  // counts as outside.
  auto inside = [&](float x, float y) {
    bool in = false;
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      const Pt a = pts[i], b = pts[j];
      if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
  };
  p.Cover(
      [&](float x, float y) {
        // The samples sit a quarter of a pixel off the point both ways, so coverage comes in steps
        // of 0.25: an edge that leaves three of them inside gives 0.75.
        int n = 0;
        for (float dx : {-0.25f, 0.25f})
          for (float dy : {-0.25f, 0.25f}) n += inside(x + dx, y + dy) ? 1 : 0;
        return static_cast<float>(n) / 4.0f;
      },
      c, x0, y0, x1, y1);
}

// Replaces every pixel without looking at its old colour, so it has to come before any scenery.
void Gradient(Painter& p, Rgba skyTop, Rgba skyLow, Rgba groundFar, Rgba groundNear) {
  p.Each([&](int, int y, Rgba) {
    const float fy = static_cast<float>(y);
    // The square root makes the sky change fastest just above the horizon: a quarter of the way
    // up, the weight is already a half.
    if (fy >= kHorizon) return Mix(skyLow, skyTop, std::sqrt((fy - kHorizon) / (kH - kHorizon)));
    return Mix(groundNear, groundFar, fy / kHorizon);
  });
}

// The road from the foot of the picture to the horizon, with its edge lines and, on two
// lanes or more, dashes between them.
void Road(Painter& p, float halfNear, Rgba asphalt, int lanes) {
  // One pixel above the horizon, so the road's tip overlaps the sky's edge.
  const float top = kHorizon + 1;
  Poly(p, {{kCx - halfNear, 0}, {kCx + halfNear, 0}, {kCx + 2, top}, {kCx - 2, top}}, asphalt);
  const Rgba white{0.92f, 0.92f, 0.9f, 1};
  for (float side : {-1.0f, 1.0f})
    p.Line(kCx + side * (halfNear - 6), 0, kCx + side * 1.5f, top, 2.2f, white);
  // Places the dividers between -1 and 1 across the road: two lanes give one at 0, four give -0.5,
  // 0 and 0.5, and a single lane skips the loop.
  for (int k = 1; k < lanes; ++k) {
    const float f = static_cast<float>(k) / static_cast<float>(lanes) * 2 - 1;
    // Six dashes, starting at 0 to 0.8 of the way to the horizon. Each covers 0.07 and leaves a
    // gap of 0.09; the next start, 0.96, is past the limit.
    for (float t = 0; t < 0.95f; t += 0.16f) {
      const float t1 = t + 0.07f;
      const float ya = kHorizon * t, yb = kHorizon * t1;
      // The offset shrinks with 1 - t, so every divider runs to the same vanishing point as the
      // edge lines.
      const float xa = kCx + f * (halfNear - 6) * (1 - t), xb = kCx + f * (halfNear - 6) * (1 - t1);
      p.Line(xa, ya, xb, yb, 2.0f * (1 - t) + 0.6f, {0.97f, 0.8f, 0.2f, 1});
    }
  }
}

// The foot stands at y. With r = 10 the trunk ends at 10 and the crown spans 5.5 to 20.5, so the
// trunk's top is hidden only because the crown is painted second.
void Tree(Painter& p, float x, float y, float r, Rgba c) {
  p.Rect(x - r * 0.12f, y, x + r * 0.12f, y + r, {0.35f, 0.24f, 0.15f, 1});
  p.Circle(x, y + r * 1.3f, r * 0.75f, c);
}

void Pine(Painter& p, float x, float y, float h, Rgba c) {
  Poly(p, {{x - h * 0.3f, y}, {x + h * 0.3f, y}, {x, y + h}}, c);
}

// A stem and two arms, each arm an upright joined to the stem by a level bar. The corner radii are
// half the widths, which rounds the ends fully; the left arm sits 0.1 h lower than the right.
void Cactus(Painter& p, float x, float y, float h, Rgba c) {
  const float w = h * 0.09f;
  p.RoundRect(x - w, y, x + w, y + h, w, c);
  p.RoundRect(x - h * 0.3f, y + h * 0.35f, x - h * 0.3f + w * 1.6f, y + h * 0.75f, w * 0.8f, c);
  p.Rect(x - h * 0.3f, y + h * 0.35f, x, y + h * 0.35f + w * 1.4f, c);
  p.RoundRect(x + h * 0.3f - w * 1.6f, y + h * 0.45f, x + h * 0.3f, y + h * 0.85f, w * 0.8f, c);
  p.Rect(x, y + h * 0.45f, x + h * 0.3f, y + h * 0.45f + w * 1.4f, c);
}

void Lake(Painter& p) {
  Gradient(p, {0.3f, 0.56f, 0.9f, 1}, {0.76f, 0.88f, 0.97f, 1}, {0.5f, 0.7f, 0.38f, 1},
           {0.3f, 0.55f, 0.22f, 1});
  // Positive below a wavy ridge and negative above it. The ridge runs between 124 and 144, so the
  // box up to 148 holds it all; a larger wave needs a taller box.
  p.Cover([](float x, float y) { return kHorizon + 16 + 10 * std::sin(x / 26) - y; },
          {0.28f, 0.5f, 0.3f, 1}, 0, kHorizon, kW, kHorizon + 30);
  // The lake spreads on both sides of the road.
  for (float cx : {36.0f, 220.0f})
    p.Cover(
        [cx](float x, float y) {
          // An ellipse centred 16 below the horizon, 62 by 13 in half-size. The factor 12 steepens
          // the value at its rim, which keeps the shore crisp.
          const float dx = (x - cx) / 62, dy = (y - kHorizon + 16) / 13;
          return (1 - dx * dx - dy * dy) * 12;
        },
        {0.2f, 0.5f, 0.78f, 1}, cx - 64, kHorizon - 30, cx + 64, kHorizon);
  for (float x : {12.0f, 92.0f, 168.0f, 246.0f})
    Tree(p, x, kHorizon - 6, 10, {0.2f, 0.45f, 0.2f, 1});
  Road(p, 96, {0.2f, 0.2f, 0.22f, 1}, 2);
}

void Express(Painter& p) {
  Gradient(p, {0.42f, 0.55f, 0.72f, 1}, {0.8f, 0.84f, 0.88f, 1}, {0.55f, 0.56f, 0.55f, 1},
           {0.4f, 0.41f, 0.42f, 1});
  // A flyover across the horizon and the city behind it.
  for (int i = 0; i < 9; ++i) {
    // The heights repeat as 14, 25, 36 and 47. The flyover is painted afterwards at 22 to 30, so
    // it crosses the taller blocks and clears the lowest.
    const float x = 6 + 30.0f * static_cast<float>(i),
                hgt = 14 + 11.0f * static_cast<float>((i * 5) % 4);
    p.Rect(x, kHorizon, x + 22, kHorizon + hgt, {0.58f, 0.62f, 0.7f, 1});
  }
  p.Rect(0, kHorizon + 22, kW, kHorizon + 30, {0.72f, 0.72f, 0.7f, 1});
  for (float x : {40.0f, 120.0f, 216.0f})
    p.Rect(x, kHorizon, x + 8, kHorizon + 22, {0.66f, 0.66f, 0.64f, 1});
  // Noise barriers along both sides.
  for (float side : {-1.0f, 1.0f}) {
    // The near end lies outside the picture, about 159 from the centre, beyond the road's 128. The
    // wall shrinks from 86 high there to 6 at the horizon.
    const float outer = kCx + side * kW * 0.62f, inner = kCx + side * 6;
    Poly(p, {{outer, 0}, {inner, kHorizon}, {inner, kHorizon + 6}, {outer, 86}},
         {0.78f, 0.8f, 0.8f, 1});
  }
  Road(p, 128, {0.24f, 0.24f, 0.26f, 1}, 4);
}

void Desert(Painter& p) {
  Gradient(p, {0.86f, 0.52f, 0.36f, 1}, {1.0f, 0.86f, 0.6f, 1}, {0.93f, 0.78f, 0.5f, 1},
           {0.86f, 0.64f, 0.36f, 1});
  p.Circle(190, kHorizon + 56, 20, {1.0f, 0.96f, 0.8f, 1});
  p.Cover([](float x, float y) { return kHorizon + 10 + 9 * std::sin(x / 40 + 1) - y; },
          {0.86f, 0.62f, 0.38f, 1}, 0, kHorizon, kW, kHorizon + 24);
  // Painted after the sun, whose lowest 4 pixels its flat top at 158 hides.
  Poly(p, {{150, kHorizon}, {172, kHorizon + 40}, {206, kHorizon + 40}, {226, kHorizon}},
       {0.72f, 0.42f, 0.28f, 1});
  const Rgba green{0.28f, 0.46f, 0.24f, 1};
  Cactus(p, 26, 70, 44, green);
  Cactus(p, 230, 60, 52, green);
  Cactus(p, 76, kHorizon - 14, 18, green);
  Road(p, 90, {0.32f, 0.3f, 0.3f, 1}, 2);
}

void Mountains(Painter& p) {
  Gradient(p, {0.6f, 0.66f, 0.78f, 1}, {207 / 255.0f, 208 / 255.0f, 216 / 255.0f, 1},
           {0.4f, 0.48f, 0.4f, 1}, {0.24f, 0.36f, 0.26f, 1});
  for (int i = 0; i < 5; ++i) {
    const float x = 10 + 60.0f * static_cast<float>(i), h = 62 + 22.0f * static_cast<float>(i % 2);
    Poly(p, {{x - 54, kHorizon}, {x + 54, kHorizon}, {x, kHorizon + h}}, {0.4f, 0.42f, 0.5f, 1});
    // The cap starts at 0.72 of the height, where the slope's half-width is 54 * 0.28, about 15,
    // so its sides continue the mountain's.
    Poly(p, {{x - 15, kHorizon + h * 0.72f}, {x + 15, kHorizon + h * 0.72f}, {x, kHorizon + h}},
         {0.97f, 0.98f, 1, 1});
  }
  const Rgba pine{0.1f, 0.3f, 0.18f, 1};
  for (int i = 0; i < 6; ++i) {
    const float x = 8 + 14.0f * static_cast<float>(i);
    Pine(p, x, kHorizon - 30 - 10.0f * static_cast<float>(i % 2), 36, pine);
    Pine(p, kW - x, kHorizon - 34 - 10.0f * static_cast<float>(i % 2), 40, pine);
  }
  Road(p, 84, {0.22f, 0.22f, 0.24f, 1}, 2);
}

void Town(Painter& p) {
  Gradient(p, {0.36f, 0.6f, 0.92f, 1}, {0.8f, 0.88f, 0.96f, 1}, {0.62f, 0.52f, 0.4f, 1},
           {0.5f, 0.42f, 0.34f, 1});
  // Houses up the hills on both sides, in their painted colours.
  const Rgba colours[] = {{0.85f, 0.3f, 0.25f, 1}, {0.95f, 0.8f, 0.3f, 1},
                          {0.3f, 0.55f, 0.85f, 1}, {0.9f, 0.55f, 0.65f, 1},
                          {0.55f, 0.8f, 0.5f, 1},  {0.92f, 0.92f, 0.88f, 1}};
  int k = 0;
  for (int row = 0; row < 5; ++row)
    for (int col = 0; col < 5; ++col) {
      const float w = 20, h = 16;
      const float y = kHorizon - 30 + static_cast<float>(row) * 17;
      // Columns count inwards from the picture's edge: the outermost is raised by 24, the
      // innermost by 0, which makes the hillside.
      const float lift = static_cast<float>(4 - col) * 6;
      for (float side : {-1.0f, 1.0f}) {
        const float x =
            side < 0 ? static_cast<float>(col) * 21 : kW - static_cast<float>(col + 1) * 21;
        // Cuts the hill's top to a slope. The fifth row goes in every column and the fourth also
        // in the innermost, where 139 exceeds 138.
        if (y + lift > kHorizon + 60 - static_cast<float>(col) * 10) continue;
        // The counter moves only for houses drawn. Both sides pass or fail the test together, so
        // the left takes entries 0, 2 and 4, the right 1, 3 and 5, and facing houses differ.
        const Rgba c = colours[(k++) % 6];
        p.Rect(x, y + lift, x + w, y + lift + h, c);
        p.Rect(x + 5, y + lift + 4, x + 10, y + lift + 10, {0.15f, 0.15f, 0.2f, 1});
      }
    }
  Road(p, 80, {0.26f, 0.25f, 0.25f, 1}, 2);
}

void Backlands(Painter& p) {
  Gradient(p, {0.78f, 0.62f, 0.42f, 1}, {0.96f, 0.86f, 0.68f, 1}, {0.72f, 0.54f, 0.36f, 1},
           {0.6f, 0.38f, 0.22f, 1});
  p.Cover([](float x, float y) { return kHorizon + 14 + 6 * std::sin(x / 18) - y; },
          {0.6f, 0.46f, 0.32f, 1}, 0, kHorizon, kW, kHorizon + 24);
  // Bare trees of the dry season.
  const Rgba bark{0.3f, 0.2f, 0.14f, 1};
  for (float x : {22.0f, 228.0f, 70.0f}) {
    // The exact comparison is sound because x is the very literal from the list. That tree stands
    // near the horizon at half size.
    const float y = x == 70.0f ? kHorizon - 20 : 40, s = x == 70.0f ? 0.5f : 1.0f;
    p.Line(x, y, x, y + 50 * s, 4 * s, bark);
    p.Line(x, y + 30 * s, x - 18 * s, y + 56 * s, 3 * s, bark);
    p.Line(x, y + 38 * s, x + 20 * s, y + 62 * s, 3 * s, bark);
    // Starts on the left branch, which is about 44 up where it is 10 out, so the twig looks
    // attached.
    p.Line(x - 10 * s, y + 44 * s, x - 4 * s, y + 66 * s, 2 * s, bark);
  }
  Cactus(p, 196, kHorizon - 18, 24, {0.36f, 0.44f, 0.26f, 1});
  Road(p, 78, {0.42f, 0.34f, 0.28f, 1}, 1);
}

// The ground colours serve as water here. The deck is 12 wider than the road on each side at the
// foot, and painting the road over it leaves that rim showing as railings.
void Bridge(Painter& p) {
  Gradient(p, {0.24f, 0.5f, 0.86f, 1}, {0.72f, 0.85f, 0.96f, 1}, {0.3f, 0.55f, 0.72f, 1},
           {0.1f, 0.32f, 0.52f, 1});
  for (int i = 0; i < 7; ++i) {
    const float y = 12 + 15.0f * static_cast<float>(i);
    p.Line(0, y, kW, y, 1.2f, {0.55f, 0.75f, 0.9f, 0.7f});
  }
  // Two towers with their cables reaching to the deck.
  const Rgba tower{0.85f, 0.35f, 0.22f, 1};
  for (float side : {-1.0f, 1.0f}) {
    const float x = kCx + side * 70;
    p.Rect(x - 5, kHorizon - 30, x + 5, kHorizon + 70, tower);
    // The cables fan outwards only, landing 22 to 88 from the tower; the farthest end beyond the
    // picture's sides.
    for (int c = 1; c <= 4; ++c)
      p.Line(x, kHorizon + 66, x + side * 22.0f * static_cast<float>(c), kHorizon - 26 + 6.0f * c,
             1.4f, {0.9f, 0.9f, 0.92f, 1});
  }
  // The deck's railings along the road.
  Poly(p, {{kCx - 112, 0}, {kCx - 2, kHorizon}, {kCx + 2, kHorizon}, {kCx + 112, 0}},
       {0.55f, 0.56f, 0.58f, 1});
  Road(p, 100, {0.23f, 0.23f, 0.25f, 1}, 2);
}

// Theme 1 and any number without a case get the lake, so a new landscape needs both a case here
// and a higher limit in RegisterLevelThumbnails.
Picture Thumbnail(int theme) {
  Painter p(kW, kH);
  switch (theme) {
    case 2:
      Express(p);
      break;
    case 3:
      Desert(p);
      break;
    case 4:
      Mountains(p);
      break;
    case 5:
      Town(p);
      break;
    case 6:
      Backlands(p);
      break;
    case 7:
      Bridge(p);
      break;
    default:
      Lake(p);
      break;
  }
  return p.Finish(false);
}

}  // namespace

void RegisterLevelThumbnails() {
  // The first name carries no number: "btLevel", then "btLevel2" to "btLevel7". The closure copies
  // theme, since the loop's variable is gone if it is called later.
  for (int theme = 1; theme <= 7; ++theme)
    RegisterPicture(theme == 1 ? "btLevel" : "btLevel" + std::to_string(theme),
                    [theme] { return Thumbnail(theme); });
}

}  // namespace motovia
