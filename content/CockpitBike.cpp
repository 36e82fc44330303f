// The bike under the rider, as seen from the seat: for each class a steering front (bars,
// grips, bar ends, top clamp, fork tops and mirror stems, turned together about the
// steering axis), the fixed dark parts (the instrument housing behind the dials, a screen
// where the class has one) and the painted parts (tank, fairing), which the bike's own
// colour tints. Three meshes a class, so the race frame draws three more objects.
//
// All is in the bike's own units, about the rider's eye at (0, 4.7, 0.05): the dials'
// panel is a picture in the plane through (0, 4.44, 0.45) tipped 33 degrees, and the
// gloves are pictures at (+-0.36, 4.33, 0.36). The steering front is built about its pivot
// so that its object only has to turn: the bike's template places that object at kPivot,
// tipped back by kRake.
#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "content/Content.h"
#include "platform/core/Math.h"
#include "platform/render/MeshLibrary.h"

namespace motovia {

namespace {

constexpr float kDeg = 3.14159265f / 180;

// Where the steering axis meets the top clamp, and how far its top leans back.
const Vector3 kPivot{0, 4.30f, 0.47f};
constexpr float kRake = 25;

// The dials' plane: its centre, its up direction and its normal towards the eye.
const Vector3 kPanelCentre{0, 4.44f, 0.45f};
const Vector3 kPanelUp{0, 0.8387f, 0.5446f};
const Vector3 kPanelFacing{0, 0.5446f, -0.8387f};

Color Shade(float r, float g, float b) { return Color{r, g, b, 1}; }
const Color kBlack = Shade(0.07f, 0.07f, 0.08f);
const Color kDark = Shade(0.16f, 0.16f, 0.18f);
const Color kRubber = Shade(0.05f, 0.05f, 0.05f);
const Color kAlloy = Shade(0.55f, 0.56f, 0.6f);
const Color kChrome = Shade(0.8f, 0.82f, 0.86f);
const Color kSmoke = Shade(0.2f, 0.23f, 0.28f);

// Appends a part made by `make` in its own builder, moved by `placement`, in the colour
// the target builder has now.
template <class Make>
void Add(MeshBuilder& into, const glm::mat4& placement, Make make) {
  MeshBuilder part;
  part.color = into.color;
  make(part);
  const MeshData moved = MergeCopies(part.Finish(), {placement});
  const auto base = static_cast<uint32_t>(into.mesh.vertices.size());
  into.mesh.vertices.insert(into.mesh.vertices.end(), moved.vertices.begin(), moved.vertices.end());
  for (uint32_t i : moved.indices) into.mesh.indices.push_back(base + i);
}

// A round tube from a to b.
void Tube(MeshBuilder& b, Vector3 from, Vector3 to, float radius, int sides = 6) {
  const Vector3 d = to - from;
  const float length = glm::length(d);
  if (length < 1e-5f) return;
  const Vector3 dir = d / length;
  const Vector3 axis = glm::cross(Vector3(0, 1, 0), dir);
  const float angle = std::acos(std::clamp(dir.y, -1.0f, 1.0f));
  glm::mat4 m = glm::translate(glm::mat4(1), from);
  if (glm::length(axis) > 1e-6f)
    m = glm::rotate(m, angle, glm::normalize(axis));
  else if (dir.y < 0)
    m = glm::rotate(m, angle, Vector3(1, 0, 0));
  Add(b, m, [&](MeshBuilder& p) { p.Cylinder({0, 0, 0}, length, radius, radius, sides); });
}

// A box of half size `half` about `centre`, tipped `pitch` degrees about x.
void TippedBox(MeshBuilder& b, Vector3 centre, Vector3 half, float pitch) {
  const glm::mat4 m =
      glm::rotate(glm::translate(glm::mat4(1), centre), pitch * kDeg, Vector3(1, 0, 0));
  Add(b, m, [&](MeshBuilder& p) { p.Box(-half, half); });
}

// A point in the dials' plane: across, up it, and out of it towards the eye.
Vector3 OnPanel(float across, float up, float out) {
  return kPanelCentre + Vector3(across, 0, 0) + kPanelUp * up + kPanelFacing * out;
}

struct Style {
  float gripY = 4.32f;   // height of the grips under the gloves
  float barEnd = 0.45f;  // how far out the bar ends reach
  float riseY = 4.40f;   // height the bar reaches beside the clamp
  float barRadius = 0.014f;
  bool clipOns = false;  // short bars on the fork tubes, below the clamp
  bool brace = false;    // the cross brace of off-road bars
  bool guards = false;   // hand guards in front of the gloves
  bool fairing = false;  // a fairing round the housing, mirrors on it
  float screenTop = 0;   // how far the screen reaches up the dials' plane (0: none)
  float tankHalfWidth = 0.17f;
  Color barColour = kBlack;
  Color housingColour = kBlack;
  bool scooterShield = false;  // the handlebar cover and leg shield of a scooter
};

Style StyleOf(const std::string& kind) {
  Style s;
  if (kind == "naked") {
    s.riseY = 4.37f, s.barEnd = 0.46f, s.barRadius = 0.016f, s.barColour = kAlloy;
    s.screenTop = 0.15f;  // a fly screen over the dials
  } else if (kind == "trail") {
    s.gripY = 4.33f, s.riseY = 4.4f, s.barEnd = 0.5f, s.brace = true, s.guards = true;
    s.screenTop = 0.16f, s.tankHalfWidth = 0.15f, s.barColour = kAlloy;
  } else if (kind == "sport" || kind == "supersport") {
    s.gripY = 4.30f, s.clipOns = true, s.barEnd = 0.42f, s.fairing = true;
    s.screenTop = kind == "sport" ? 0.17f : 0.185f;
  } else if (kind == "cruiser") {
    s.riseY = 4.4f, s.barEnd = 0.48f, s.barRadius = 0.017f, s.barColour = kChrome;
    s.housingColour = kChrome, s.tankHalfWidth = 0.22f;
  } else if (kind == "retro") {
    s.riseY = 4.38f, s.barColour = kChrome, s.housingColour = kChrome;
  } else if (kind == "scooter") {
    s.riseY = 4.36f, s.barEnd = 0.42f, s.scooterShield = true;
  }
  return s;
}

// The steering front, built about the pivot with the steering axis as its y.
MeshData Front(const Style& s) {
  MeshBuilder b;
  const glm::mat4 fromBike = glm::rotate(glm::mat4(1), kRake * kDeg, Vector3(1, 0, 0)) *
                             glm::translate(glm::mat4(1), -kPivot);
  Add(b, fromBike, [&](MeshBuilder& f) {
    const float forkX = 0.2f;
    // Fork tops, standing up along the steering axis a little above the clamp.
    f.color = kAlloy;
    const Vector3 down{0, -std::cos(kRake * kDeg), std::sin(kRake * kDeg)};
    for (float x : {-forkX, forkX}) {
      const Vector3 top{x, kPivot.y + 0.07f, kPivot.z - 0.033f};
      Tube(f, top + down * 0.35f, top, 0.032f);
    }
    // The top clamp across them.
    f.color = kDark;
    TippedBox(f, kPivot, {forkX + 0.03f, 0.012f, 0.035f}, -kRake);
    // Bars: from beside the clamp out to the grips, then the grips and bar ends.
    f.color = s.barColour;
    for (float side : {-1.0f, 1.0f}) {
      const float innerGrip = 0.27f;
      const Vector3 grip{side * innerGrip, s.gripY, 0.39f};
      // Nearer the middle the bars run behind the housing, where nothing of them is seen.
      const Vector3 hidden = s.clipOns ? Vector3{side * forkX, kPivot.y - 0.02f, kPivot.z + 0.01f}
                                       : Vector3{side * 0.12f, s.riseY, kPivot.z + 0.02f};
      const Vector3 bend{side * 0.19f, s.riseY - 0.015f, 0.46f};
      if (!s.clipOns) Tube(f, hidden, bend, s.barRadius);
      Tube(f, s.clipOns ? hidden : bend, grip, s.barRadius);
      const Vector3 end{side * s.barEnd, s.gripY, 0.39f};
      f.color = kRubber;
      Tube(f, grip, end - Vector3(side * 0.015f, 0, 0), 0.021f);
      f.color = kAlloy;
      Tube(f, end - Vector3(side * 0.015f, 0, 0), end, 0.024f);
      if (s.guards) {
        f.color = Shade(0.9f, 0.9f, 0.88f);
        TippedBox(f, {side * 0.37f, s.gripY + 0.03f, 0.45f}, {0.085f, 0.05f, 0.008f}, -20);
      }
      if (s.scooterShield) {
        f.color = Shade(0.85f, 0.85f, 0.85f);
        TippedBox(f, {side * 0.16f, kPivot.y + 0.02f, 0.46f}, {0.11f, 0.05f, 0.05f}, 20);
      }
      // The mirror stems reach from the bars up behind the mirrors' glass.
      if (!s.fairing) {
        f.color = kBlack;
        Tube(f, {side * 0.25f, s.gripY + 0.005f, 0.41f}, {side * 0.4f, 4.53f, 0.565f}, 0.008f, 4);
      }
      f.color = s.barColour;
    }
    // Behind the housing, where it hides nothing of the dials.
    if (s.brace)
      Tube(f, {-0.17f, s.riseY + 0.01f, 0.5f}, {0.17f, s.riseY + 0.01f, 0.5f}, 0.011f, 4);
  });
  return b.Finish();
}

// The fixed dark parts: the housing behind the dials and the screen above them.
MeshData Frame(const Style& s) {
  MeshBuilder b;
  b.color = s.housingColour;
  // The housing's face lies a hair behind the dials' picture, its rim round it.
  const Vector3 housing = OnPanel(0, 0.005f, -0.035f);
  TippedBox(b, housing, {0.2f, 0.11f, 0.03f}, 33);
  if (s.screenTop > 0) {
    b.color = kSmoke;
    const float from = 0.1f;  // from behind the housing's top edge
    const Vector3 screen = OnPanel(0, (from + s.screenTop) / 2, -0.045f);
    TippedBox(b, screen, {s.fairing ? 0.2f : 0.15f, (s.screenTop - from) / 2, 0.004f}, 38);
  }
  if (s.fairing) {
    // The stems of mirrors that stand on the fairing.
    b.color = kBlack;
    for (float side : {-1.0f, 1.0f})
      Tube(b, {side * 0.31f, 4.43f, 0.6f}, {side * 0.39f, 4.53f, 0.57f}, 0.01f, 4);
  }
  return b.Finish();
}

// The painted parts: the tank below the bars and, for a faired bike, its fairing.
MeshData Paint(const Style& s) {
  MeshBuilder b;
  const float w = s.tankHalfWidth;
  if (s.scooterShield) {
    // A scooter has a leg shield before the rider instead of a tank.
    TippedBox(b, {0, 4.05f, 0.5f}, {0.26f, 0.22f, 0.03f}, -15);
  } else {
    b.Box({-w, 3.98f, 0.02f}, {w, 4.16f, 0.42f});
    b.Box({-w * 0.75f, 4.16f, 0.08f}, {w * 0.75f, 4.2f, 0.38f});
  }
  if (s.fairing) {
    // Its sides from the housing out below the mirrors, and its nose under the dials.
    for (float side : {-1.0f, 1.0f})
      TippedBox(b, OnPanel(side * 0.27f, -0.01f, -0.07f), {0.075f, 0.1f, 0.015f}, 33);
    TippedBox(b, OnPanel(0, -0.115f, -0.06f), {0.34f, 0.03f, 0.03f}, 33);
  }
  return b.Finish();
}

}  // namespace

void RegisterCockpitMeshes() {
  for (const char* kind :
       {"street", "naked", "trail", "sport", "supersport", "cruiser", "retro", "scooter"}) {
    const std::string k = kind;
    RegisterMesh("cockpit_" + k + "_front", [k] { return Front(StyleOf(k)); });
    RegisterMesh("cockpit_" + k + "_frame", [k] { return Frame(StyleOf(k)); });
    RegisterMesh("cockpit_" + k + "_paint", [k] { return Paint(StyleOf(k)); });
  }
}

}  // namespace motovia
