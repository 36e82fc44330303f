/*
 * Paints the badges from signed distances, with no image files. RegisterAchievementIcons gives the
 * library a name and a painter for each picture; when a painter runs, Medal or Locked starts with
 * an empty Badge, lays shapes on it from back to front and turns it into a Picture with Finish.
 * Every shape goes through Badge::Fill, which does the blending, so a later shape covers an
 * earlier one and the order of the calls is part of the drawing. The painters share nothing but
 * constants, so they can run in any order.
 */
#include "content/AchievementIcons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "content/Content.h"
#include "platform/render/PictureLibrary.h"

namespace motovia {

namespace {

constexpr int kSize = 128;
constexpr float kPi = 3.14159265f;

struct Rgb {
  float r, g, b;
};

// A badge being painted, origin bottom left, each shape blended with a soft edge.
class Badge {
 public:
  Badge() : px_(size_t(kSize) * kSize * 4, 0.0f) {}

  // Blends c over every pixel where the signed distance d(x, y) is below 0.
  template <class Distance>
  void Fill(Distance d, Rgb c, float alpha = 1) {
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        // Sampled at the pixel's centre. The edge is one pixel wide: a distance of -0.5 or less
        // gives full coverage, 0 gives half and 0.5 or more gives none.
        const float k = std::clamp(0.5f - d(x + 0.5f, y + 0.5f), 0.0f, 1.0f) * alpha;
        if (k <= 0) continue;
        float* p = &px_[(size_t(y) * kSize + x) * 4];
        p[0] += (c.r - p[0]) * k;
        p[1] += (c.g - p[1]) * k;
        p[2] += (c.b - p[2]) * k;
        p[3] += (1 - p[3]) * k;
      }
  }
  void Disc(float cx, float cy, float r, Rgb c, float alpha = 1) {
    Fill([=](float x, float y) { return std::hypot(x - cx, y - cy) - r; }, c, alpha);
  }
  void Ring(float cx, float cy, float r, float w, Rgb c) {
    // r is the middle of the band and w its full width: r = 26 with w = 4 covers the radii from 24
    // to 28.
    Fill([=](float x, float y) { return std::abs(std::hypot(x - cx, y - cy) - r) - w / 2; }, c);
  }
  void Bar(float ax, float ay, float bx, float by, float w, Rgb c) {
    Fill(
        [=](float x, float y) {
          const float dx = bx - ax, dy = by - ay;
          // The nearest point of the segment, as a fraction of its length. The clamp to 0..1 gives
          // the bar round ends, and the two end points must differ or this divides by zero.
          const float t =
              std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
          return std::hypot(x - (ax + t * dx), y - (ay + t * dy)) - w / 2;
        },
        c);
  }
  void Box(float x0, float y0, float x1, float y1, float radius, Rgb c) {
    Fill(
        [=](float x, float y) {
          // The nearest point of the rectangle shrunk by the radius; measuring from it rounds the
          // corners. The radius must not exceed half of either side, or the bounds of the clamp
          // would cross.
          const float cx = std::clamp(x, x0 + radius, x1 - radius);
          const float cy = std::clamp(y, y0 + radius, y1 - radius);
          return std::hypot(x - cx, y - cy) - radius;
        },
        c);
  }
  void Star(float cx, float cy, float r, Rgb c) {
    // Five points: inside when the point lies within the star's outline by angle.
    Fill(
        [=](float x, float y) {
          // The quarter turn sets one tip pointing straight up: at 90 degrees a is 180, the middle
          // of the third 72-degree sector.
          const float a = std::atan2(y - cy, x - cx) + kPi / 2;
          const float sector = 2 * kPi / 5;
          // 0 in the middle of a sector, where the edge reaches r, and 1 on its borders, where it
          // falls to 0.45 r. Adding ten sectors, two whole turns, keeps the argument of fmod
          // positive, since fmod keeps the sign of its input.
          const float t = std::abs(std::fmod(a + 10 * sector, sector) - sector / 2) / (sector / 2);
          const float edge = r * (0.45f + 0.55f * (1 - t));
          return std::hypot(x - cx, y - cy) - edge;
        },
        c);
  }

