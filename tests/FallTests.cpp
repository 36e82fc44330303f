// A fall into a car on the real race scene, headless: the fallen bike that lies and slides
// ahead of the tipped view, the crash that is louder the faster the fall, the short jolt of
// the drawn view that leaves the camera where its controller puts it, and the bike gone
// once the rider is back on it.
#include <gtest/gtest.h>

#include <cmath>

#include "Scripts/BikesManager.h"
#include "Scripts/FallenBike.h"
#include "platform/audio/AudioDevice.h"
#include "platform/render/RenderTypes.h"
#include "tests/RaceWorldFixture.h"

namespace motovia {
namespace {

class FallTest : public RaceWorldTest {
 protected:
  // Rides into a van standing in the bike's way at that speed; the contact comes in the
  // next frame.
  void RideIntoACar(float kmh) {
    BikesManager::curBike = 12;  // quick enough for every case: 180 km/h at most
    LoadRace(5, 2);
    Seconds(3.1f);
    ASSERT_TRUE(Game::raceStart);
    bike().speed = kmh;
    Car& car = AddCar("car_van", 3, "top", Z(bike()) + 3);
    car.transform().SetPosition({X(bike()), 0, Z(bike()) + 3});
    van = &car;
    Frames(1);
    ASSERT_TRUE(bike().fell);
  }
  Ref<Car> van;
  GameObject* Fallen() { return engine->FindObject("fallenBike"); }
  FallenBike* Slide() { return Fallen() ? Fallen()->GetComponent<FallenBike>() : nullptr; }
  GameObject& CameraObject() { return *engine->FindObject("camera"); }
};

TEST_F(FallTest, TheFallenBikeLiesAheadOfTheViewSlidesSlowerAndSlowerAndRests) {
  RideIntoACar(120);
  FallenBike* slide = Slide();
  ASSERT_NE(slide, nullptr);
  // The speed it had at the contact, before the contact took a quarter off the rider's.
  EXPECT_NEAR(slide->speed, 120, 0.5f);
  float last = slide->speed + 1;
  float lastDrop = 0;
  int frames = 0;
  while (!slide->resting && frames++ < 60 * 20) {
    const Vector3 cam = CameraObject().transform().position();
    const Vector3 at = Fallen()->transform().position();
    const float ahead = at.z - cam.z;
    // On the road, ahead of the eye and inside the tipped view's picture.
    EXPECT_EQ(at.y, 0);
    EXPECT_GT(ahead, 1) << "frame " << frames;
    EXPECT_LT(ahead, 6) << "frame " << frames;
    // Slower every frame until it stops; then only the last of its sideways slide.
    if (last > 0) {
      EXPECT_LT(slide->speed, last) << "frame " << frames;
    }
    EXPECT_GE(slide->speed, 0);
    if (slide->speed < last) lastDrop = last - slide->speed;
    last = slide->speed;
    Frames(1);
  }
  EXPECT_TRUE(slide->resting);
  EXPECT_GT(lastDrop, 0);
  EXPECT_EQ(slide->speed, 0);
  // At rest it stays where it stopped.
  const Vector3 rest = Fallen()->transform().position();
  Frames(30);
  EXPECT_EQ(Fallen()->transform().position(), rest);
  // Lying beside the van it hit, not inside it.
  ASSERT_TRUE(van);
  const BoxCollider* box = van->gameObject().GetComponent<BoxCollider>();
  ASSERT_NE(box, nullptr);
  EXPECT_GT(std::abs(rest.x - X(*van)), box->size.x * van->transform().lossyScale().x / 2);
}

TEST_F(FallTest, TheCrashIsLouderTheFasterTheFallAndKeepsToTheSoundSwitch) {
  struct Case {
    float kmh;
    bool sound;
  };
  float volumeAt[2] = {0, 0};
  const Case cases[] = {{60, true}, {170, true}, {170, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kmh);
    FreshRun();
    RideIntoACar(c.kmh);
    if (!c.sound) {
      // Switched off before the next fall: a continue and a second contact.
      Settings::Live()->sound = false;
      game().Continue();
      Frames(1);
      bike().flashCountdown = 0;
      bike().speed = c.kmh;
      Car& car = AddCar("car_van", 3, "top", Z(bike()) + 3);
      car.transform().SetPosition({X(bike()), 0, Z(bike()) + 3});
      Frames(1);
      ASSERT_TRUE(bike().fell);
    }
    FallenBike* slide = Slide();
    ASSERT_NE(slide, nullptr);
    AudioSource* crash = nullptr;
    for (const auto& component : Fallen()->components())
      if (auto* source = dynamic_cast<AudioSource*>(component.get());
          source && source->clip == "crash")
        crash = source;
    ASSERT_NE(crash, nullptr);
    EXPECT_NEAR(crash->volume, FallenBike::CrashVolume(c.kmh), 0.01f);
    EXPECT_EQ(crash->isPlaying(), c.sound);
    if (c.sound) volumeAt[c.kmh > 100] = crash->volume;
  }
  EXPECT_GT(volumeAt[1], volumeAt[0] + 0.3f);
  EXPECT_LE(volumeAt[1], 1);
}

TEST_F(FallTest, ThePictureJoltsWhileTheCameraStaysWhereItsControllerPutsIt) {
  RideIntoACar(120);
  Camera* camera = CameraObject().GetComponent<Camera>();
  ASSERT_NE(camera, nullptr);
  const Transform& cam = CameraObject().transform();
  bool jolted = false;
  for (int frame = 1; frame <= 60; ++frame) {
    // The fall's view: tipped 30 degrees with the bike over the camera's own 16.2, at the
    // camera's resting height over the bike and within its slide of its resting depth.
    EXPECT_NEAR(cam.eulerAngles().x, 46.2f, 1e-3f) << "frame " << frame;
    // Its own shake apart: a radius of speed / 20000, under 0.01 at these speeds.
    EXPECT_NEAR(cam.localPosition().y, 4.7f, 0.01f) << "frame " << frame;
    EXPECT_LE(std::abs(cam.localPosition().z - 0.05f), 0.1f + 0.01f) << "frame " << frame;
    const Vector3 placed = bike().transform().TransformPoint(cam.localPosition());
    EXPECT_NEAR(glm::length(cam.position() - placed), 0, 1e-4f) << "frame " << frame;
    const float offset = glm::length(camera->viewOffset);
    // 0.3 s is 18 frames, seen from the frame after the contact.
    if (frame < 20) {
      jolted = jolted || offset > 0.01f;
      EXPECT_LE(offset, FallenBike::kJoltSize * 1.01f);
    } else {
      EXPECT_EQ(offset, 0) << "the jolt lasts " << FallenBike::kJoltSeconds << " s";
    }
    Frames(1);
  }
  EXPECT_TRUE(jolted);
}

TEST_F(FallTest, AContinueTakesTheFallenBikeAway) {
  RideIntoACar(120);
  ASSERT_NE(Fallen(), nullptr);
  Frames(10);
  game().Continue();
  Frames(1);
  EXPECT_EQ(Fallen(), nullptr);
  EXPECT_FALSE(bike().fell);
  EXPECT_EQ(glm::length(CameraObject().GetComponent<Camera>()->viewOffset), 0);
}

}  // namespace
}  // namespace motovia
