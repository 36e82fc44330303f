// A fresh program and a fresh engine for each test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/LaunchOptions.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"

namespace motovia {

class EngineTest : public testing::Test {
 protected:
  explicit EngineTest(std::string scenesDir = MOTOVIA_TEST_DATA_DIR "/core") {
    ResetProgramState();
    engine = std::make_unique<Engine>(EngineOptions{scenesDir});
  }
  ~EngineTest() override { engine.reset(); }

  void Frames(int count, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < count; ++i) engine->Step(dt);
  }
  bool LogHas(const std::string& piece) const {
    for (const std::string& line : engine->logLines())
      if (line.find(piece) != std::string::npos) return true;
    return false;
  }

  std::unique_ptr<Engine> engine;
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
