// The rider's bike run headless through the frame loop: the game's bike template on a
// straight test road, with the settings record and a hit marker. The race's start signal
// and finish are the race's class-wide flags, set here as the race would set them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/Bike.h"
#include "Scripts/BikeSound.h"
#include "Scripts/BikesManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/Functions.h"
#include "Scripts/Game.h"
#include "Scripts/LevelManager.h"
#include "Scripts/Settings.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Collider.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiSystem.h"
#include "tests/SceneFixture.h"

namespace motovia {
namespace {

namespace fs = std::filesystem;

// MOTOVIA_TEST_DATA_DIR is a macro that must come from the build, because nothing here defines it.
// The folder has to hold a templates folder and scene.json, the two things PrepareBikeScenes takes
// from it.
const fs::path kBikeData = fs::path(MOTOVIA_TEST_DATA_DIR) / "bike";
constexpr int kFps = 60;
// The float numerator matters, since 1 / kFps in integers would be 0. Expected values are mostly
// written as rate times frames times kDt: 120 degrees a second is 2 degrees in one frame, and a
// 0.1 s tick is 6 frames.
constexpr float kDt = 1.0f / kFps;
// The test bike's gear limits (the base template's own values): 180 km/h over five gears
// with a torque of 20.
constexpr std::array<float, 7> kBike4Gears{0, 56, 87, 118, 149, 180, 0};

// A scenes folder of its own per test: the game's templates, the test road and the scene.
std::string PrepareBikeScenes() {
  // The scene is copied under a new name, and that name without its ending is what Load asks the
  // engine for. copy_file throws if the target exists, so the folder must not already hold a
  // bikeTest.json.
  const std::string dir = PrepareScenes("bike", {kBikeData / "templates"});
  fs::copy_file(kBikeData / "scene.json", fs::path(dir) / "bikeTest.json");
  return dir;
}

// A test calls Load or LoadRacing first, as these fill the three pointers that the other helpers
// use. Tests that loop over cases call FreshRun and load again for each, so no state of the bike
// carries over from one case to the next.
class BikeTest : public EngineTest {
 protected:
  // The folder's name is a temporary handed straight to the base class, so it is read back from
  // the engine's options to have it for the destructor.
  BikeTest() : EngineTest(PrepareBikeScenes()) { dir_ = engine->options().scenesDir; }
  ~BikeTest() override {
    // The engine goes first, so that nothing of it still uses the folder when it is deleted. The
    // error_code form of remove_all reports failure without throwing, and an exception leaving a
    // destructor would end the whole test program.
    engine.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  using SetUp = std::function<void(Settings&, Bike&)>;

  // Tilt steering on a device that has an accelerometer (a phone).
  void TiltOnAPhone(Settings& s) {
    // Tilt steering needs both this setting and an input state that reports an accelerometer. The
    // tests call this from the `before` hook, so both are in place when the bike starts.
    s.controls = 0;
    engine->service<InputState>().SetHasAccelerometer(true);
  }

  // Loads the scene; `before` sees the settings and the bike before anything has started.
  // Then runs the first frame, in which the bike starts, and hands it the hit marker as
  // the bike's set-up does.
  void Load(const SetUp& before = {}) {
    LevelManager::level = 1;
    ASSERT_TRUE(engine->LoadSceneNow("bikeTest"));
    settings = engine->FindObject("Settings")->GetComponent<Settings>();
    bikeObject = engine->FindObject("bike");
    ASSERT_NE(bikeObject, nullptr);
    bike = bikeObject->GetComponent<Bike>();
    // A default-made std::function is empty and tests false, so a plain Load() skips this. It has
    // to come before the first frame because the bike works out its gear limits as it starts; a
    // top speed set later would not be in them.
    if (before) before(*settings, *bike);
    Frames(1);
    GameObject* marker = engine->FindObject("hit");
    bike->hit = marker;
    bike->hitRend = marker->GetComponent<MeshRenderer>();
  }

  // Loads the scene with the start signal already given.
  void LoadRacing(const SetUp& before = {}) {
    // The flag belongs to the class and not to an object of the scene, so it can be set before the
    // scene exists, and the bike's very first frame already sees a started race.
    Game::raceStart = true;
    Load(before);
  }

  // The bike riding at `speed` in `gear`, throttle closed.
  void Ride(float speed, int gear) {
    // Writing the fields directly avoids GearUp, so no gear change starts and the throttle stays
    // usable. The revs are not set here; a test that depends on them in the first frames sets
    // rpmPercent itself.
    bike->speed = speed;
    bike->gear = gear;
  }

  // The type is written motovia::Key because this method's own name hides it inside the class.
  // Callers can still write Key::W, since a name before :: is looked up among types and namespaces
  // only. The frame lets the bike read the change before the test goes on.
  void Key(motovia::Key key, bool down) {
    engine->service<InputState>().SetKey(key, down);
    Frames(1);
  }

  // Something named `name` with a trigger box around the bike, touched in the next frame.
  GameObject& Spawn(const std::string& name) {
    // Every spawned thing gets the same trigger box at the bike's present position, so tests that
    // compare contacts differ in the name alone. The contact itself comes only when a frame runs,
    // which is left to the caller.
    GameObject& thing = engine->CreateObject(name);
    thing.transform().SetPosition(bikeObject->transform().position());
    auto* box = thing.AddComponent<BoxCollider>();
    box->size = {2, 2, 2};
    box->isTrigger = true;
    return thing;
  }
  // The handle goes empty if the bike's touch destroys the thing.
  Ref<GameObject> Touch(const std::string& name) {
    // The handle is taken before the frame runs. A plain reference would dangle if the contact
    // destroys the object, while the Ref can be tested afterwards.
    Ref<GameObject> thing = Spawn(name).ref();
    Frames(1);
    return thing;
  }

  // A wall across the road at z, for the bike to ride through.
  void PlaceMarker(const std::string& name, float z) {
    GameObject& marker = engine->CreateObject(name);
    marker.transform().SetPosition({0, 0, z});
    auto* box = marker.AddComponent<BoxCollider>();
    // Centred at height 6 and 12 high, the box stands on the road from 0 to 12. Its width of 80
    // reaches 40 to either side, past the 35.5 where the bike's sideways motion ends, so the bike
    // cannot ride around it.
    box->center = {0, 6, 0};
    box->size = {80, 12, 2};
    box->isTrigger = true;
  }

  // A missing part is recorded as a failure and the bike's own object is returned, so the test
  // goes on without a null reference. ASSERT_ macros are no choice here, as they return without a
  // value.
  GameObject& Part(const std::string& path) {
    Transform* t = bikeObject->transform().Find(path);
    if (!t) ADD_FAILURE() << "the bike has no " << path;
    return t ? t->gameObject() : *bikeObject;
  }
  SpriteRenderer& Sprite(const std::string& path) {
    return *Part(path).GetComponent<SpriteRenderer>();
  }
  // Angles read from 0 to 360, so a front wheel lifted by 2 degrees gives 358 and a nose dipped by
  // 2 gives 2. SignedPitch turns the first into -2, which makes lifts and dips comparable across
  // level.
  float Pitch() const { return bikeObject->transform().eulerAngles().x; }
  float SignedPitch() const { return Functions::GetNegativeAngle(Pitch()); }
  AudioSource& EngineSound() { return *bikeObject->GetComponent<AudioSource>(); }
  bool HitShown() const { return bike->hitRend->enabled; }

  fs::path dir_;
  // These three point into the loaded scene and are refilled by each Load, so a value kept from
  // before a FreshRun must not be used after it.
  Settings* settings = nullptr;
  GameObject* bikeObject = nullptr;
  Bike* bike = nullptr;
};

// These are the parts that vanish together in a fall and blink together after getting up. Nested
// parts such as mirrors/L are left out, since they hang below a part that is listed.
const char* const kCockpit[] = {"panel",      "rightHand", "rightHandAccel",
                                "leftHand",   "rpmArrow",  "rpmStripes",
                                "speedArrow", "txtSpeed",  "mirrors"};

// ---------------------------------------------------------------------------------------
// The template and the start

TEST_F(BikeTest, TheTemplateCarriesTheCockpitAndATriggerBox) {
  Load();
  for (const char* name : kCockpit) EXPECT_NE(bikeObject->transform().Find(name), nullptr) << name;
  EXPECT_EQ(bike->panel.Get(), &Part("panel"));
  EXPECT_EQ(bike->mirrors.Get(), &Part("mirrors"));
  EXPECT_EQ(bike->txtSpeed.Get(), &Part("txtSpeed"));
  for (const char* path : {"rpmStripes/mask", "mirrors/L", "mirrors/R"})
    EXPECT_NE(bikeObject->transform().Find(path), nullptr) << path;
  const BoxCollider* box = bikeObject->GetComponent<BoxCollider>();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isTrigger);
  EXPECT_NE(Part("txtSpeed").GetComponent<Label>(), nullptr);
  EXPECT_EQ(bike->bikeSoundClass.Get(), bikeObject->GetComponent<BikeSound>());
  EXPECT_EQ(bike->bike.Get(), bikeObject);

