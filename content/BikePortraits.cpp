// The garage's bike portraits. Each bike is drawn side on, facing right, from the parts its
// class is known by (the scooter's step-through panels, the trail bike's high mudguard and
// knobby tyres, the sport bike's fairing, the cruiser's low seat and raked fork) with the
// engine its name and cylinders tell of: one barrel or a row of them, a V for the cruisers,
// a header pipe per cylinder, bigger tanks and fatter tyres as the engine grows. The paint
// comes from the picture's name, so every run paints the same bike the same way.
#include "content/BikePortraits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "content/Painter.h"
#include "platform/core/Math.h"

namespace motovia {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr Rgba kClear{0, 0, 0, 0};
constexpr int kW = 256, kH = 160;
constexpr float kGround = 12;

struct Pt {
  float x, y;
};

enum class Kind { kScooter, kStreet, kTrail, kNaked, kSport, kSupersport, kCruiser, kRetro };

// What a portrait is drawn from.
struct Model {
  Kind kind = Kind::kStreet;
  int cc = 150;          // the number in the name
  int cylinders = 1;     // from the showroom's list
  bool variant = false;  // a letter after the number: the same bike in its other trim
  uint32_t seed = 0;     // from the whole name
};

struct Known {
  const char* image;
  int cylinders;
};
constexpr Known kKnown[] = {
    {"street250", 1},  {"naked600", 4},  {"trail660", 1},  {"street110", 1}, {"scooter150", 1},
    {"cruiser883", 2}, {"trail300", 1},  {"street160", 1}, {"trail1200", 3}, {"naked1000", 4},
    {"street125", 1},  {"sport400", 2},  {"naked1250", 4}, {"naked600b", 4}, {"trail800", 2},
    {"sport1000", 4},  {"trail160", 1},  {"retro1000", 6}, {"trail1250", 2}, {"supersport1000", 4},
    {"street150", 1},  {"sport1100", 4}, {"naked300", 2},  {"street300", 1}, {"cruiser2500", 3},
    {"sport600", 4}};

uint32_t NameHash(std::string_view name) {
  uint32_t h = 2166136261u;
  for (char ch : name) h = (h ^ static_cast<uint8_t>(ch)) * 16777619u;
  return HashBits(h);
}

Model ModelOf(std::string_view image) {
  Model m;
  struct Prefix {
    const char* name;
    Kind kind;
  };
  // The longest class names first, so "supersport" is not taken for "sport".
  static const Prefix kPrefixes[] = {{"supersport", Kind::kSupersport}, {"scooter", Kind::kScooter},
                                     {"cruiser", Kind::kCruiser},       {"street", Kind::kStreet},
                                     {"trail", Kind::kTrail},           {"naked", Kind::kNaked},
                                     {"sport", Kind::kSport},           {"retro", Kind::kRetro}};
  std::size_t digits = 0;
  for (const Prefix& prefix : kPrefixes)
    if (image.starts_with(prefix.name)) {
      m.kind = prefix.kind;
      digits = std::string_view(prefix.name).size();
      break;
    }
  int cc = 0;
  std::size_t i = digits;
  for (; i < image.size() && image[i] >= '0' && image[i] <= '9'; ++i)
    cc = std::min(cc * 10 + (image[i] - '0'), 9999);
  if (cc > 0) m.cc = cc;
  m.variant = i < image.size();
  m.cylinders = std::max(PortraitCylinders(image), 1);
  m.seed = NameHash(image);
  return m;
}

Rgba Hsv(float hue, float s, float v) {
  hue = std::fmod(hue, 360.0f) / 60.0f;
  const float f = hue - std::floor(hue);
  const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (static_cast<int>(hue)) {
    case 0:
      return {v, t, p, 1};
    case 1:
      return {q, v, p, 1};
    case 2:
      return {p, v, t, 1};
    case 3:
      return {p, q, v, 1};
    case 4:
      return {t, p, v, 1};
    default:
      return {v, p, q, 1};
  }
}

Rgba Shade(Rgba c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// A filled outline of any shape (inside by the even-odd rule), soft over a pixel at its edges.
void Poly(Painter& p, std::vector<Pt> pts, Rgba c) {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (Pt q : pts) {
    x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
  }
  p.Cover(
      [pts = std::move(pts)](float x, float y) {
        bool inside = false;
        float nearest = 1e9f;
        for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
          const Pt a = pts[i], b = pts[j];
          if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
          const float dx = b.x - a.x, dy = b.y - a.y;
          const float len2 = dx * dx + dy * dy;
          const float t =
              len2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0f, 1.0f) : 0;
          nearest = std::min(nearest, std::hypot(x - (a.x + t * dx), y - (a.y + t * dy)));
        }
        return inside ? 0.5f + nearest : 0.5f - nearest;
      },
      c, x0, y0, x1, y1);
}

