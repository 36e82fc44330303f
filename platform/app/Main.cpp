// The game binary: the runner with the game's types.
#include "platform/app/GameEntry.h"
#include "platform/app/RunOptions.h"
#include "platform/app/Runner.h"
#include "platform/core/TypeRegistry.h"

int main(int argc, char** argv) {
  motovia::TypeRegistry::AddRegistrar(&motovia::RegisterRunOptions);
  motovia::TypeRegistry::AddRegistrar(&motovia::RegisterGameTypes);
  return motovia::RunMotovia(argc, argv);
}