  // 180 / 5 + 20 gives 56 for first gear, and the remaining 124 is shared by four gears in steps
  // of 31. The index is the gear, so slot 0 is neutral and slot 6 stays 0 with five gears.
  EXPECT_EQ(bike->gearSpeed, kBike4Gears);
  EXPECT_EQ(bike->gear, 0);
  EXPECT_EQ(bike->wheelieRate, bike->wheelieMaxRate);
  EXPECT_EQ(bike->balance, bike->balanceMax);
  EXPECT_EQ(bike->settingsClass.Get(), settings);
}

TEST_F(BikeTest, GearLimitsSplitTheTopSpeed) {
  struct Case {
    float topSpeed, torque;
    int gears;
    std::array<float, 7> limits;
  };
  // First gear ends at topSpeed / gears + torque and the others follow in equal steps: 200 / 5 +
  // 20 = 60, then (200 - 60) / 4 = 35 each. With a single gear the sum would be 150, but the limit
  // is held to the top speed of 120.
  const Case cases[] = {
      {200, 20, 5, {0, 60, 95, 130, 165, 200, 0}},
      {180, 20, 6, {0, 50, 76, 102, 128, 154, 180}},
      {150, 10, 2, {0, 85, 150, 0, 0, 0, 0}},
      {120, 30, 1, {0, 120, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gears);
    FreshRun();
    Load([&](Settings&, Bike& b) {
      b.topSpeed = c.topSpeed;
      b.torque = c.torque;
      b.gears = c.gears;
    });
    EXPECT_EQ(bike->gearSpeed, c.limits);
  }
}

TEST_F(BikeTest, TheTopGearEndsExactlyAtTheTopSpeed) {
  Load([](Settings&, Bike& b) {
    b.topSpeed = 190;
    b.torque = 17;
    b.gears = 3;
  });
  // First gear ends at about 80.33 and the step is about 54.83. Adding such steps in floats could
  // miss 190 by a rounding error, and the exact comparison of the last gear below does not allow
  // that.
  const float first = 190.0f / 3 + 17;
  EXPECT_EQ(bike->gearSpeed[1], first);
  EXPECT_EQ(bike->gearSpeed[2], first + (190 - first) / 2);
  EXPECT_EQ(bike->gearSpeed[3], 190.0f);
}

TEST_F(BikeTest, AGearCountOutsideOneToSixIsBroughtInsideAndSaidSo) {
  struct Case {
    int gears, used;
  };
  for (const Case c : {Case{9, 6}, Case{0, 1}, Case{-3, 1}}) {
    SCOPED_TRACE(c.gears);
    FreshRun();
    Load([&](Settings&, Bike& b) { b.gears = c.gears; });
    EXPECT_EQ(bike->gears, c.used);
    // The limits have seven slots, so 6 is the highest gear that can index them. Whatever count
    // was asked for, the last gear in use must end at the top speed, also when that is the only
    // gear.
    EXPECT_EQ(bike->gearSpeed[static_cast<size_t>(c.used)], bike->topSpeed);
    EXPECT_TRUE(LogHas("gears is outside 1 to 6"));
  }
}

TEST_F(BikeTest, TheDebugModelStaysOnlyInDebugMode) {
  for (const bool debug : {false, true}) {
    SCOPED_TRACE(debug);
    FreshRun();
    Load([&](Settings& s, Bike&) { s.debug = debug; });
    EXPECT_EQ(bike->debug, debug);
    // Comparing the model's presence with the flag covers both directions: it must be gone in
    // normal play and must still be there in debug mode.
    EXPECT_EQ(bikeObject->transform().Find("moto") != nullptr, debug);
  }
}

// ---------------------------------------------------------------------------------------
// Drive train

TEST_F(BikeTest, TheThrottleRevsTheEngineOnTheSpotDuringTheCountdown) {
  Load();
  Key(Key::W, true);  // the press is read after this frame's engine step
  EXPECT_TRUE(bike->accelerating);
  Frames(15);
  // The torque of 20 times 10 gives 200 % a second, so 15 frames make 50 %. The frame inside Key
  // adds nothing, because the press is read after that frame's engine step.
  EXPECT_NEAR(bike->rpmPercent, 20 * 10 * 15 * kDt, 1e-3);

  // At the limiter the needle bounces just below 100 and the bike stays put in neutral.
  Seconds(1);
  // The limiter knocks the needle back to about 96, and at 3.3 % a frame it is back at the limit
  // within two frames. Sixty frames therefore hold many bounces, and their lowest and highest
  // points bound the movement.
  float low = 100, high = 0;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    low = std::min(low, bike->rpmPercent);
    high = std::max(high, bike->rpmPercent);
  }
  EXPECT_LE(high, 100);
  EXPECT_GT(low, 95);
  EXPECT_LT(low, 97);
  EXPECT_EQ(bike->speed, 0);
  EXPECT_EQ(bike->gear, 0);
  EXPECT_EQ(bikeObject->transform().position().z, 0);

  Key(Key::W, false);
  EXPECT_FALSE(bike->accelerating);
  const float before = bike->rpmPercent;
  Frames(30);
  EXPECT_NEAR(before - bike->rpmPercent, 75 * 30 * kDt, 1e-3);
}

TEST_F(BikeTest, AtTheStartSignalFirstGearEngagesAtTheNextTickAndTheRevsFallToTheRoad) {
  Load();
  Key(Key::W, true);
  Seconds(1);
  Game::raceStart = true;
  int frames = 0;
  // The gearbox acts on a 0.1 s tick and the signal may fall anywhere between two ticks, so the
  // wait is up to 7 frames. The bound of 20 keeps a bike that never shifts from hanging the test.
  while (bike->gear == 0 && frames < 20) {
    Frames(1);
    ++frames;
  }
  EXPECT_LE(frames, 7);
  EXPECT_EQ(bike->gear, 1);
  EXPECT_TRUE(bike->changingGear);
  EXPECT_TRUE(bike->rpmDown);

  // The needle falls at least 75 % a second until it meets the road speed.
  float last = bike->rpmPercent;
  while (bike->rpmDown && frames < 300) {
    Frames(1);
    ++frames;
    // The frame in which the needle meets the road speed may be a shorter step than the others, so
    // it is left out of the check on the rate of fall.
    if (bike->rpmDown) {
      EXPECT_LE(bike->rpmPercent, last - 75 * kDt + 1e-4f);
    }
    last = bike->rpmPercent;
  }
  EXPECT_FALSE(bike->rpmDown);
  // The speed is taken before the frame, because the needle is set from the speed the frame began
  // with. In first gear the revs are that speed as a share of 56.
  const float speed = bike->speed;
  Frames(1);
  EXPECT_NEAR(bike->rpmPercent, speed / 56 * 100, 1e-3);
}

TEST_F(BikeTest, TheAutomaticGearboxShiftsUpAtNinetyPercentOfEachGear) {
  LoadRacing();
  Key(Key::W, true);
  std::vector<int> gears;
  int gear = 0;
  for (int i = 0; i < 60 * kFps && bike->gear < 5; ++i) {
    const float before = bike->speed;
    Frames(1);
    if (bike->gear == gear) continue;
    SCOPED_TRACE(bike->gear);
    gears.push_back(bike->gear);
    if (gear >= 1) {
      // Up-shifts come on the 0.1 s tick once the speed has reached 90 % of the limit.
      EXPECT_GE(bike->speed, 0.9f * kBike4Gears[static_cast<size_t>(gear)]);
      // The speed goes on rising between ticks, so a shift may come a little late. First gear's 90
      // % is 50.4 km/h, and its shift must come before the speed passes 52.9.
      EXPECT_LT(before, 0.9f * kBike4Gears[static_cast<size_t>(gear)] + 2.5f);
    }
    gear = bike->gear;
  }
  EXPECT_EQ(gears, (std::vector<int>{1, 2, 3, 4, 5}));
  Seconds(5);
  EXPECT_EQ(bike->gear, 5);
  EXPECT_LE(bike->speed, 180);
}

TEST_F(BikeTest, WithTheThrottleClosedTheBikeShiftsDownOneGearPerTickNeverToNeutral) {
  LoadRacing();
  Ride(70, 5);
  std::vector<int> gears{5};
  std::vector<int> at{0};
  for (int i = 1; i < 20 * kFps; ++i) {
    Frames(1);
    if (bike->gear != gears.back()) {
      gears.push_back(bike->gear);
      at.push_back(i);
    }
  }
  EXPECT_EQ(gears, (std::vector<int>{5, 4, 3, 2, 1}));
  // 70 km/h is 39 % of fifth and 47 % of fourth, so those two go on consecutive ticks;
  // third holds until the revs have fallen to half, at 59 km/h.
  ASSERT_EQ(at.size(), 5u);
  EXPECT_LE(at[1] - at[0], 7);
  EXPECT_LE(at[2] - at[1], 7);
  // Third gear ends at 118, so it is held down to 59 km/h. Falling from about 70 at 6 km/h per
  // second takes some 1.8 seconds, well over the 60 frames asked for.
  EXPECT_GT(at[3] - at[2], kFps);
  EXPECT_EQ(bike->speed, 0);
  EXPECT_EQ(bike->gear, 1);
}

TEST_F(BikeTest, CoastingSlowsByTheGearTheFallAndTheRoadSide) {
  struct Case {
    const char* what;
    int gear;
    bool fell;
    float x;
    float perSecond;
  };
  const Case cases[] = {
      {"neutral", 0, false, 0, 3},
      {"in gear", 1, false, 0, 6},
      {"fallen", 1, true, 0, 10},
      {"beside the road", 1, false, 30, 6 + 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshRun();
    LoadRacing();
    // No case changes gear on its own at this speed: 40 km/h is under first gear's shift point of
    // 50.4, first does not drop to neutral, and neutral stays neutral while the throttle is
    // closed.
    Ride(40, c.gear);
    // Setting the flag alone, without calling Fall, leaves out the braking and the rest of a fall,
    // so the case measures only how a fallen bike coasts.
    bike->fell = c.fell;
    bikeObject->transform().SetPosition({c.x, 0, 0});
    Frames(7);  // past the next road-edge check
    const float before = bike->speed;
    Frames(kFps);
    EXPECT_NEAR(before - bike->speed, c.perSecond, 2e-3);
    EXPECT_EQ(bike->gear, c.gear);
  }
  // Beside the road at 10 km/h or less only the coasting acts.
  FreshRun();
  LoadRacing();
  // Starting just under 10 km/h keeps the extra 20 km/h per second of the road side out from the
  // first frame. Half a second then costs only the 3 km/h of coasting in gear.
  Ride(9.5f, 1);
  bikeObject->transform().SetPosition({30, 0, 0});
  Frames(7);
  const float before = bike->speed;
  ASSERT_LE(before, 10);
  Frames(kFps / 2);
  EXPECT_NEAR(before - bike->speed, 3, 2e-3);
}

TEST_F(BikeTest, TheRevLimiterKnocksTheNeedleBackLessInTheTopGear) {
  struct Case {
    int gear;
    float speed;
    float rpm;  // a frame later, throttle held
  };
  for (const Case c : {Case{5, 180, 99}, Case{4, 149, 96}, Case{4, 100, 100.0f / 149 * 100}}) {
    SCOPED_TRACE(c.gear);
    FreshRun();
    // In fourth at 149 km/h the automatic gearbox would shift up, since 90 % of that gear is
    // 134.1. The manual gearbox keeps the gear, so the limiter is what the needle shows: back to
    // 96 in fourth, to 99 in the top gear.
    LoadRacing([](Settings& s, Bike&) { s.manualTransmission = true; });
    Ride(c.speed, c.gear);
    bike->accelerating = true;
    Frames(1);
    EXPECT_NEAR(bike->rpmPercent, c.rpm, 1e-3);
  }
}

TEST_F(BikeTest, BrakingActsAboveOneKilometrePerHour) {
  // Traced through: 66 km/h per second for half a second takes 33 from 100. In neutral 0.9 loses 3
  // x 0.2 = 0.6. In first gear 0.9 would lose 3 in half a second, so the speed must stop at 0 and
  // not go negative.
  struct Case {
    float speed;
    int gear;
    float seconds, after;
  };
  // The brake's 60 km/h per second on top of the 6 of a closed throttle; below 1 km/h
  // only the coasting acts, 6 km/h per second in gear and 3 in neutral.
  for (const Case c :
       {Case{100, 4, 0.5f, 100 - 33}, Case{0.9f, 0, 0.2f, 0.9f - 0.6f}, Case{0.9f, 1, 0.5f, 0}}) {
    SCOPED_TRACE(c.speed);
    SCOPED_TRACE(c.gear);
    FreshRun();
    LoadRacing();
    Ride(c.speed, c.gear);
    bike->braking = true;
    Seconds(c.seconds);
    EXPECT_NEAR(bike->speed, c.after, 2e-3);
  }
}

TEST_F(BikeTest, ABrakedStandstillSettlesAtZeroAndTheBikeCountsAsStopped) {
  LoadRacing();
  Ride(20, 1);
  bike->braking = true;
  Seconds(1);
  // At 66 km/h per second the bike stands after about 0.3 seconds. The speed must then be exactly
  // 0 and not hover around it, with the engine still sounding; opening the throttle ends the
  // stopped state.
  EXPECT_EQ(bike->speed, 0);
  EXPECT_TRUE(bike->stopped);
  EXPECT_TRUE(EngineSound().isPlaying());
  Key(Key::W, true);
  EXPECT_FALSE(bike->stopped);
}

TEST_F(BikeTest, ManualGearboxHoldsTheGearAndBrakesOverItsLimit) {
  LoadRacing([](Settings& s, Bike&) { s.manualTransmission = true; });
  Ride(80, 1);
  bike->accelerating = true;
  Frames(12);
  // 50 km/h per second of engine braking over first gear's 56, no coasting on the throttle.
  EXPECT_NEAR(bike->speed, 80 - 50 * 12 * kDt, 1e-3);
  // After the first 12 frames the speed is 70, and the last 14 km/h go in under 0.3 seconds. The
  // rest of the ten seconds shows that the throttle and the engine braking hold the bike near the
  // limit without a shift.
  Seconds(10);
  EXPECT_EQ(bike->gear, 1);
  EXPECT_GT(bike->speed, 55);
  EXPECT_LE(bike->speed, 56.5f);

  bike->GearUp();
  EXPECT_EQ(bike->gear, 2);
  Seconds(10);
  EXPECT_EQ(bike->gear, 2);
  EXPECT_GT(bike->speed, 86);
  EXPECT_LE(bike->speed, 87.5f);

  // The player may go down to neutral; the throttle engages first gear again.
  bike->GearDown();
  bike->GearDown();
  EXPECT_EQ(bike->gear, 0);
  bike->GearDown();
  EXPECT_EQ(bike->gear, 0);
  Frames(7);
  EXPECT_EQ(bike->gear, 1);
}

TEST_F(BikeTest, GearButtonsActOnlyInTheRaceAndUpToTheLastGear) {
  Load();
  Ride(0, 0);
  bike->GearUp();
  EXPECT_EQ(bike->gear, 0);
  Game::raceStart = true;
  // Seven presses are more than the five gears, so the count must stop at the last one. No frame
  // runs between them, which also shows that a change still under way does not block the next
  // press.
  for (int i = 0; i < 7; ++i) bike->GearUp();
  EXPECT_EQ(bike->gear, 5);
  bike->fell = true;
  bike->GearDown();
  EXPECT_EQ(bike->gear, 5);
}

TEST_F(BikeTest, AGearChangeLastsATenthOfASecondAndIgnoresTheThrottle) {
  LoadRacing();
  Ride(70, 1);
  bike->GearUp();
  EXPECT_TRUE(bike->changingGear);
  EXPECT_EQ(bike->gear, 2);
  int frames = 0;
  while (bike->changingGear && frames < 30) {
    bike->AccelerateDown();
    EXPECT_FALSE(bike->accelerating);
    Frames(1);
    ++frames;
  }
  // A tenth of a second is 6 frames. The range up to 8 leaves room for where in a frame the timer
  // starts and for rounding in the added frame times.
  EXPECT_GE(frames, 6);
  EXPECT_LE(frames, 8);
  bike->AccelerateDown();
  EXPECT_TRUE(bike->accelerating);
}

TEST_F(BikeTest, AfterTheFinishTheBikeBrakesToAStandstillAndIgnoresTheThrottle) {
  LoadRacing();
  Ride(100, 4);
  Key(Key::W, true);
  Game::raceFinish = true;
  // The race's flag is picked up on the 0.1 s tick, and 7 frames are sure to hold one. W is still
  // held down in the input state all the while, so the closed throttle below is the bike's own
  // doing.
  Frames(7);
  EXPECT_TRUE(bike->raceFinish);
  EXPECT_TRUE(bike->braking);
  EXPECT_FALSE(bike->accelerating);
  EXPECT_FALSE(EngineSound().isPlaying());
  bike->AccelerateDown();
  EXPECT_FALSE(bike->accelerating);
  Seconds(3);
  EXPECT_EQ(bike->speed, 0);
}

// ---------------------------------------------------------------------------------------
// Cockpit

TEST_F(BikeTest, TheGaugesShowTheRevsAndTheSpeed) {
  struct Case {
    float rpm;
    int stripes;
    float speed;
    const char* text;
  };
  // Halves go to the even neighbour, both for the lit stripes and the speed.
  const Case cases[] = {
      {50, 8, 88.5f, "88"}, {30, 4, 89.5f, "90"}, {10, 2, 0.4f, "0"}, {100, 15, 180, "180"}};
  LoadRacing();
  // The stripes are the revs as a share of 15: 50 % is 7.5 and lights 8, 30 % is 4.5 and lights 4,
  // 10 % is 1.5 and lights 2.
  Time::timeScale = 0;  // nothing moves: the gauges show exactly what is set
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rpm);
    bike->rpmPercent = c.rpm;
    bike->speed = c.speed;
    // In neutral the revs do not follow the road speed, so each case can pair any revs with any
    // speed.
    bike->gear = 0;
    Frames(2);  // the speed needle shows the previous frame's speed share
    // Full revs turn the needle by -240 degrees and angles read from 0 to 360, hence the added
    // turn: 50 % is -120 and reads as 240.
    EXPECT_NEAR(Part("rpmArrow").transform().localEulerAngles().z, -240 * c.rpm / 100 + 360, 1e-3);
    EXPECT_FLOAT_EQ(Part("rpmStripes/mask").transform().localScale().x, c.stripes / 15.0f);
    EXPECT_EQ(Part("txtSpeed").GetComponent<Label>()->text, c.text);
  }
}

TEST_F(BikeTest, TheSpeedNeedleRunsToATenthPastItsEndWithTheSpeedUpgrade) {
  for (const bool upgraded : {false, true}) {
    SCOPED_TRACE(upgraded);
    FreshRun();
    // The upgrade is looked up under the current bike's number in a record shared by the class. It
    // is entered after FreshRun and before the load, so the bike finds it when it starts.
    if (upgraded) DataManager::dicBikes["bike" + std::to_string(BikesManager::curBike) + "_Speed"] = "1";
    LoadRacing();
    Time::timeScale = 0;
    bike->speed = 90;
    const float tilt = Part("speedArrow").transform().localEulerAngles().x;
    Frames(2);
    // 90 of 180 km/h is half the scale, -120 degrees, which reads as 240. With the upgrade it is a
    // tenth more, -132, which reads as 228. The needle's x tilt comes from the template and must
    // survive the turning.
    const float angle = -240 * 0.5f * (upgraded ? 1.1f : 1.0f);
    EXPECT_NEAR(Part("speedArrow").transform().localEulerAngles().z, angle + 360, 1e-3);
    EXPECT_EQ(Part("speedArrow").transform().localEulerAngles().x, tilt);
  }
}

TEST_F(BikeTest, TheRightHandTwistsTheThrottleExceptDuringAGearChange) {
  LoadRacing();
  Ride(40, 1);
  Frames(1);
  EXPECT_TRUE(Sprite("rightHand").enabled);
  EXPECT_FALSE(Sprite("rightHandAccel").enabled);
  bike->AccelerateDown();
  Frames(1);
  EXPECT_FALSE(Sprite("rightHand").enabled);
  EXPECT_TRUE(Sprite("rightHandAccel").enabled);
  // The throttle is still open when the change starts. The resting hand must show all the same, so
  // the hands follow the gear change as well as the throttle.
  bike->GearUp();
  Frames(1);
  EXPECT_TRUE(Sprite("rightHand").enabled);
  EXPECT_FALSE(Sprite("rightHandAccel").enabled);
}

// ---------------------------------------------------------------------------------------
// Steering

TEST_F(BikeTest, ButtonSteeringLeansWithTheLeanAndReturnsUpright) {
  // At a lean of 10 the speed is 20 + 20 + 0.1 = 40.1 degrees a second, about 0.67 in a frame.
  // Under one degree, a released lean goes straight to 0. Moving right from upright counts twice
  // while left counts once, so the two directions are not mirror images and need cases of their
  // own.
  struct Case {
    const char* what;
    float lean;
    bool left, right;
    float after;  // one frame later
  };
  // The steering speed is 30 / 1.5 + |2 x lean| + 0.1 degrees a second.
  const Case cases[] = {
      {"released at 0.9 snaps upright", 0.9f, false, false, 0},
      {"released at 10 returns", 10, false, false, 10 - 40.1f * kDt},
      {"released at -10 returns", -10, false, false, -10 + 40.1f * kDt},
      {"left from upright", 0, true, false, -20.1f * kDt},
      {"right from upright counts twice", 0, false, true, 2 * 20.1f * kDt},
      {"right against a left lean counts twice", -5, false, true, -5 + 2 * 30.1f * kDt},
      {"left against a right lean counts twice", 5, true, false, 5 - 2 * 30.1f * kDt},
      {"both held from upright", 0, true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshRun();
    Load();
    bike->turning = c.lean;
    // Setting the flags directly lets this run without a start signal: the keys would not set them
    // in the countdown, but the lean itself already works then.
    bike->turnLeft = c.left;
    bike->turnRight = c.right;
    Frames(1);
    EXPECT_NEAR(bike->turning, c.after, 1e-4);
  }
}

TEST_F(BikeTest, AHeldButtonLeansToTheLimitRollsTurnsAndMovesTheBike) {
  LoadRacing();
  Ride(60, 2);
  bike->accelerating = true;
  bike->turnRight = true;
  Seconds(0.8f);
  EXPECT_EQ(bike->turning, 30);
  const Vector3 angles = bikeObject->transform().localEulerAngles();
  // The bike turns by an eighth of its lean, 3.75 degrees at 30. It rolls by the full lean in the
  // negative direction, so -30 reads as 330.
  EXPECT_NEAR(angles.y, 30 * 0.125f, 1e-4);
  EXPECT_NEAR(angles.z, 360 - 30, 1e-3);
  const float x = bikeObject->transform().position().x;
  Frames(1);
  EXPECT_NEAR(bikeObject->transform().position().x - x, 30 * 1.5f * kDt, 1e-3);

  // At the edge of the verge the sideways motion stops.
  Seconds(1);
  // The road ends at 25.5 and the verge adds 10. At 45 units a second the bike would run past 35.5
  // within the second, so it must be stopped exactly there.
  EXPECT_EQ(bikeObject->transform().position().x, 25.5f + 10);
}

TEST_F(BikeTest, BelowThirtyTheSidewaysMotionScalesWithTheSpeed) {
  LoadRacing();
  Ride(15, 1);
  bike->turning = 20;
  bike->turnRight = true;
  // With the limit lowered to the present lean and the button held, the lean stays at 20. Only the
  // speed then affects the sideways step: at 15 km/h it is half of 20 x 1.5, or 15 units a second.
  bike->turningMax = 20;
  Frames(1);
  const float x = bikeObject->transform().position().x;
  const float speed = bike->speed;
  Frames(1);
  EXPECT_NEAR(bikeObject->transform().position().x - x, 20 * 1.5f * speed / 30 * kDt, 1e-4);
}

TEST_F(BikeTest, OnOneWheelTheLeanIsHalvedAndNeverPastEighteen) {
  struct Case {
    float turningMax;
    bool wheelie;
    float limit;
  };
  for (const Case c :
       {Case{30, false, 30}, Case{30, true, 15}, Case{50, true, 18}, Case{50, false, 50}}) {
    SCOPED_TRACE(c.turningMax);
    SCOPED_TRACE(c.wheelie);
    FreshRun();
    LoadRacing([&](Settings&, Bike& b) { b.turningMax = c.turningMax; });
    Ride(40, 1);
    if (c.wheelie) bike->WheelieDown();
    bike->turnRight = true;
    // Half of 30 is 15, but half of 50 would be 25 and is cut to 18. The second and a half gives
    // the lean time to reach each limit, the 50 of the case on two wheels included.
    Seconds(1.5f);
    EXPECT_EQ(bike->turning, c.limit);
  }
}

TEST_F(BikeTest, KeysDriveTheBikeAndOnlyTheThrottleWorksBeforeTheStart) {
  struct Case {
    motovia::Key key;
    bool Bike::*flag;
  };
  const Case cases[] = {
      {Key::W, &Bike::accelerating}, {Key::Up, &Bike::accelerating}, {Key::S, &Bike::braking},
      {Key::Down, &Bike::braking},   {Key::A, &Bike::turnLeft},      {Key::Left, &Bike::turnLeft},
      {Key::D, &Bike::turnRight},    {Key::Right, &Bike::turnRight}, {Key::Space, &Bike::wheelie},
  };
  for (const bool started : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(KeyName(c.key)) + (started ? " in the race" : " in the countdown"));
      FreshRun();
      // The flag is set for both values before the same Load, so the two rounds differ in nothing
      // but the start signal.
      Game::raceStart = started;
      Load();
      Key(c.key, true);
      const bool throttle = c.flag == &Bike::accelerating;
      EXPECT_EQ(bike->*c.flag, started || throttle);
      // The flag is checked again after more frames because a held key must keep acting, or keep
      // being ignored, and not just in the frame of the press.
      Frames(3);
      EXPECT_EQ(bike->*c.flag, started || throttle);
      Key(c.key, false);
      EXPECT_FALSE(bike->*c.flag);
    }
  }
}