struct WheelLook {
  bool knobby = false;  // off-road tread
  bool spokes = false;  // wire wheel, else five cast arms
  float tyre = 0.26f;   // how much of the radius is tyre
};

void Wheel(Painter& p, float cx, float cy, float r, WheelLook look, Rgba rim) {
  const Rgba rubber{0.09f, 0.09f, 0.1f, 1};
  p.Circle(cx, cy, r, rubber);
  if (look.knobby)
    for (int i = 0; i < 28; ++i) {
      const float a = 2 * kPi * static_cast<float>(i) / 28;
      p.Circle(cx + std::cos(a) * r, cy + std::sin(a) * r, 2.6f, rubber);
    }
  const float inner = r * (1 - look.tyre);
  p.Circle(cx, cy, inner, {0.8f, 0.82f, 0.85f, 1});
  p.Circle(cx, cy, inner - 2.5f, {0.2f, 0.21f, 0.23f, 1});
  const int n = look.spokes ? 18 : 5;
  for (int i = 0; i < n; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n) + 0.3f;
    p.Line(cx, cy, cx + std::cos(a) * (inner - 2), cy + std::sin(a) * (inner - 2),
           look.spokes ? 1.1f : inner * 0.16f, look.spokes ? Rgba{0.75f, 0.77f, 0.8f, 1} : rim);
  }
  p.Circle(cx, cy, inner * 0.42f, {0.55f, 0.57f, 0.6f, 1});  // the brake disc
  p.Circle(cx, cy, r * 0.12f, {0.3f, 0.3f, 0.32f, 1});
}

