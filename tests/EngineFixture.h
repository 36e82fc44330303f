// A fresh program and a fresh engine for each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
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

}  // namespace motovia