TEST_F(BikeTest, TheKeyboardIsIgnoredWhenFallenOrFinished) {
  for (const bool fallen : {true, false}) {
    SCOPED_TRACE(fallen);
    FreshRun();
    LoadRacing();
    if (fallen) {
      bike->Fall();
    } else {
      Game::raceFinish = true;
      Frames(7);
    }
    bike->braking = false;
    for (const motovia::Key k : {Key::W, Key::S, Key::A, Key::Space})
      engine->service<InputState>().SetKey(k, true);
    Frames(1);
    EXPECT_FALSE(bike->accelerating);
    // After the finish the bike brakes by itself, so the flag may be on again there. Only for the
    // fallen rider, whose flag was cleared above, would a set flag mean that the S key got
    // through.
    EXPECT_FALSE(bike->braking && fallen);
    EXPECT_FALSE(bike->turnLeft);
    EXPECT_FALSE(bike->wheelie);
  }
}

TEST_F(BikeTest, TiltSteeringFollowsTheReadingOneSmoothingStepAFrame) {
  struct Case {
    float reading;
    bool left, right;
  };
  for (const Case c :
       {Case{0.5f, false, true}, Case{-0.5f, true, false}, Case{0.1f, false, true}}) {
    SCOPED_TRACE(c.reading);
    FreshRun();
    LoadRacing([this](Settings& s, Bike&) { TiltOnAPhone(s); });
    bike->turning = 3;
    engine->service<InputState>().SetAcceleration({c.reading, 0, 0});
    Frames(1);
    const float target = c.reading * 30 * 1.5f;
    // The expected value uses the game's own Smooth, so the test does not check the smoothing
    // curve. It checks the target, 22.5 degrees for a reading of 0.5, and that one step is taken
    // each frame.
    EXPECT_FLOAT_EQ(bike->turning, Functions::Smooth(3, target));
    EXPECT_EQ(bike->turnLeft, c.left);
    EXPECT_EQ(bike->turnRight, c.right);
    const float before = bike->turning;
    Frames(1);
    EXPECT_FLOAT_EQ(bike->turning, Functions::Smooth(before, target));
  }
}