// The engine: a crankcase with its barrels on top, finned, one per cylinder in a row (a V of
// two or three for the cruisers), and a header pipe coming out of the front of each head.
// Returns where the headers gather, under the engine.
Pt Engine(Painter& p, float x, float y, float size, int cylinders, bool vee, Rgba finish,
          Rgba pipe) {
  const Rgba dark = Shade(finish, 0.55f), fin = Shade(finish, 1.2f);
  const float caseW = 34 + 8 * size, caseH = 14 + 6 * size;
  p.RoundRect(x - caseW / 2, y, x + caseW / 2, y + caseH, 5, dark);
  const float barrelH = 20 + 8 * size;
  std::vector<Pt> heads;
  if (vee) {
    // A V: the front and rear barrels leaning apart, the third sitting between them.
    const int n = std::clamp(cylinders, 2, 3);
    for (int i = 0; i < n; ++i) {
      const float lean = n == 2 ? (i == 0 ? -0.45f : 0.45f) : -0.5f + 0.5f * static_cast<float>(i);
      const float bx = x + lean * 14, by = y + caseH - 2;
      const float tx = bx + std::sin(lean) * barrelH, ty = by + std::cos(lean) * barrelH;
      p.Line(bx, by, tx, ty, 13, finish);
      for (float t = 0.25f; t < 1.0f; t += 0.2f)
        p.Line(bx + (tx - bx) * t - std::cos(lean) * 8, by + (ty - by) * t + std::sin(lean) * 8,
               bx + (tx - bx) * t + std::cos(lean) * 8, by + (ty - by) * t - std::sin(lean) * 8,
               1.5f, fin);
      heads.push_back({tx, ty});
    }
  } else {
    // A row of barrels leaning forward, seen through one another: a slice each.
    const float rowW = caseW - 6;
    const float slice = rowW / static_cast<float>(cylinders);
    for (int i = 0; i < cylinders; ++i) {
      const float x0 = x - rowW / 2 + slice * static_cast<float>(i);
      const float lean = 6;
      Poly(p,
           {{x0 + 0.6f, y + caseH - 1},
            {x0 + slice - 0.6f, y + caseH - 1},
            {x0 + slice - 0.6f + lean, y + caseH + barrelH},
            {x0 + 0.6f + lean, y + caseH + barrelH}},
           i % 2 ? Shade(finish, 0.92f) : finish);
      for (float fy = y + caseH + 3; fy < y + caseH + barrelH - 2; fy += 4)
        p.Line(x0 + 1 + (fy - y - caseH) * lean / barrelH, fy,
               x0 + slice - 1 + (fy - y - caseH) * lean / barrelH, fy, 1.3f, fin);
      heads.push_back({x0 + slice / 2 + lean, y + caseH + barrelH * 0.7f});
    }
    p.RoundRect(x - rowW / 2 + 4, y + caseH + barrelH - 3, x + rowW / 2 + 8,
                y + caseH + barrelH + 4, 3, dark);  // the cylinder head's cover
  }
  // The headers sweep down the front of the engine and back underneath it.
  const Pt gather{x - caseW * 0.1f, y - 2};
  for (std::size_t i = 0; i < heads.size(); ++i) {
    const float spread = (static_cast<float>(i) - (static_cast<float>(heads.size()) - 1) / 2) * 2;
    const Pt h = heads[i];
    const Pt bend{x + caseW / 2 + 6 + spread, y + 2 + spread};
    p.Line(h.x, h.y, bend.x, bend.y, 3, pipe);
    p.Line(bend.x, bend.y, gather.x, gather.y + spread, 3, pipe);
  }
  return gather;
}

// A silencer: a canister from a to b, its end cap darker.
void Silencer(Painter& p, Pt a, Pt b, float thick, Rgba c) {
  p.Line(a.x, a.y, b.x, b.y, thick, c);
  const float dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
  if (len <= 0) return;
  p.Line(b.x - dx / len * 3, b.y - dy / len * 3, b.x, b.y, thick + 1, Shade(c, 0.5f));
}