  Picture Finish() const {
    Picture p;
    p.width = p.height = kSize;
    p.repeat = false;
    p.rgba.reserve(px_.size());
    // Rows go out in the order they are stored, the bottom one first. Each value is rounded, not
    // cut off: 0.5 becomes 128.
    for (float v : px_)
      p.rgba.push_back(static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)));
    return p;
  }

 private:
  // Four floats (red, green, blue, alpha) per pixel in 0..1, row by row from the bottom, all zero
  // at the start. Pixel (10, 2) begins at (2 * 128 + 10) * 4 = 1064.
  std::vector<float> px_;
};

enum class Family { Time, Wheelie, Money, Level, Bike, Close, Speed };

constexpr Rgb kInk{0.08f, 0.09f, 0.12f};
constexpr Rgb kWhite{1, 1, 1};
constexpr Rgb kGold{0.98f, 0.78f, 0.12f};

Rgb FamilyColour(Family f) {
  switch (f) {
    case Family::Time:
      return {0.22f, 0.55f, 0.95f};
    case Family::Wheelie:
      return {0.93f, 0.36f, 0.16f};
    case Family::Money:
      return {0.2f, 0.72f, 0.35f};
    case Family::Level:
      return {0.62f, 0.36f, 0.9f};
    case Family::Bike:
      return {0.86f, 0.2f, 0.3f};
    case Family::Close:
      return {0.95f, 0.6f, 0.1f};
    case Family::Speed:
      return {0.1f, 0.72f, 0.78f};
  }
  // Reached only by a value outside the enum, as each family returns above.
  return kWhite;
}

void Wheel(Badge& b, float cx, float cy, float r) {
  b.Ring(cx, cy, r, 4, kInk);
  b.Disc(cx, cy, 2.5f, kInk);
}

void Sign(Badge& b, Family f) {
  // Signs are placed by offsets from the centre (64, 64), with y growing upwards, so a sign can be
  // moved without touching its shape.
  const float c = kSize / 2.0f;
  switch (f) {
    case Family::Time:
      b.Disc(c, c + 4, 26, kWhite);
      b.Ring(c, c + 4, 26, 4, kInk);
      b.Bar(c, c + 4, c, c + 22, 4, kInk);
      b.Bar(c, c + 4, c + 13, c - 4, 4, kInk);
      break;
    case Family::Wheelie:
      // A bike on its back wheel, front lifted.
      Wheel(b, c - 20, c - 14, 13);
      Wheel(b, c + 16, c + 14, 13);
      b.Bar(c - 20, c - 14, c + 2, c + 6, 5, kInk);
      b.Bar(c + 2, c + 6, c + 16, c + 14, 5, kInk);
      b.Bar(c - 6, c + 2, c + 8, c + 22, 4, kInk);
      break;
    case Family::Money:
      b.Disc(c, c + 4, 26, kGold);
      b.Ring(c, c + 4, 26, 3, kInk);
      b.Bar(c, c - 18, c, c + 26, 4, kInk);
      b.Bar(c + 11, c + 14, c - 9, c + 14, 5, kInk);
      b.Bar(c - 10, c + 14, c - 10, c + 5, 5, kInk);
      b.Bar(c - 10, c + 4, c + 10, c + 4, 5, kInk);
      b.Bar(c + 10, c + 4, c + 10, c - 6, 5, kInk);
      b.Bar(c + 10, c - 6, c - 11, c - 6, 5, kInk);
      break;
    case Family::Level:
      b.Bar(c - 16, c - 24, c - 16, c + 28, 5, kInk);
      for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) {
          const float x0 = c - 14 + col * 9.0f, y0 = c + 1 + row * 9.0f;
          b.Box(x0, y0, x0 + 9, y0 + 9, 0, (row + col) % 2 ? kInk : kWhite);
        }
      break;
    case Family::Bike:
      Wheel(b, c - 22, c - 4, 13);
      Wheel(b, c + 22, c - 4, 13);
      b.Bar(c - 22, c - 4, c - 4, c + 10, 5, kInk);
      b.Bar(c - 4, c + 10, c + 14, c + 10, 6, kInk);
      b.Bar(c + 14, c + 10, c + 22, c - 4, 5, kInk);
      b.Bar(c + 10, c + 22, c + 16, c + 10, 4, kInk);
      break;
    case Family::Close:
      // Two cars side by side, one pulling ahead.
      b.Box(c - 26, c - 18, c - 6, c + 14, 5, kWhite);
      b.Box(c + 6, c - 6, c + 26, c + 26, 5, kInk);
      b.Bar(c, c - 22, c, c + 28, 3, kWhite);
      break;
    case Family::Speed:
      b.Fill(
          [=](float x, float y) {
            const float d = std::abs(std::hypot(x - c, y - (c - 6)) - 28) - 3;
            // The large distance gives no coverage below the dial's centre, which leaves the upper
            // half of the ring.
            return y < c - 6 ? 1e3f : d;
          },
          kInk);
      for (int tick = 0; tick <= 4; ++tick) {
        // Ticks at 0, 45, 90, 135 and 180 degrees, from radius 21 to 26, so that they meet the
        // inner edge of the ring at 25.
        const float a = kPi * tick / 4;
        b.Bar(c + 21 * std::cos(a), c - 6 + 21 * std::sin(a), c + 26 * std::cos(a),
              c - 6 + 26 * std::sin(a), 3, kInk);
      }
      b.Bar(c, c - 6, c + 18, c + 12, 5, kInk);
      b.Disc(c, c - 6, 5, kInk);
      break;
  }
}