TEST_F(BikeTest, AFlatPhoneReleasesTheSteeringAndKeepsTheLean) {
  LoadRacing([this](Settings& s, Bike&) { TiltOnAPhone(s); });
  bike->turning = 7;
  bike->turnLeft = true;
  bike->turnRight = true;
  // A reading of exactly 0 is not treated as a target of 0, which would pull the lean back. Only
  // the two steering flags are cleared and the lean stays at 7.
  engine->service<InputState>().SetAcceleration({0, 0, 0});
  Frames(1);
  EXPECT_EQ(bike->turning, 7);
  EXPECT_FALSE(bike->turnLeft);
  EXPECT_FALSE(bike->turnRight);
}

TEST_F(BikeTest, WithTiltSteeringTheSteeringKeysDoNothingAndTheLeanIsLimited) {
  LoadRacing([this](Settings& s, Bike&) { TiltOnAPhone(s); });
  engine->service<InputState>().SetAcceleration({2, 0, 0});  // a target of 90 degrees
  Key(Key::A, true);
  Seconds(2);
  EXPECT_FALSE(bike->turnLeft);
  EXPECT_TRUE(bike->turnRight);
  EXPECT_EQ(bike->turning, 30);
}

TEST_F(BikeTest, TiltSteeringWaitsForTheStartSignal) {
  Load([this](Settings& s, Bike&) { TiltOnAPhone(s); });
  engine->service<InputState>().SetAcceleration({0.5f, 0, 0});
  Frames(10);
  EXPECT_EQ(bike->turning, 0);
  EXPECT_FALSE(bike->turnRight);
}

