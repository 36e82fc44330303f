// Every test starts as a fresh program: the game's types are registered once, and each
// test's fixture resets the class-wide state (see EngineFixture.h).
#include <gtest/gtest.h>

#include "Scripts/GameTypes.h"
#include "content/Content.h"
#include "platform/app/Demo.h"
#include "platform/app/PlatformLayers.h"
#include "platform/core/TypeRegistry.h"
#include "tests/TestTypes.h"

int main(int argc, char** argv) {
  motovia::AddPlatformLayers();
  motovia::RegisterContent();
  motovia::TypeRegistry::AddRegistrar(&motovia::RegisterGameTypes);
  motovia::TypeRegistry::AddRegistrar(&motovia::RegisterTestTypes);
  motovia::TypeRegistry::AddRegistrar(&motovia::RegisterDemoTypes);
  motovia::TypeRegistry::Global();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
