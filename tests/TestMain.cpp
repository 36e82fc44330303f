// Every test starts as a fresh program: the game's types are registered once, and each
// test's fixture resets the class-wide state (see EngineFixture.h).
#include <gtest/gtest.h>

#include "app/RegisterGame.h"
#include "platform/core/TypeRegistry.h"
#include "tests/TestTypes.h"

int main(int argc, char** argv) {
  motovia::RegisterGame();
  motovia::TypeRegistry::AddRegistrar(&motovia::RegisterTestTypes);
  motovia::TypeRegistry::Global();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