TEST_F(BikeTest, AfterTheFinishTheRiderStraightensADegreeAFrame) {
  // Each frame takes one degree off until less than a degree is left, so 5.5 ends at 0.5 and stays
  // there. A negative lean steps up even when small: -0.4 becomes 0.6 and then rests.
  struct Case {
    int controls;
    float lean;
    std::vector<float> frames;
  };
  const Case cases[] = {
      {0, 5.5f, {4.5f, 3.5f, 2.5f, 1.5f, 0.5f, 0.5f, 0.5f}},
      {0, -0.4f, {0.6f, 0.6f, 0.6f}},
      {0, -3, {-2, -1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lean);
    FreshRun();
    LoadRacing([&](Settings& s, Bike&) { TiltOnAPhone(s); });
    Game::raceFinish = true;
    Frames(7);
    // The lean is set only after the tick that notices the finish; set earlier, tilt steering
    // would already have changed it.
    bike->turning = c.lean;
    for (const float expected : c.frames) {
      Frames(1);
      EXPECT_NEAR(bike->turning, expected, 1e-5);
    }
  }
  // With button steering the return of the buttons snaps the last degree.
  FreshRun();
  LoadRacing();
  Game::raceFinish = true;
  Frames(7);
  bike->turning = 5.5f;
  Seconds(1);
  EXPECT_EQ(bike->turning, 0);
}

// ---------------------------------------------------------------------------------------
// Wheelie and front suspension

TEST_F(BikeTest, SpaceLiftsTheFrontWheelEverMoreSlowly) {
  LoadRacing();
  Ride(60, 2);
  bike->accelerating = true;
  Key(Key::Space, true);
  EXPECT_TRUE(bike->wheelie);
  EXPECT_TRUE(bike->clutch);
  // The lift starts at 120 degrees a second, 2 degrees in the first frame, and the rate itself
  // decays. That is why each later step must be smaller than the one before but never zero.
  EXPECT_NEAR(SignedPitch(), -120 * kDt, 1e-3);
  EXPECT_TRUE(bike->IsWheeling());
  EXPECT_LT(Pitch(), 360);
  EXPECT_GT(Pitch(), 350);
  float lastStep = 120 * kDt;
  float last = SignedPitch();
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    const float step = last - SignedPitch();
    EXPECT_GT(step, 0);
    EXPECT_LT(step, lastStep);
    lastStep = step;
    last = SignedPitch();
  }
  EXPECT_LT(bike->wheelieRate, 120 * 0.06f);
  EXPECT_FALSE(bike->fell);
}

