// The race's bike set-up on the real race scene: the chosen bike from the catalogue's
// templates with its bought upgrades, the rider's-eye camera and the hit marker; and the
// 26 bike templates themselves.
#include <gtest/gtest.h>

#include <string>

#include "Scripts/Bike.h"
#include "Scripts/BikeManager.h"
#include "Scripts/BikeSound.h"
#include "Scripts/BikesManager.h"
#include "Scripts/CameraController.h"
#include "Scripts/DataManager.h"
#include "Scripts/Game.h"
#include "Scripts/LevelManager.h"
#include "Scripts/Settings.h"
#include "platform/audio/AudioDevice.h"
#include "platform/render/RenderTypes.h"
#include "tests/EngineFixture.h"

namespace motovia {
namespace {

// Tests in this fixture load the real race scene with RideBike, which puts the chosen bike, level,
// mode and settings in place first, and then compare the bike the race made with what Template
// reads from a fresh copy of the same template. The choices and the bought upgrades are
// class-wide, so they outlive an engine; a test that loops over cases therefore resets the program
// state and builds a new engine before each case.
class BikeSetupTest : public EngineTest {
 protected:
  BikeSetupTest() : EngineTest(MOTOVIA_SCENES_DIR) {}

  // Sets the class-wide choices and the settings record before loading, because the race takes
  // them as it starts; the holder has to be kept across scenes or it would go with the old one. If
  // the race made no bike, the failure is recorded and a bare bike is returned, so the caller's
  // reference stays valid.
  Bike& RideBike(int number, bool debug = false) {
    BikesManager::curBike = number;
    LevelManager::level = 1;
    LevelManager::gameMode = 1;
    GameObject& holder = engine->CreateObject("Settings");
    holder.AddComponent<Settings>()->debug = debug;
    engine->KeepAcrossScenes(holder);
    EXPECT_TRUE(engine->LoadSceneNow("race"));
    Frames(2);  // the race makes the bike as it starts; the bike starts a frame later
    GameObject* bike = engine->FindObject("bike");
    if (!bike || !bike->GetComponent<Bike>()) {
      ADD_FAILURE() << "no bike in the race";
      return *engine->CreateObject("stand-in").AddComponent<Bike>();
    }
    return *bike->GetComponent<Bike>();
  }

