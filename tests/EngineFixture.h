// A fresh program and a fresh engine for each test, and the ways the tests drive it: frames
// as the runner runs them, seconds of such frames, and a finger on a named element.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/LaunchOptions.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/input/Input.h"
#include "platform/ui/UiSystem.h"

namespace motovia {

class EngineTest : public testing::Test {
 protected:
  explicit EngineTest(std::string scenesDir = MOTOVIA_TEST_DATA_DIR "/core")
      : scenesDir_(std::move(scenesDir)) {
    ResetProgramState();
    engine = std::make_unique<Engine>(EngineOptions{scenesDir_});
  }
  ~EngineTest() override { engine.reset(); }

  // A fresh program and engine on the same scenes inside one test, for tables of runs.
  void FreshRun() {
    engine.reset();
    ResetProgramState();
    engine = std::make_unique<Engine>(EngineOptions{scenesDir_});
  }

  // Frames of dt, each followed by afterFrame, as the runner follows its frames.
  void Frames(int count, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < count; ++i) {
      engine->Step(dt);
      if (afterFrame) afterFrame(dt);
    }
  }
  // Seconds of frames of secondsFrameTime (or of dt), to the nearest whole frame.
  void Seconds(double seconds) { Seconds(seconds, secondsFrameTime); }
  void Seconds(double seconds, float dt) {
    Frames(static_cast<int>(std::lround(seconds / static_cast<double>(dt))), dt);
  }

  // Loads the scene at once and runs `frames` frames of it.
  void Open(const std::string& scene, int frames = 1) {
    ASSERT_TRUE(engine->LoadSceneNow(scene)) << scene;
    Frames(frames);
  }
  // Frames until the named scene runs (a scene change may take a frame or two), then
  // `framesAfter` more, in which its objects have started.
  void UntilScene(const std::string& scene, int framesAfter = 1) {
    for (int i = 0; i < 10 && engine->activeSceneName() != scene; ++i) Frames(1);
    ASSERT_EQ(engine->activeSceneName(), scene);
    Frames(framesAfter);
  }
  // A key pressed for a frame, then released for one.
  void PressKey(Key key) {
    engine->service<InputState>().SetKey(key, true);
    Frames(1);
    engine->service<InputState>().SetKey(key, false);
    Frames(1);
  }

  // The active element at `path`: a name ("btGo"), or a name and a path under the first
  // active object of that name ("btBike1/btBuy"); null when there is none.
  GameObject* At(const std::string& path) const {
    const size_t slash = path.find('/');
    GameObject* first = engine->FindObject(path.substr(0, slash));
    if (!first || slash == std::string::npos) return first;
    Transform* under = first->transform().Find(path.substr(slash + 1));
    return under && under->gameObject().activeInHierarchy() && !under->gameObject().destroying()
               ? &under->gameObject()
               : nullptr;
  }
  // The centre of the element's screen rectangle; a failure, and a point off the screen,
  // when there is no such element or it is not on a canvas.
  Vector2 CentreOf(const std::string& path) {
    GameObject* object = At(path);
    if (!object) {
      ADD_FAILURE() << "no active " << path;
      return {-1, -1};
    }
    const auto rect = engine->service<UiSystem>().ScreenRectOf(*object);
    EXPECT_TRUE(rect.has_value()) << path << " is not on a canvas";
    return rect ? rect->center() : Vector2{-1, -1};
  }
  // A finger down and up on a point, delivered in the next frame; then framesAfterTap frames
  // in all.
  void TapAt(Vector2 at, int pointer = 1) {
    engine->service<InputState>().PushPointer({pointer, PointerAction::Down, at});
    engine->service<InputState>().PushPointer({pointer, PointerAction::Up, at});
    Frames(framesAfterTap);
  }
  void Tap(const std::string& path) { TapAt(CentreOf(path)); }
  // A finger held on an element from the next frame, and lifted; one frame each.
  void Press(const std::string& path, int finger = 2) {
    engine->service<InputState>().PushPointer({finger, PointerAction::Down, CentreOf(path)});
    Frames(1);
  }
  void Release(const std::string& path, int finger = 2) {
    engine->service<InputState>().PushPointer({finger, PointerAction::Up, CentreOf(path)});
    Frames(1);
  }

  bool LogHas(const std::string& piece) const {
    for (const std::string& line : engine->logLines())
      if (line.find(piece) != std::string::npos) return true;
    return false;
  }

  std::unique_ptr<Engine> engine;
  // How this fixture's runner runs frames: what it does after each (the ads' or the web's
  // answers), the frame time of Seconds, and the frames a tap runs (a tap that changes the
  // scene needs three to reach the new scene's first frame).
  std::function<void(float dt)> afterFrame;
  float secondsFrameTime = 1.0f / 60.0f;
  int framesAfterTap = 1;

 private:
  std::string scenesDir_;
};

// A data directory of the test's own, named as the run's, for tests whose game saves: a
// save that lands says "Game Saved.". Removed with the test.
class ScratchDataDir {
 public:
  ScratchDataDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "motovia-data-XXXXXX").string();
    path = mkdtemp(pattern.data());
    LaunchOptions::dataDir = path;
  }
  ~ScratchDataDir() { std::filesystem::remove_all(path); }
  ScratchDataDir(const ScratchDataDir&) = delete;
  ScratchDataDir& operator=(const ScratchDataDir&) = delete;

  // Empty again and named as the run's, for a fresh program within one test.
  void Renew() {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    LaunchOptions::dataDir = path;
  }

  std::filesystem::path path;
};

}  // namespace motovia