TEST_F(BikeTest, AtFiftyFiveDegreesTheFrontWheelStopsRising) {
  // At 600 degrees a second the first frame alone can lift 10 degrees, which takes the wheel to
  // its limit quickly. A lift of 55 reads as 305, and the last step may overshoot by up to those
  // 10 degrees, hence the lower bound below.
  LoadRacing([](Settings&, Bike& b) { b.wheelieMaxRate = 600; });
  Ride(60, 2);
  Key(Key::Space, true);
  Seconds(1);
  const float top = Pitch();
  EXPECT_LT(top, 305);
  EXPECT_GT(top, 305 - 600 * kDt);
  EXPECT_TRUE(bike->IsBikeWheelingMax());
  Seconds(2);
  EXPECT_EQ(Pitch(), top);
  EXPECT_FALSE(bike->fell);
}

TEST_F(BikeTest, ReleasedTheFrontWheelComesDownLandsAndLevels) {
  LoadRacing();
  Ride(60, 2);
  Key(Key::Space, true);
  Seconds(0.5f);
  Key(Key::Space, false);
  EXPECT_FALSE(bike->wheelie);
  EXPECT_FALSE(bike->clutch);
  EXPECT_TRUE(bike->rpmDown);
  EXPECT_TRUE(bike->wheelieDown);
  // Coming down through level into a slight dive, then the suspension levels the bike.
  int frames = 0;
  while (bike->wheelieDown && frames < 300) {
    Frames(1);
    ++frames;
  }
  ASSERT_FALSE(bike->wheelieDown);
  EXPECT_GT(Pitch(), 5);
  EXPECT_LT(Pitch(), 15);
  float last = Pitch();
  // The suspension takes off half a degree a frame. From the largest dive allowed above, 15
  // degrees, that is exactly 30 frames, so the pitch must be 0 when the loop ends.
  for (int i = 0; i < 30; ++i) {
    Frames(1);
    if (last > 0) {
      EXPECT_NEAR(Pitch(), std::max(0.0f, last - 30 * kDt), 1e-3);
    }
    last = Pitch();
  }
  EXPECT_EQ(Pitch(), 0);
  Seconds(1);
  // The lift rate has recharged, possibly a step past its ceiling.
  EXPECT_GE(bike->wheelieRate, bike->wheelieMaxRate);
  EXPECT_LT(bike->wheelieRate, bike->wheelieMaxRate + 100 * kDt);
}

TEST_F(BikeTest, BrakingDuringAWheelieBringsTheFrontWheelDown) {
  LoadRacing();
  Ride(60, 2);
  Key(Key::Space, true);
  Seconds(0.5f);
  const float up = SignedPitch();
  Key(Key::S, true);
  EXPECT_TRUE(bike->wheelieDown);
  // Lifted angles are negative here, so coming down means a greater value. It must show in the
  // very frame of the brake key.
  EXPECT_GT(SignedPitch(), up);
  Seconds(2);
  EXPECT_FALSE(bike->IsWheeling());
}

TEST_F(BikeTest, TheWheelieCountsAsThrottle) {
  LoadRacing();
  Key(Key::Space, true);
  Frames(7);
  EXPECT_EQ(bike->gear, 1);
  const float speed = bike->speed;
  Seconds(1);
  EXPECT_GT(bike->speed, speed);
}

TEST_F(BikeTest, OnOneWheelTheGearboxShiftsUpOnlyBelowFifty) {
  struct Case {
    int gear;
    float speed;
    int after;
  };
  // Limits of 30, 47.5 and 65 km/h: 90 % of the first two lies below 50, of the third not.
  for (const Case c : {Case{1, 28, 2}, Case{2, 45, 3}, Case{3, 60, 3}}) {
    SCOPED_TRACE(c.gear);
    FreshRun();
    LoadRacing([](Settings&, Bike& b) {
      // First gear ends at 100 / 5 + 10 = 30 and the others follow in steps of 17.5. The shift
      // points are 27, 42.75 and 58.5 km/h; every case is past its own, but the third lies above
      // 50 and so must not shift on one wheel.
      b.topSpeed = 100;
      b.torque = 10;
    });
    Ride(c.speed, c.gear);
    bike->rpmPercent = 80;  // a clutch launch; at half revs a closed throttle shifts down
    bike->WheelieDown();
    EXPECT_TRUE(bike->clutch);
    Frames(7);
    EXPECT_EQ(bike->gear, c.after);
    // An up-shift lets the clutch go, so it may still be held only where the gear has not changed.
    EXPECT_EQ(bike->clutch, c.after == c.gear);
  }
}

TEST_F(BikeTest, TheClutchRevsTheEngineInTheLowGears) {
  LoadRacing();
  Ride(10, 1);
  bike->WheelieDown();
  Frames(1);
  // The first frame of the wheelie is passed over, then the falling needle is stopped and the revs
  // set by hand. What remains is the clutch's own rise: 200 % a second for 6 frames, from 20 to
  // 40.
  bike->rpmDown = false;
  bike->rpmPercent = 20;
  Frames(6);
  EXPECT_NEAR(bike->rpmPercent, 20 + 200 * 6 * kDt, 1e-3);
}

TEST_F(BikeTest, BrakingDipsTheNoseAndReleasingLevelsIt) {
  struct Case {
    float speed;
    float pitch;  // after a second of braking
  };
  for (const Case c : {Case{100, 5}, Case{0.5f, 0}}) {
    SCOPED_TRACE(c.speed);
    FreshRun();
    LoadRacing();
    Ride(c.speed, c.speed > 1 ? 3 : 1);
    bike->braking = true;
    Seconds(0.5f);
    EXPECT_NEAR(Pitch(), c.pitch == 0 ? 0 : 6 * 0.5f, 1e-3);
    Seconds(0.5f);
    EXPECT_GE(Pitch(), c.pitch);
    // The nose dips 6 degrees a second and stops once it has reached 5. One step is 0.1 degrees,
    // so it may end that much past the limit. At 0.5 km/h the brake does not act and the nose
    // stays level.
    EXPECT_LT(Pitch(), c.pitch + 0.11f);
    bike->braking = false;
    Frames(1);
    EXPECT_NEAR(Pitch(), std::max(0.0f, c.pitch - 30 * kDt), 0.11f);
    Frames(10);
    EXPECT_EQ(Pitch(), 0);
  }
}