Picture Portrait(const Model& m) {
  Painter p(kW, kH, kClear);
  // The bike's paint: a hue of its own, a second colour for its stripes and panels, and the
  // look of its engine and frame, all from its name.
  const uint32_t s = m.seed;
  const float hue = static_cast<float>(s % 360);
  const Rgba paint = Hsv(hue, 0.62f + 0.3f * static_cast<float>((s >> 9) % 8) / 7,
                         0.72f + 0.22f * static_cast<float>((s >> 13) % 4) / 3);
  const bool whiteAccent = (s >> 16) % 3 == 0;
  const Rgba accent = whiteAccent ? Rgba{0.95f, 0.95f, 0.95f, 1}
                                  : Hsv(hue + 150 + static_cast<float>((s >> 18) % 60), 0.7f, 0.9f);
  const bool blackEngine = (s >> 21) % 2 == 0;
  const Rgba chrome{0.8f, 0.82f, 0.86f, 1}, steel{0.58f, 0.6f, 0.64f, 1};
  const Rgba black{0.1f, 0.1f, 0.11f, 1}, frameDark{0.16f, 0.16f, 0.18f, 1};
  const Rgba engine = blackEngine ? Rgba{0.3f, 0.3f, 0.33f, 1} : steel;
  const Rgba seat{0.09f, 0.09f, 0.1f, 1}, lamp{1, 0.95f, 0.72f, 1};
  const Rgba glass{0.55f, 0.68f, 0.8f, 0.7f};
  const float size = std::clamp((static_cast<float>(m.cc) - 100) / 1400, 0.0f, 1.0f);

  // A shadow on the ground first.
  p.Cover(
      [](float x, float y) {
        const float dx = (x - 128) / 114, dy = (y - kGround) / 6;
        return (1 - (dx * dx + dy * dy)) * 3;
      },
      {0, 0, 0, 0.25f}, 8, 0, 248, 24);

  float rearX = 66, frontX = 192, r = 33 + 3 * size;
  WheelLook wheels{false, m.kind == Kind::kRetro, 0.24f + 0.1f * size};
  switch (m.kind) {
    case Kind::kScooter:
      rearX = 72, frontX = 186, r = 22;
      wheels.tyre = 0.3f;
      break;
    case Kind::kTrail:
      rearX = 62, frontX = 198, r = 37 + 2 * size;
      wheels = {m.cc < 700, m.cc < 1000, 0.2f + 0.06f * size};
      break;
    case Kind::kCruiser:
      rearX = 54, frontX = 206, r = 31 + 2 * size;
      wheels = {false, m.cc < 1000, 0.36f};
      break;
    case Kind::kStreet:
      wheels.spokes = m.cc < 150;
      break;
    default:
      break;
  }
  const float wy = kGround + r;
  const Rgba rim = (s >> 23) % 2 ? paint : Rgba{0.2f, 0.2f, 0.22f, 1};

  // The fork: raked far out on the cruisers, long on the trail bikes.
  const float forkTopX = m.kind == Kind::kCruiser   ? frontX - 44
                         : m.kind == Kind::kScooter ? frontX - 22
                                                    : frontX - 26;
  const float forkTopY = m.kind == Kind::kTrail     ? wy + 84
                         : m.kind == Kind::kScooter ? wy + 72
                                                    : wy + 68;
  const bool usd = m.kind == Kind::kSupersport || (m.kind == Kind::kTrail && m.cc >= 1000) ||
                   (m.kind == Kind::kNaked && m.cc >= 1000) ||
                   (m.kind == Kind::kSport && m.cc >= 1000);
  // The rear: a swingarm and shock (twin shocks on the retro and the cruisers).
  if (m.kind != Kind::kScooter) {
    p.Line(rearX, wy, 118, wy + 10, 7, usd ? steel : frameDark);
    if (m.kind == Kind::kRetro || m.kind == Kind::kCruiser) {
      p.Line(rearX + 4, wy + 2, rearX + 14, wy + 34, 4, chrome);
    }
  }
  Wheel(p, rearX, wy, r, wheels, rim);
  Wheel(p, frontX, wy, r, wheels, rim);
  p.Line(frontX, wy, forkTopX, forkTopY, usd ? 7.0f : 5.0f,
         usd ? Rgba{0.85f, 0.65f, 0.2f, 1} : chrome);

  // The frame: the rail from the steering head back to the seat.
  auto poly = [&](std::vector<Pt> pts, Rgba c) { Poly(p, std::move(pts), c); };
  const float ex = m.kind == Kind::kCruiser ? 120 : 126;
  const float ey = m.kind == Kind::kTrail ? wy - 6 : m.kind == Kind::kCruiser ? wy - 12 : wy - 10;

  // The rear shock behind the engine, and the side cover under the seat, on the bikes that
  // show their middle (the cruisers and the retro hang theirs beside the wheel).
  if (m.kind == Kind::kStreet || m.kind == Kind::kNaked || m.kind == Kind::kTrail) {
    const float top = m.kind == Kind::kTrail ? wy + 58 : wy + 46;
    p.Line(100, wy + 8, 92, top, 6, {0.85f, 0.3f, 0.15f, 1});
    p.Line(100, wy + 8, 92, top, 2.5f, black);
    poly({{76, top - 14}, {108, top - 18}, {110, top}, {72, top + 4}},
         m.kind == Kind::kNaked ? frameDark : Shade(paint, 0.8f));
  }

  switch (m.kind) {
    case Kind::kScooter: {
      // Step-through: the rear body over the engine, the floorboard, the leg shield.
      p.Line(rearX, wy, rearX + 40, wy + 6, 9, engine);  // the swinging engine unit
      Silencer(p, {rearX + 10, wy - 6}, {rearX - 22, wy - 2}, 7, chrome);
      poly({{rearX - 34, wy + 12},
            {rearX + 46, wy + 6},
            {rearX + 56, wy + 44},
            {rearX - 26, wy + 48},
            {rearX - 36, wy + 30}},
           paint);
      poly({{rearX + 40, wy - 8},
            {frontX - 26, wy - 8},
            {frontX - 30, wy + 4},
            {rearX + 46, wy + 4}},
           accent);
      poly({{frontX - 38, wy - 6},
            {frontX - 18, wy + 4},
            {frontX - 6, wy + 72},
            {frontX - 24, wy + 74},
            {frontX - 34, wy + 10}},
           paint);
      poly({{rearX - 22, wy + 46},
            {rearX + 54, wy + 44},
            {rearX + 48, wy + 56},
            {rearX - 16, wy + 58}},
           seat);
      poly({{frontX - 14, wy + r - 2},
            {frontX + 20, wy + r - 6},
            {frontX + 18, wy + r + 2},
            {frontX - 12, wy + r + 6}},
           paint);                                                             // the front mudguard
      p.Line(forkTopX - 2, forkTopY, forkTopX - 24, forkTopY + 10, 5, black);  // the bars
      p.Circle(frontX - 8, wy + 58, 6, lamp);
      p.Rect(rearX - 38, wy + 28, rearX - 32, wy + 34, {0.9f, 0.15f, 0.1f, 1});  // tail light
      break;
    }
    case Kind::kTrail: {
      const bool adventure = m.cc >= 700;
      p.Line(forkTopX, forkTopY - 6, 112, wy + 8, 6, frameDark);
      const Pt gather = Engine(p, ex, ey, size, m.cylinders, false, engine, chrome);
      // Small trail bikes carry the silencer high beside the tail; big ones low and fat.
      if (adventure)
        Silencer(p, gather, {rearX - 8, wy + 14}, 11, Shade(chrome, 0.9f));
      else
        Silencer(p, {gather.x, gather.y}, {rearX - 16, wy + 52}, 6, chrome);
      const float tankTop = wy + 70 + 8 * size;
      poly({{98, wy + 44},
            {152, wy + 46},
            {forkTopX - 8, wy + 64},
            {150, tankTop},
            {110, tankTop - 4}},
           paint);
      poly({{120, wy + 48}, {146, wy + 50}, {140, wy + 62}, {118, wy + 60}},
           accent);  // the tank badge
      poly({{36, wy + 60}, {118, wy + 64}, {118, wy + 72}, {48, wy + 72}}, seat);
      poly({{18, wy + 58}, {64, wy + 60}, {62, wy + 66}, {14, wy + 64}}, paint);  // the tail
      if (adventure) {
        // Cases on a rack, a tall screen over a beak.
        p.RoundRect(rearX - 28, wy + 12, rearX + 26, wy + 52, 5, Shade(frameDark, 1.4f));
        p.RoundRect(rearX - 24, wy + 16, rearX + 22, wy + 48, 4, {0.34f, 0.35f, 0.38f, 1});
        p.Line(rearX - 24, wy + 32, rearX + 22, wy + 32, 2, frameDark);
        poly({{forkTopX + 2, forkTopY - 18},
              {forkTopX + 16, forkTopY - 20},
              {forkTopX + 4, forkTopY + 16},
              {forkTopX - 6, forkTopY + 12}},
             glass);
        poly({{forkTopX - 4, wy + 50},
              {frontX + 18, wy + r + 12},
              {frontX + 12, wy + r + 18},
              {forkTopX + 2, wy + 62}},
             paint);  // the beak
        p.Circle(forkTopX + 10, forkTopY - 20, 6, lamp);
      } else {
        // The high mudguard and a number board over the lamp.
        poly({{frontX - 30, wy + r + 8},
              {frontX + 16, wy + r + 4},
              {frontX + 16, wy + r + 10},
              {frontX - 26, wy + r + 14}},
             paint);
        poly({{forkTopX - 2, forkTopY - 22},
              {forkTopX + 12, forkTopY - 18},
              {forkTopX + 10, forkTopY + 2},
              {forkTopX - 4, forkTopY - 2}},
             accent);
        p.Circle(forkTopX + 6, forkTopY - 12, 4, lamp);
      }
      p.Line(forkTopX - 4, forkTopY + 4, forkTopX - 26, forkTopY + 12, 4, black);  // wide bars
      break;
    }
    case Kind::kCruiser: {
      const bool bagger = m.cc >= 2000;
      p.Line(forkTopX, forkTopY - 4, 104, wy + 2, 7, frameDark);
      const Pt gather = Engine(p, ex, ey, size, m.cylinders, true, chrome, chrome);
      // Two long pipes, one above the other, out past the rear wheel.
      Silencer(p, {gather.x, gather.y + 4}, {rearX - 36, wy - 2}, 6, chrome);
      Silencer(p, {gather.x + 8, gather.y + 10}, {rearX - 30, wy + 8}, 6, chrome);
      const float tankTop = wy + 60 + 6 * size;
      poly({{100, wy + 40},
            {134, wy + 38},
            {forkTopX - 6, wy + 52},
            {150, tankTop},
            {114, tankTop - 2}},
           paint);  // the teardrop tank
      p.Line(112, wy + 50, 146, wy + 52, 3, accent);
      poly({{46, wy + 32},
            {76, wy + 26},
            {100, wy + 34},
            {104, wy + 46},
            {72, wy + 44},
            {50, wy + 44}},
           seat);
      poly({{rearX - 40, wy + 18},
            {rearX + 2, wy + r + 8},
            {rearX + 26, wy + 30},
            {rearX - 30, wy + 12}},
           paint);  // the wide rear mudguard
      if (bagger) {
        p.RoundRect(rearX - 34, wy + 4, rearX + 22, wy + 34, 10, paint);
        p.Line(rearX - 30, wy + 20, rearX + 18, wy + 20, 2, accent);
        poly({{forkTopX - 10, forkTopY - 4},
              {forkTopX + 16, forkTopY - 10},
              {forkTopX + 4, forkTopY + 30},
              {forkTopX - 14, forkTopY + 26}},
             glass);  // the screen
      }
      p.Line(forkTopX, forkTopY, forkTopX - 12, forkTopY + 22, 4, chrome);  // high bars
      p.Circle(forkTopX + 10, forkTopY - 8, 9, chrome);
      p.Circle(forkTopX + 10, forkTopY - 8, 7, lamp);
      break;
    }
    case Kind::kSport:
    case Kind::kSupersport: {
      const bool super = m.kind == Kind::kSupersport;
      // The biggest sport bikes are built to travel: a tall screen, higher bars, hard cases.
      const bool tourer = !super && m.cc >= 1100;
      p.Line(forkTopX, forkTopY - 6, 106, wy + 14, 8, steel);  // the beam frame
      const Pt gather = Engine(p, ex, ey, size, m.cylinders, false, engine, chrome);
      // Big sport bikes carry the silencer short and high, the smaller ones long and low.
      if (m.cc >= 1000)
        Silencer(p, gather, {rearX + 8, wy + 36}, 10, chrome);
      else
        Silencer(p, gather, {rearX - 6, wy + 16}, 9, Shade(chrome, 0.85f));
      // The fairing wraps the engine; the supersport's goes lower and further forward.
      poly({{104, super ? wy - 10 : wy - 2},
            {150, wy - 12},
            {176, wy + 22},
            {190, wy + 60},
            {168, wy + 70},
            {150, wy + 62},
            {106, wy + 30}},
           paint);
      poly({{120, super ? wy - 6 : wy + 2}, {150, wy - 8}, {170, wy + 20}, {138, wy + 24}}, accent);
      // A vent per cylinder pair in the side of the fairing.
      for (int i = 0; i < (m.cylinders + 1) / 2; ++i)
        p.Line(150 + 6 * static_cast<float>(i), wy + 30, 160 + 6 * static_cast<float>(i), wy + 46,
               2.5f, Shade(paint, 0.45f));
      poly({{100, wy + 44}, {150, wy + 44}, {164, wy + 64}, {112, wy + 68}}, paint);  // tank
      poly({{54, wy + 58}, {108, wy + 50}, {110, wy + 60}, {62, wy + 68}}, seat);
      poly({{26, wy + (super ? 80 : 72)}, {64, wy + 56}, {104, wy + 52}, {60, wy + 70}}, paint);
      p.Line(34, wy + (super ? 76 : 68), 80, wy + 58, 2.5f, accent);
      if (tourer) {
        poly({{164, wy + 66}, {190, wy + 62}, {174, wy + 104}, {162, wy + 100}}, glass);
        p.Line(160, wy + 62, 146, wy + 76, 4, black);  // raised bars
        p.RoundRect(rearX - 30, wy + 20, rearX + 24, wy + 58, 8, Shade(paint, 0.7f));
        p.RoundRect(rearX - 26, wy + 24, rearX + 20, wy + 54, 6, paint);
        p.Line(rearX - 26, wy + 40, rearX + 20, wy + 40, 2, Shade(paint, 0.45f));
      } else {
        poly({{166, wy + 66}, {190, wy + 62}, {178, wy + (super ? 90 : 84)}}, glass);
        p.Line(170, wy + 60, 150, wy + 66, 4, black);  // the clip-on bars
      }
      p.Cover(
          [=](float x, float y) { return 5 - std::hypot((x - 182) * 0.7f, y - wy - 50) + 0.5f; },
          lamp, 170, wy + 40, 194, wy + 60);
      if (super) p.Circle(112, wy + 20, 7, accent);  // the number disc on the side
      break;
    }
    case Kind::kNaked:
    case Kind::kStreet:
    case Kind::kRetro: {
      const bool naked = m.kind == Kind::kNaked, retro = m.kind == Kind::kRetro;
      // A trellis for the big nakeds, a plain tube for the rest.
      p.Line(forkTopX, forkTopY - 6, 104, wy + 24, 6, naked && m.cc >= 1000 ? paint : frameDark);
      if (naked && m.cc >= 1000)
        for (float t = 0.15f; t < 0.9f; t += 0.2f) {
          const float x = forkTopX + (104 - forkTopX) * t,
                      y = forkTopY - 6 + (wy + 24 - forkTopY + 6) * t;
          p.Line(x, y, x - 12, y - 20, 3, paint);
        }
      const Pt gather =
          Engine(p, ex, ey, size, m.cylinders, false, retro || naked ? chrome : engine, chrome);
      if (retro) {
        // Three pipes a side, fanned out past the rear wheel.
        for (int i = 0; i < 3; ++i)
          Silencer(p, {gather.x, gather.y + 3 * static_cast<float>(i)},
                   {rearX - 30, wy - 6 + 8 * static_cast<float>(i)}, 5, chrome);
      } else if (naked && m.cc >= 600) {
        Silencer(p, gather, {gather.x - 22, wy - 8}, 12, Shade(engine, 0.8f));  // under the belly
      } else if (m.cc >= 250) {
        Silencer(p, gather, {rearX - 10, wy + 30}, 8, chrome);  // swept up beside the tail
      } else {
        Silencer(p, gather, {rearX - 20, wy - 4}, 5, chrome);  // long and low
      }
      const float tankTop = wy + 62 + 10 * size;
      if (retro) {
        poly({{102, wy + 42}, {124, tankTop}, {156, tankTop - 2}, {166, wy + 46}, {130, wy + 36}},
             paint);
        p.Line(112, wy + 50, 156, wy + 52, 3, accent);
        poly({{44, wy + 44}, {104, wy + 44}, {104, wy + 54}, {46, wy + 54}}, seat);
        p.Line(44, wy + 44, 104, wy + 44, 2, chrome);
        p.Circle(forkTopX + 14, forkTopY - 8, 10, chrome);
        p.Circle(forkTopX + 14, forkTopY - 8, 8, lamp);
        poly({{rearX - 30, wy + 30}, {rearX + 10, wy + r + 6}, {rearX + 20, wy + 34}}, paint);
      } else {
        poly({{100, wy + 42},
              {156, wy + 44},
              {forkTopX - 8, wy + 60},
              {150, tankTop},
              {112, tankTop - 4}},
             paint);
        if (naked)
          poly({{124, wy + 46}, {152, wy + 48}, {156, wy + 56}, {120, wy + 58}}, accent);
        else
          p.Line(112, wy + 54, 150, wy + 56, 3, accent);
        const float seatLen = naked ? 50.0f : 58.0f;
        poly({{106 - seatLen, wy + 50}, {106, wy + 46}, {108, wy + 56}, {112 - seatLen, wy + 60}},
             seat);
        poly({{28 + (naked ? 8.0f : 0.0f), wy + 56}, {62, wy + 50}, {64, wy + 58}, {38, wy + 64}},
             paint);
        if (!naked) p.Line(42, wy + 60, 24, wy + 58, 3, steel);  // a luggage rack
        if (m.variant)
          poly({{forkTopX - 6, forkTopY - 20},
                {forkTopX + 22, forkTopY - 18},
                {forkTopX + 10, forkTopY + 14},
                {forkTopX - 6, forkTopY + 8}},
               paint);  // the small fairing of the "b" trim
        if (naked && !m.variant)
          poly({{forkTopX + 4, forkTopY - 16},
                {forkTopX + 18, forkTopY - 10},
                {forkTopX + 14, forkTopY}},
               lamp);  // a sharp lamp
        else
          p.Circle(forkTopX + 10, forkTopY - 8, naked ? 8 : 6, lamp);
      }
      p.Line(forkTopX - 4, forkTopY + 2, forkTopX - 22, forkTopY + 8, 5, black);  // the bars
      break;
    }
  }
  // The rear light, the last touch on everything but the scooter.
  if (m.kind != Kind::kScooter)
    p.Circle(m.kind == Kind::kCruiser ? rearX - 8 : 30,
             wy + 60 - (m.kind == Kind::kCruiser ? 24 : 0), 3, {0.9f, 0.12f, 0.1f, 1});
  return p.Finish(false);
}

}  // namespace

int PortraitCylinders(std::string_view image) {
  for (const Known& known : kKnown)
    if (image == known.image) return known.cylinders;
  return 0;
}

Picture BikePortrait(std::string_view image) { return Portrait(ModelOf(image)); }

void RegisterBikePortraits() {
  for (const char* image : kBikePortraitNames)
    RegisterPicture(image, [name = std::string(image)] { return BikePortrait(name); });
}

}  // namespace motovia