// The medal: family colour, a gold rim for the top tier, the sign and a star per tier.
Picture Medal(Family f, int tier, int tiers) {
  Badge b;
  const float c = kSize / 2.0f;
  const Rgb colour = FamilyColour(f);
  // The face painted next has radius 53, so 7 pixels of this disc stay visible as the rim.
  b.Disc(c, c, 60, tier == tiers ? kGold : Rgb{0.85f, 0.87f, 0.9f});
  b.Disc(c, c, 53, colour);
  b.Disc(c, c + 4, 38, kWhite, 0.25f);
  Sign(b, f);
  const float spacing = 15;
  // Centres the row of stars: three of them stand at x = 49, 64 and 79.
  const float first = c - spacing * (tier - 1) / 2;
  for (int s = 0; s < tier; ++s) b.Star(first + s * spacing, c - 38, 8, kGold);
  return b.Finish();
}

Picture Locked() {
  Badge b;
  const float c = kSize / 2.0f;
  b.Disc(c, c, 60, {0.45f, 0.47f, 0.5f});
  b.Disc(c, c, 53, {0.28f, 0.3f, 0.33f});
  // The shackle's centre lies 4 pixels above the top of the body, so the body closes over its
  // lower part.
  b.Ring(c, c + 14, 15, 7, {0.8f, 0.82f, 0.85f});
  b.Box(c - 24, c - 28, c + 24, c + 10, 6, {0.8f, 0.82f, 0.85f});
  b.Disc(c, c - 8, 6, kInk);
  b.Bar(c, c - 8, c, c - 20, 5, kInk);
  return b.Finish();
}

struct Members {
  Family family;
  // Ordered from the lowest goal to the highest, because the position in the list becomes the tier
  // and so the number of stars.
  std::vector<const char*> ids;
};

}  // namespace

void RegisterAchievementIcons() {
  static const std::array<Members, 7> kFamilies = {{
      {Family::Time, {"TIME120", "TIME3600", "TIME36000", "TIME86400", "TIME864000"}},
      {Family::Wheelie,
       {"WHEELIE10", "WHEELIE1000", "WHEELIE10000", "WHEELIE20000", "WHEELIE50000"}},
      {Family::Money,
       {"MONEY_EARNED5000", "MONEY_EARNED10000", "MONEY_EARNED50000", "MONEY_EARNED100000"}},
      {Family::Level, {"LEVEL_PASSED10", "LEVEL_PASSED20", "LEVEL_PASSED50", "LEVEL_PASSED100"}},
      {Family::Bike, {"BIKE_BOUGHT5", "BIKE_BOUGHT10", "BIKE_BOUGHT15"}},
      {Family::Close, {"CLOSE2", "CLOSE50", "CLOSE500"}},
      {Family::Speed, {"SPEED100", "SPEED200", "SPEED300", "SPEED400"}},
  }};
  for (const Members& members : kFamilies) {
    // The last tier equals this count and gets the gold rim, so a goal appended to a family moves
    // the gold to the new badge.
    const int tiers = static_cast<int>(members.ids.size());
    for (int tier = 1; tier <= tiers; ++tier)
      RegisterPicture(std::string("achiev") + members.ids[static_cast<size_t>(tier - 1)],
                      [f = members.family, tier, tiers] { return Medal(f, tier, tiers); });
  }
  RegisterPicture("achievLocked", Locked);
}

}  // namespace motovia