// ---------------------------------------------------------------------------------------
// Balance

TEST_F(BikeTest, BesideTheRoadTheBalanceDrainsByHalfTheSpeedUntilTheRiderFalls) {
  LoadRacing();
  Ride(100, 4);
  bikeObject->transform().SetPosition({30, 0, 0});
  Frames(7);
  EXPECT_TRUE(bike->overBound);
  const float before = bike->balance;
  for (int i = 0; i < kFps; ++i) {
    // Coasting and the road side would slow the bike by 26 km/h every second, so the speed is set
    // again before each frame. That keeps the drain at a steady 50 a second, and 50 points then
    // last about 60 frames.
    bike->speed = 100;
    Frames(1);
  }
  EXPECT_NEAR(before - bike->balance, 50, 0.5f);
  bike->balance = 50;
  int frames = 0;
  while (!bike->fell && frames < 10 * kFps) {
    bike->speed = 100;
    Frames(1);
    ++frames;
  }
  EXPECT_TRUE(bike->fell);
  EXPECT_LE(bike->balance, 0);
  EXPECT_NEAR(frames, 61, 2);
}

TEST_F(BikeTest, OnTheRoadTheBalanceRefills) {
  LoadRacing();
  Ride(100, 4);
  bike->balance = 40;
  Seconds(1);
  EXPECT_NEAR(bike->balance, 60, 1e-3);
  Seconds(4);
  EXPECT_GE(bike->balance, 100);
  // The refill of 20 a second ends once the full mark is reached, so the balance may stand up to
  // one frame's step above 100.
  EXPECT_LT(bike->balance, 100 + 20 * kDt);
}

TEST_F(BikeTest, EitherEdgeOfTheRoadCountsAsBesideIt) {
  struct Case {
    float x;
    bool beside;
  };
  LoadRacing();
  for (const Case c : {Case{25.5f, false}, Case{25.6f, true}, Case{-25.5f, false},
                       Case{-25.6f, true}, Case{0, false}}) {
    SCOPED_TRACE(c.x);
    bikeObject->transform().SetPosition({c.x, 0, 0});
    // The check is called directly, so no tick has to be waited for. The edge at 25.5 itself still
    // counts as road, and the on-road cases that follow a beside-road one show that the flag is
    // cleared again.
    bike->CheckOverBound();
    EXPECT_EQ(bike->overBound, c.beside);
  }
}

// ---------------------------------------------------------------------------------------
// Contacts and falls

TEST_F(BikeTest, OnlyObstaclesMakeTheRiderFall) {
  struct Case {
    const char* name;
    bool falls;
  };
  // The contact goes by the object's name, as the boxes are all alike. The road, the ground, the
  // tunnel marks and the items are passed; the last three names stand for obstacles.
  const Case cases[] = {{"track", false},        {"Plane", false},    {"tunnelStart", false},
                        {"tunnelEnd", false},    {"itemTime", false}, {"itemMoney", false},
                        {"itemCristal", false},  {"car", true},       {"bus 2", true},
                        {"speedLimitSign", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshRun();
    LoadRacing();
    Ride(100, 4);
    Touch(c.name);
    EXPECT_EQ(bike->fell, c.falls);
    EXPECT_EQ(bike->hide, c.falls);
  }
}

TEST_F(BikeTest, HittingACarAt120TipsTheViewAndHidesTheCockpit) {
  LoadRacing();
  Ride(120, 4);
  bike->turning = 10;
  bike->turnRight = true;
  bike->accelerating = true;
  Time::timeScale = 0;  // the contact comes at exactly 120 km/h
  Touch("car");
  // An obstacle takes a quarter of the speed, 120 to 90, and cuts the lean from 10 to 2. With time
  // stopped no coasting or braking mixes into these numbers.
  EXPECT_EQ(bike->speed, 90);
  EXPECT_EQ(bike->turning, 2);
  EXPECT_TRUE(bike->fell);
  EXPECT_TRUE(HitShown());
  const Vector3 angles = bikeObject->transform().eulerAngles();
  EXPECT_NEAR(angles.x, 30, 1e-3);
  EXPECT_NEAR(Functions::GetNegativeAngle(angles.y), 0, 1e-3);
  EXPECT_NEAR(Functions::GetNegativeAngle(angles.z), 0, 1e-3);
  EXPECT_TRUE(bike->hide);
  for (const char* name : kCockpit) EXPECT_FALSE(Part(name).activeSelf()) << name;
  EXPECT_FALSE(bike->accelerating);
  EXPECT_FALSE(bike->turnRight);
  EXPECT_TRUE(bike->braking);
  EXPECT_FALSE(EngineSound().isPlaying());

  // The marker shows for 0.05 s.
  Time::timeScale = 1;
  Frames(2);
  EXPECT_TRUE(HitShown());
  Frames(2);
  EXPECT_FALSE(HitShown());

  // A second obstacle while down takes its quarter of the speed, but the rider does not
  // fall again: no marker, no new tipping of the view.
  const float speed = bike->speed;
  Touch("truck");
  // The frame first slows the bike by the 10 of a fallen coast and the 60 of the brake, about 1.17
  // km/h, and only then does the contact take its quarter.
  EXPECT_NEAR(bike->speed, (speed - 70 * kDt) * 0.75f, 1e-3);
  EXPECT_FALSE(HitShown());
  EXPECT_NEAR(bikeObject->transform().eulerAngles().x, 30, 1e-3);
}

TEST_F(BikeTest, TheFallenRiderSlidesOnAndSinksBelowTheRoad) {
  LoadRacing();
  Ride(100, 4);
  Touch("car");
  const float speed = bike->speed;
  const float z = bikeObject->transform().position().z;
  // A value below full would show a refill as well as a drain, so finding 50 at the end proves
  // that neither ran.
  bike->balance = 50;
  Seconds(0.5f);
  // 10 km/h per second of a fallen coast plus the brake's 60.
  EXPECT_NEAR(bike->speed, speed - 70 * 0.5f, 1e-2);
  EXPECT_GT(bikeObject->transform().position().z, z);
  // The fallen rider sinks 3 units a second, so half a second gives 1.5. That is also the limit,
  // which may be passed by one step of 0.05 at most.
  EXPECT_NEAR(bikeObject->transform().position().y, -1.5f, 1e-3);
  Seconds(1);
  EXPECT_GE(bikeObject->transform().position().y, -1.5f - 3 * kDt);
  EXPECT_LE(bikeObject->transform().position().y, -1.5f);
  // The balance and the suspension stand still while the rider is down.
  EXPECT_EQ(bike->balance, 50);
  EXPECT_NEAR(bikeObject->transform().eulerAngles().x, 30, 1e-3);
}

TEST_F(BikeTest, ItemsGiveTheirRewardOnceAndGo) {
  struct Case {
    const char* name;
    const char* log;
    // The counters are class-wide and reset between cases, so each is read through a function at
    // the moment it is needed: once before the contact and once after.
    std::function<float()> count;
    float gain;
  };
  const Case cases[] = {
      {"itemTime", "item time 10", [] { return Game::levelTime; }, 10},
      {"itemMoney", "item money 10", [] { return Game::itemsMoneyGot; }, 1},
      {"itemCristal", "item cristal 1", [] { return static_cast<float>(DataManager::cristal); }, 1},
  };
  for (const bool debug : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (debug ? " in debug mode" : ""));
      FreshRun();
      Game::levelTime = 40;
      LoadRacing([&](Settings& s, Bike&) { s.debug = debug; });
      Ride(60, 2);
      const float before = c.count();
      Ref<GameObject> item = Touch(c.name);
      EXPECT_EQ(c.count(), before + c.gain);
      EXPECT_TRUE(LogHas(c.log));
      EXPECT_FALSE(item);
      EXPECT_FALSE(bike->fell);
    }
  }
}