  struct Values {
    float topSpeed = 0, torque = 0, brakeRate = 0, turnRate = 0, turningMax = 0;
  };
  // The template's own values, from a copy nobody has upgraded.
  Values Template(int number) {
    GameObject* copy = engine->Instantiate("bike" + std::to_string(number));
    // EXPECT does not leave the method, so the check below guards the pointer; without a copy the
    // caller gets zeros along with the failure.
    EXPECT_TRUE(copy);
    Values values;
    if (copy) {
      const Bike& b = *copy->GetComponent<Bike>();
      values.topSpeed = b.topSpeed;
      values.torque = b.torque;
      values.brakeRate = b.brakeRate;
      values.turnRate = b.turnRate;
      values.turningMax = b.turningMax;
      engine->Destroy(*copy);
    }
    return values;
  }
};

TEST_F(BikeSetupTest, TheChosenBikeRidesWithExactlyItsBoughtUpgrades) {
  struct Case {
    std::vector<std::string> bought;
    float speed, torque, brakes, handling;  // factors on the template's values
  };
  const Case cases[] = {
      {{}, 1, 1, 1, 1},
      {{"Handling"}, 1, 1, 1, 1.1f},
      {{"Speed", "Brakes"}, 1.1f, 1, 1.1f, 1},
      {{"Speed", "Acceleration", "Brakes", "Handling"}, 1.1f, 1.1f, 1.1f, 1.1f},
  };
  for (const Case& c : cases) {
    // The old engine goes before the state is reset, so nothing its objects do while being torn
    // down can leak into the next case.
    engine.reset();
    ResetProgramState();
    engine = std::make_unique<Engine>(EngineOptions{MOTOVIA_SCENES_DIR});
    // Read before an upgrade is entered, so these are the plain values the factors multiply.
    const Values base = Template(12);
    // An upgrade is a record under the bike's number and its name, such as "bike12_Speed", with
    // the value "1".
    for (const std::string& u : c.bought) DataManager::dicBikes["bike12_" + u] = "1";
    DataManager::dicBikes["bike11_Speed"] = "1";  // another bike's upgrade changes nothing
    const Bike& bike = RideBike(12);
    EXPECT_FLOAT_EQ(bike.topSpeed, base.topSpeed * c.speed) << c.bought.size();
    EXPECT_FLOAT_EQ(bike.torque, base.torque * c.torque) << c.bought.size();
    EXPECT_FLOAT_EQ(bike.brakeRate, base.brakeRate * c.brakes) << c.bought.size();
    EXPECT_FLOAT_EQ(bike.turnRate, base.turnRate * c.handling) << c.bought.size();
    // One Handling upgrade raises both the turn rate and the largest lean, so both use the same
    // factor.
    EXPECT_FLOAT_EQ(bike.turningMax, base.turningMax * c.handling) << c.bought.size();
    // The gear limits were set from the upgraded values: the top gear ends at top speed.
    EXPECT_FLOAT_EQ(bike.gearSpeed[static_cast<size_t>(bike.gears)], bike.topSpeed);
  }
}

TEST_F(BikeSetupTest, CameraSitsAtTheRidersEyeAndTheHitMarkerTwoUnitsAhead) {
  Bike& bike = RideBike(4);
  GameObject& object = bike.gameObject();
  Transform* cam = object.transform().Find("camera");
  ASSERT_TRUE(cam);
  EXPECT_TRUE(cam->gameObject().GetComponent<Camera>());
  const CameraController* controller = cam->gameObject().GetComponent<CameraController>();
  ASSERT_TRUE(controller);
  EXPECT_EQ(controller->bikeClass.Get(), &bike);
  EXPECT_FLOAT_EQ(controller->yPosStart, 4.7f);
  EXPECT_FLOAT_EQ(controller->zPosStart, 0.05f);
  EXPECT_NEAR(cam->localEulerAngles().x, 16.2f, 1e-4);
  // The road colours the camera it finds by name: the bike's own.
  EXPECT_EQ(engine->FindObject("camera"), &cam->gameObject());

  ASSERT_TRUE(bike.hit);
  EXPECT_EQ(bike.hit->transform().parent(), &object.transform());
  // The marker has the camera's height, 4.7, and lies two units further along z: 0.05 + 2 = 2.05.
  EXPECT_EQ(bike.hit->transform().localPosition(), Vector3(0, 4.7f, 2.05f));
  ASSERT_TRUE(bike.hitRend);
  EXPECT_FALSE(bike.hitRend->enabled);
}

TEST_F(BikeSetupTest, TheDebugModelStaysOnlyInDebugMode) {
  struct Case {
    bool debug;
    bool model;
  };
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    engine.reset();
    ResetProgramState();
    engine = std::make_unique<Engine>(EngineOptions{MOTOVIA_SCENES_DIR});
    Bike& bike = RideBike(4, c.debug);
    Frames(1);
    const Transform* moto = bike.transform().Find("moto");
    // Passes for "no model" whether the child has been removed or is merely inactive.
    EXPECT_EQ(moto != nullptr && moto->gameObject().activeInHierarchy(), c.model) << c.debug;
  }
}

TEST_F(BikeSetupTest, ABikeNumberTheListDoesNotHoldRidesTheFirstBike) {
  // The templates run from 1 to 26, so 40 takes the fallback: a log line and the first bike's
  // values instead of a race without a bike.
  Bike& bike = RideBike(40);
  EXPECT_TRUE(LogHas("no template for bike 40"));
  EXPECT_FLOAT_EQ(bike.topSpeed, Template(1).topSpeed);
}

TEST_F(BikeSetupTest, TheCatalogueIsALadderOnlyTheFastestBikeCanTopWithItsUpgrade) {
  // Remembered so the last check can show that making and destroying all 26 templates logged
  // nothing.
  const size_t problemsBefore = engine->logLines().size();
  float fastest = 0;
  int over400 = 0;
  for (int n = 1; n <= 26; ++n) {
    GameObject* copy = engine->Instantiate("bike" + std::to_string(n));
    ASSERT_TRUE(copy) << n;
    const Bike& b = *copy->GetComponent<Bike>();
    const BikeSound* sound = copy->GetComponent<BikeSound>();
    EXPECT_GE(b.gears, 4) << n;
    EXPECT_LE(b.gears, 6) << n;
    EXPECT_GE(b.topSpeed, 90) << n;
    EXPECT_LE(b.topSpeed, 370) << n;
    ASSERT_TRUE(sound) << n;
    EXPECT_LT(sound->pitchMin, sound->pitchMax) << n;
    for (const char* part : {"panel", "rightHand", "leftHand", "rightHandAccel", "rpmArrow",
                             "rpmStripes", "speedArrow", "txtSpeed", "mirrors", "moto"})
      EXPECT_TRUE(copy->transform().Find(part)) << n << " " << part;
    // The factor is that of the Speed upgrade. A template needs about 363.7 to reach 400 with it,
    // and the ceiling of 370 checked above gives 407.
    if (b.topSpeed * 1.1f >= 400) ++over400;
    fastest = std::max(fastest, b.topSpeed);
    engine->Destroy(*copy);
  }
  EXPECT_EQ(over400, 1);
  // Together with the count of one above, this pins bike 20 as the one that passes 400.
  EXPECT_FLOAT_EQ(Template(20).topSpeed, fastest);  // the supersport
  EXPECT_LT(Template(4).topSpeed, Template(20).topSpeed / 3);
  EXPECT_EQ(engine->logLines().size(), problemsBefore) << engine->logLines().back();
}

// A bare object with a source, a bike and its sound, without a scene. The bike is disabled so its
// own update cannot overwrite the revs and flags a test writes; one frame then lets the sound turn
// them into a pitch. With the range 0.5 to 1.5 the basic pitch is 0.5 + revs / 100, so 80 % gives
// 1.3.
class EnginePitchTest : public EngineTest {
 protected:
  EnginePitchTest() {
    GameObject& object = engine->CreateObject("bike");
    source = object.AddComponent<AudioSource>();
    bike = object.AddComponent<Bike>();
    bike->SetEnabled(false);  // the tests set the bike's values by hand
    sound = object.AddComponent<BikeSound>();
    sound->pitchMin = 0.5f;
    sound->pitchMax = 1.5f;
    Frames(1);  // starts the engine loop
  }
  AudioSource* source = nullptr;
  Bike* bike = nullptr;
  BikeSound* sound = nullptr;
};

TEST_F(EnginePitchTest, PitchFollowsTheRevsWithinItsRange) {
  struct Case {
    const char* what;
    float rpm;
    bool accelerating, wheelie, changingGear, raceStart;
    float pitch;
  };
  // The 0.95 drop is absent when a wheelie, the throttle and no gear change come together; a
  // wheelie adds 1.05. At 100 % that would be 1.5 x 1.05 = 1.575, which the range cuts to 1.5. At
  // 5 % the started race gives the floor of 0.5, the countdown 0.55 x 0.95 = 0.5225.
  const Case cases[] = {
      {"off the throttle at 80 %", 80, false, false, false, true, 1.3f * 0.95f},
      {"throttle alone still drops it", 80, true, false, false, true, 1.3f * 0.95f},
      {"wheelie on the throttle", 80, true, true, false, true, 1.3f * 1.05f},
      {"wheelie while changing gear", 80, true, true, true, true, 1.3f * 0.95f * 1.05f},
      {"wheelie at the limit", 100, true, true, false, true, 1.5f},
      {"at the stop line", 5, false, false, false, true, 0.5f},
      {"idling in the countdown", 5, false, false, false, false, 0.55f * 0.95f},
      {"low revs before the start", 20, false, false, false, false, 0.7f * 0.95f},
  };
  for (const Case& c : cases) {
    bike->rpmPercent = c.rpm;
    bike->accelerating = c.accelerating;
    bike->wheelie = c.wheelie;
    bike->changingGear = c.changingGear;
    Game::raceStart = c.raceStart;
    Frames(1);
    EXPECT_NEAR(source->pitch, c.pitch, 1e-5) << c.what;
    EXPECT_FLOAT_EQ(sound->audioPitch, source->pitch) << c.what;
  }
}

TEST_F(EnginePitchTest, LimiterLoopPlaysAtOneAndAStoppedSourceKeepsItsPitch) {
  // The limiter clip ignores the revs: 97 % would map to 1.47, yet the source must play at exactly
  // 1.
  sound->PlayEngineHigh();
  bike->rpmPercent = 97;
  Frames(1);
  EXPECT_EQ(source->clip, "corte");
  EXPECT_FLOAT_EQ(source->pitch, 1);
  sound->StopEngine();
  // At 30 % a running engine loop without a wheelie would get 0.8 x 0.95 = 0.76, so a source still
  // at 0.8 has been left alone.
  source->pitch = 0.8f;
  bike->rpmPercent = 30;
  Frames(1);
  EXPECT_FLOAT_EQ(source->pitch, 0.8f);
  EXPECT_FLOAT_EQ(sound->audioPitch, 0.8f);  // mapped 0.5 + 0.3, not applied
}

}  // namespace
}  // namespace motovia
