// The bike under the rider's gloves on the real race scene: each class's own front, frame
// and paint under the bike, each bike's own colour, the bars and gloves turning with the
// steering, and the gear indicator following the drive train in both gearboxes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "Scripts/Bike.h"
#include "Scripts/BikesManager.h"
#include "Scripts/Cockpit.h"
#include "Scripts/Settings.h"
#include "platform/input/Input.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/Label.h"
#include "tests/SceneFixture.h"

namespace motovia {
namespace {

class CockpitTest : public SceneTest {
 protected:
  CockpitTest() { plainRoad = true; }

  void Ride(int number) {
    BikesManager::curBike = number;
    StartRace(1, 1);
  }
  Bike& bike() { return *engine->FindObject("bike")->GetComponent<Bike>(); }
  Transform& Part(const char* name) {
    Transform* found = bike().transform().Find(name);
    if (!found) ADD_FAILURE() << "no bike/" << name;
    return found ? *found : engine->CreateObject(std::string("missing ") + name).transform();
  }
  std::string GearShown() {
    const Label* label = Part("txtGear").gameObject().GetComponent<Label>();
    return label ? label->text : "(no label)";
  }
  void Hold(Key key, double seconds) {
    engine->service<InputState>().SetKey(key, true);
    Seconds(seconds);
    engine->service<InputState>().SetKey(key, false);
  }
};

std::string MeshOf(const Transform& t) {
  const MeshRenderer* r = t.gameObject().GetComponent<MeshRenderer>();
  return r ? r->mesh : "";
}

TEST_F(CockpitTest, EveryBikeHasItsClassesFrontFrameAndPaintInItsOwnColour) {
  std::set<std::tuple<float, float, float>> colours;
  for (int n = 1; n <= 26; ++n) {
    SCOPED_TRACE("bike" + std::to_string(n));
    GameObject* copy = engine->Instantiate("bike" + std::to_string(n));
    ASSERT_TRUE(copy);
    const Transform* moto = copy->transform().Find("moto");
    ASSERT_TRUE(moto);
    // The debug model's mesh names the class: "bike_sport" rides on "cockpit_sport_*".
    const std::string kind = MeshOf(*moto).substr(5);
    for (const char* part : {"front", "frame", "paint"}) {
      const Transform* t = copy->transform().Find(
          std::string("cockpit") + static_cast<char>(part[0] - 'a' + 'A') + (part + 1));
      ASSERT_TRUE(t) << part;
      EXPECT_EQ(MeshOf(*t), "cockpit_" + kind + "_" + part);
      EXPECT_TRUE(IsBuiltInMeshName(MeshOf(*t)));
      EXPECT_FALSE(BuiltInMesh(MeshOf(*t)).indices.empty());
    }
    ASSERT_TRUE(copy->transform().Find("txtGear"));
    const Color c =
        copy->transform().Find("cockpitPaint")->gameObject().GetComponent<MeshRenderer>()->color;
    colours.insert({c.r, c.g, c.b});
    engine->Destroy(*copy);
  }
  EXPECT_EQ(colours.size(), 26u) << "two bikes share a paint";

  // The classes differ in shape: a sport bike's fairing, an off-road bike's wide bars.
  auto width = [](const std::string& mesh) {
    const MeshData& m = BuiltInMesh(mesh);
    return m.boundsMax.x - m.boundsMin.x;
  };
  // Few triangles, all in closed solids whose back faces need no drawing: the race frame
  // keeps its cost.
  for (const char* kind :
       {"street", "naked", "trail", "sport", "supersport", "cruiser", "retro", "scooter"}) {
    size_t triangles = 0;
    for (const char* part : {"front", "frame", "paint"}) {
      const MeshData& m = BuiltInMesh(std::string("cockpit_") + kind + "_" + part);
      EXPECT_NE(SolidWinding(m), 0) << kind << " " << part;
      triangles += m.indices.size() / 3;
    }
    EXPECT_LE(triangles, 400u) << kind;
  }
  EXPECT_GT(BuiltInMesh("cockpit_sport_paint").indices.size(),
            BuiltInMesh("cockpit_street_paint").indices.size());
  EXPECT_GT(width("cockpit_trail_front"), width("cockpit_street_front"));
  EXPECT_GT(width("cockpit_street_front"), width("cockpit_sport_front"));
}

TEST_F(CockpitTest, BarsAndGlovesTurnWithTheSteeringBothWays) {
  for (const int number : {4, 12, 3}) {  // street, sport, off-road
    SCOPED_TRACE("bike " + std::to_string(number));
    engine.reset();
    ResetProgramState();
    engine = std::make_unique<Engine>(EngineOptions{MOTOVIA_SCENES_DIR});
    Ride(number);
    const Quaternion rest = Part("cockpitFront").localRotation();
    const Vector3 rightHand = Part("rightHand").localPosition();
    const Vector3 leftHand = Part("leftHand").localPosition();
    // The turn about the front's own y, its steering axis, in degrees.
    auto turned = [&] {
      Quaternion q = glm::inverse(rest) * Part("cockpitFront").localRotation();
      if (q.w < 0) q = -q;  // the same turn either way round
      return glm::degrees(2 * std::atan2(q.y, q.w));
    };
    EXPECT_NEAR(turned(), 0, 0.01f);

    for (const auto& [key, sign] : {std::pair{Key::Right, 1.0f}, std::pair{Key::Left, -1.0f}}) {
      Hold(key, 0.6);
      Frames(1);
      ASSERT_GT(bike().turning * sign, 3) << "the bike steers";
      const float a = turned();
      EXPECT_GT(a * sign, 1) << "the bars turn the way the bike steers";
      EXPECT_LE(a * sign, 6.01f) << "by a few degrees only";
      const Cockpit* cockpit = bike().gameObject().GetComponent<Cockpit>();
      ASSERT_TRUE(cockpit);
      EXPECT_NEAR(cockpit->steer(), a, 0.01f);
      // Steering right brings the right grip back towards the rider, the left one forward.
      EXPECT_LT((Part("rightHand").localPosition().z - rightHand.z) * sign, -0.005f);
      EXPECT_GT((Part("leftHand").localPosition().z - leftHand.z) * sign, 0.005f);
      // The accelerating glove stays on the same grip as the resting one.
      EXPECT_EQ(Part("rightHandAccel").localPosition(), Part("rightHand").localPosition());
      Seconds(1.5);  // back to straight
    }
  }
}

TEST_F(CockpitTest, TheGearIndicatorShowsNeutralAtRestAndTheGearRiddenInBothGearboxes) {
  for (const bool manual : {false, true}) {
    SCOPED_TRACE(manual ? "manual" : "automatic");
    engine.reset();
    ResetProgramState();
    engine = std::make_unique<Engine>(EngineOptions{MOTOVIA_SCENES_DIR});
    Ride(4);
    settings->manualTransmission = manual;
    Frames(1);
    EXPECT_EQ(bike().gear, 0);
    EXPECT_EQ(GearShown(), "N");

    engine->service<InputState>().SetKey(Key::Up, true);
    Seconds(manual ? 1.0 : 4.0);
    if (manual) {
      EXPECT_EQ(GearShown(), "1");
      bike().GearUp();
      Frames(1);
    }
    ASSERT_GE(bike().gear, 2);
    EXPECT_EQ(GearShown(), std::to_string(bike().gear));
    engine->service<InputState>().SetKey(Key::Up, false);
  }
}

TEST_F(CockpitTest, TheBikeUnderTheGlovesBlinksWithTheGaugesWhileTheBikeFlashes) {
  Ride(12);
  const char* parts[] = {"cockpitFront", "cockpitFrame", "cockpitPaint", "txtGear"};
  bike().HideBike();
  Frames(1);
  for (const char* part : parts) EXPECT_FALSE(Part(part).gameObject().activeSelf()) << part;
  bike().ShowBike();
  Frames(1);
  for (const char* part : parts) EXPECT_TRUE(Part(part).gameObject().activeSelf()) << part;
}

}  // namespace
}  // namespace motovia