TEST_F(BikeTest, AfterTheFinishContactsAreIgnored) {
  LoadRacing();
  Ride(60, 2);
  Game::raceFinish = true;
  Frames(7);
  const float money = Game::itemsMoneyGot;
  Ref<GameObject> item = Touch("itemMoney");
  Frames(1);
  EXPECT_TRUE(item);
  EXPECT_EQ(Game::itemsMoneyGot, money);
  Touch("car");
  EXPECT_FALSE(bike->fell);
}

TEST_F(BikeTest, InDebugModeObstaclesArePassedButAnEmptyBalanceStillFells) {
  LoadRacing([](Settings& s, Bike&) { s.debug = true; });
  Ride(100, 4);
  Touch("car");
  EXPECT_FALSE(bike->fell);
  EXPECT_FALSE(bike->hide);
  // A hit would have cut the speed to about 75. Only a frame of coasting, 0.1 km/h, may be
  // missing.
  EXPECT_GT(bike->speed, 99);
  bikeObject->transform().SetPosition({30, 0, bikeObject->transform().position().z});
  // Beside the road at nearly 100 km/h the balance drains by almost 50 a second, so half a second
  // is ample for the tick that notices the road side and for the last point to go.
  bike->balance = 1;
  Seconds(0.5f);
  EXPECT_TRUE(bike->fell);
}

TEST_F(BikeTest, TunnelsDarkenTheCockpitAndEchoTheEngine) {
  LoadRacing();
  Ride(60, 3);
  PlaceMarker("tunnelStart", 20);
  PlaceMarker("tunnelEnd", 60);
  const float dark = 200.0f / 255.0f;
  const char* const tinted[] = {"panel",          "leftHand",  "rightHand",
                                "rightHandAccel", "mirrors/L", "mirrors/R"};
  // Each tinted part must have the same grey with its alpha untouched at 1, and the engine's echo
  // must change together with it. The check runs before, inside and after the tunnel, so it also
  // proves that the change is undone.
  auto expectLight = [&](float c, float echo) {
    for (const char* path : tinted) {
      SCOPED_TRACE(path);
      const Color color = Sprite(path).color;
      EXPECT_FLOAT_EQ(color.r, c);
      EXPECT_FLOAT_EQ(color.g, c);
      EXPECT_FLOAT_EQ(color.b, c);
      EXPECT_FLOAT_EQ(color.a, 1);
    }
    EXPECT_FLOAT_EQ(EngineSound().echoWetMix, echo);
  };
  expectLight(1, 0);
  while (bikeObject->transform().position().z < 30) Frames(1);
  EXPECT_TRUE(bike->inTunnel);
  expectLight(dark, 0.4f);
  EXPECT_FALSE(bike->fell);
  while (bikeObject->transform().position().z < 70) Frames(1);
  EXPECT_FALSE(bike->inTunnel);
  expectLight(1, 0);
  EXPECT_FALSE(bike->fell);
}

TEST_F(BikeTest, GettingUpPutsTheRiderBackAndBlinksForThreeSecondsWithoutFalls) {
  LoadRacing();
  Ride(100, 4);
  // Starting away from the middle of the road makes the return to x = 0 visible. The distance
  // ridden must be kept, so z is read again only after the slide.
  bikeObject->transform().SetPosition({12, 0, 300});
  Touch("car");
  Seconds(2);
  ASSERT_TRUE(bike->fell);
  const float z = bikeObject->transform().position().z;
  bike->balance = 3;

  bike->GetUp();
  EXPECT_FALSE(bike->fell);
  const Vector3 at = bikeObject->transform().position();
  EXPECT_EQ(at.x, 0);
  EXPECT_EQ(at.y, 0);
  EXPECT_EQ(at.z, z);
  const Vector3 angles = bikeObject->transform().eulerAngles();
  EXPECT_NEAR(Functions::GetNegativeAngle(angles.x), 0, 1e-4);
  EXPECT_NEAR(Functions::GetNegativeAngle(angles.y), 0, 1e-4);
  EXPECT_NEAR(Functions::GetNegativeAngle(angles.z), 0, 1e-4);
  EXPECT_EQ(bike->gear, 1);
  EXPECT_FALSE(bike->braking);
  EXPECT_EQ(bike->balance, bike->balanceMax);
  EXPECT_EQ(bike->flashCountdown, 30);
  EXPECT_TRUE(EngineSound().isPlaying());

  // Thirty toggles of the cockpit, 0.1 s apart; obstacles pass through and the balance
  // neither refills nor drains.
  bike->balance = 50;
  int toggles = 0;
  bool shown = Part("panel").activeSelf();
  for (int i = 0; i < 3 * kFps; ++i) {
    // A car appears around the bike every 20 frames from frame 10 on, nine in all. They meet the
    // bike with the cockpit shown as well as hidden, and none may fell the rider while the
    // blinking lasts.
    if (i % 20 == 10) Spawn("car");
    Frames(1);
    if (Part("panel").activeSelf() != shown) ++toggles;
    shown = Part("panel").activeSelf();
    for (const char* name : kCockpit) EXPECT_EQ(Part(name).activeSelf(), shown) << name;
    EXPECT_EQ(bike->hide, !shown);
    if (i == 150) {
      EXPECT_EQ(bike->balance, 50);
    }
  }
  EXPECT_FALSE(bike->fell);
  Frames(12);
  // Thirty toggles of 6 frames each fill the 180 frames of the loop. The number is even, so the
  // cockpit ends as it began, shown.
  EXPECT_EQ(toggles, 30);
  EXPECT_EQ(bike->flashCountdown, 0);
  EXPECT_TRUE(Part("panel").activeSelf());
  EXPECT_FALSE(bike->hide);
  EXPECT_GT(bike->balance, 50);

  // Blinking over, the next car fells the rider again.
  Touch("car");
  EXPECT_TRUE(bike->fell);
}

// The bike as the real race scene makes it, driven by the race's touch buttons.
class RaceBikeTest : public SceneTest {
 protected:
  // A first ride of level 1: button steering chosen, the countdown waited out.
  void StartRace() {
    // A fatal failure inside the base call leaves only that call. The wrapper turns it into a
    // return from here too, before the bike is looked up in a scene that may not be there.
    ASSERT_NO_FATAL_FAILURE(SceneTest::StartRace(1, 1));
    GameObject* found = engine->FindObject("bike");
    ASSERT_NE(found, nullptr);
    bike = found->GetComponent<Bike>();
    ASSERT_NE(bike, nullptr);
  }

  float X() const { return bike->transform().position().x; }

  Bike* bike = nullptr;
};

TEST_F(RaceBikeTest, TheRaceButtonsRideTheBike) {
  StartRace();
  // The race's own bike, with gear limits set up to its top speed.
  EXPECT_FLOAT_EQ(bike->gearSpeed[static_cast<size_t>(bike->gears)], bike->topSpeed);
  EXPECT_EQ(bike->transform().Find("moto"), nullptr);
  // This button is not released again, so the throttle stays open through the steering and
  // braking. The later presses use 3 and not 2, which keeps them apart from this touch.
  Press("btAccelerate", 2);
  Frames(5 * kFps);
  EXPECT_GE(bike->gear, 2);
  EXPECT_GT(bike->speed, 40);

  Press("btLeft", 3);
  Frames(kFps / 2);
  // Left is the negative direction for both the lean and x, while the roll is the lean with its
  // sign turned, so a left lean reads as a positive z angle.
  EXPECT_LT(bike->turning, 0);
  EXPECT_LT(X(), 0);
  EXPECT_GT(bike->transform().localEulerAngles().z, 0);
  Release("btLeft", 3);
  Frames(kFps);
  EXPECT_EQ(bike->turning, 0);

  Press("btBrake", 3);
  Frames(kFps / 2);
  EXPECT_TRUE(bike->braking);
  // Half a second of braking dips the nose by about 3 degrees, so 2 leaves some room. The release
  // then clears the flag at once, without a frame in between.
  EXPECT_GT(bike->transform().eulerAngles().x, 2);
  Release("btBrake", 3);
  EXPECT_FALSE(bike->braking);
}

}  // namespace
}  // namespace motovia
