// The rider's-eye camera against a bike whose values the tests set by hand (the bike's own
// behaviour is switched off so only the camera moves).
#include <gtest/gtest.h>

#include <cmath>

#include "Scripts/Bike.h"
#include "Scripts/CameraController.h"
#include "Scripts/Game.h"
#include "platform/core/Random.h"
#include "tests/EngineFixture.h"

namespace motovia {
namespace {

class CameraTest : public EngineTest {
 protected:
  CameraTest() {
    GameObject& bikeObject = engine->CreateObject("bike");
    bike = bikeObject.AddComponent<Bike>();
    bike->SetEnabled(false);
    GameObject& camObject = engine->CreateObject("camera", &bikeObject.transform());
    camObject.transform().SetLocalPosition({0, 1.2f, 0.3f});
    camObject.transform().SetLocalEulerAngles({16.2f, 0, 0});
    cam = camObject.AddComponent<CameraController>();
    Frames(1);  // starts the camera at rest
  }
  Transform& placement() { return cam->transform(); }
  float Pitch() { return placement().localEulerAngles().x; }

  Bike* bike = nullptr;
  CameraController* cam = nullptr;
};

TEST_F(CameraTest, RestsWhereItWasPutAndFollowsTheLean) {
  EXPECT_FLOAT_EQ(cam->yPosStart, 1.2f);
  EXPECT_FLOAT_EQ(cam->zPosStart, 0.3f);
  bike->turning = 30;
  Frames(1);
  const Vector3 angles = placement().localEulerAngles();
  EXPECT_FLOAT_EQ(angles.x, 16.2f);
  EXPECT_FLOAT_EQ(angles.y, 358);  // a fifteenth of the lean, against it
  EXPECT_FLOAT_EQ(angles.z, 15);   // rolls with half of it
  EXPECT_NEAR(placement().localPosition().x, 30.0f / 90, 1e-6);
  EXPECT_FLOAT_EQ(placement().localPosition().y, 1.2f);
}

TEST_F(CameraTest, WheelieTiltsTheViewDownWithinItsLimits) {
  bike->wheelie = true;
  bike->wheelieRate = 60;
  Frames(10);  // 60 * 0.8 per second for 1/6 s: 8 degrees
  EXPECT_NEAR(Pitch(), 24, 1e-4);
  Frames(60);
  EXPECT_NEAR(Pitch(), 24, 1e-4);
  // Braking in a wheelie, or letting go, brings it back up to 16.2 and no further.
  bike->braking = true;
  Frames(3);
  EXPECT_NEAR(Pitch(), 24 - 3 * 60 * 0.8f / 60, 1e-3);
  bike->braking = false;
  bike->wheelie = false;
  Frames(60);
  EXPECT_NEAR(Pitch(), 16.2f, 1e-4);
}

TEST_F(CameraTest, SlidesBackUnderThrottleForwardUnderBrakesAndDriftsHome) {
  bike->torque = 40;    // one unit a second
  bike->speed = 0.01f;  // moving, with next to no shake
  bike->accelerating = true;
  Frames(3);
  EXPECT_NEAR(placement().localPosition().z, 0.3f - 0.05f, 1e-4);
  Frames(60);
  EXPECT_NEAR(placement().localPosition().z, 0.2f, 1e-5);  // never more than 0.1 from rest
  bike->accelerating = false;
  Frames(6);  // half the rate back towards rest
  EXPECT_NEAR(placement().localPosition().z, 0.2f + 0.05f, 1e-4);
  bike->braking = true;
  Frames(60);
  EXPECT_NEAR(placement().localPosition().z, 0.4f, 1e-5);
  // Changing gear counts as not accelerating.
  bike->braking = false;
  bike->accelerating = true;
  bike->changingGear = true;
  Frames(6);
  EXPECT_NEAR(placement().localPosition().z, 0.4f - 0.05f, 1e-4);
}

TEST_F(CameraTest, ShakesWithSpeedMoreBesideTheRoad) {
  struct Case {
    bool overBound;
    float radius;
  };
  for (const Case c : {Case{false, 0.01f}, Case{true, 0.06f}}) {
    bike->speed = 200;
    bike->overBound = c.overBound;
    float furthest = 0;
    for (int i = 0; i < 200; ++i) {
      Frames(1);
      const Vector3 p = placement().localPosition();
      const float dx = p.x, dy = p.y - 1.2f;
      furthest = std::max(furthest, std::sqrt(dx * dx + dy * dy));
    }
    EXPECT_LE(furthest, c.radius * 1.0001f) << c.overBound;
    EXPECT_GT(furthest, c.radius * 0.5f) << c.overBound;
  }
}

TEST_F(CameraTest, PauseFreezesTheCamera) {
  bike->turning = 30;
  Game::pause = true;
  Frames(5);
  EXPECT_FLOAT_EQ(placement().localEulerAngles().z, 0);
  EXPECT_FLOAT_EQ(placement().localPosition().x, 0);
}

TEST(CameraTopView, LooksDownFromHighAboveAndStaysThere) {
  ResetProgramState();
  Engine engine(EngineOptions{MOTOVIA_TEST_DATA_DIR "/core"});
  GameObject& bikeObject = engine.CreateObject("bike");
  bikeObject.AddComponent<Bike>()->SetEnabled(false);
  GameObject& camObject = engine.CreateObject("camera");
  auto* cam = camObject.AddComponent<CameraController>();
  cam->topView = true;
  cam->Awake();  // the flag is set from data before the object wakes; here by hand
  for (int i = 0; i < 10; ++i) engine.Step(1.0f / 60);
  EXPECT_EQ(camObject.transform().position(), Vector3(0, 220, 30));
  EXPECT_NEAR(camObject.transform().eulerAngles().x, 55, 1e-4);
}

}  // namespace
}  // namespace motovia
