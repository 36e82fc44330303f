// The game binary: the runner with the engine's demo types and the game's, shown in the
// desktop window unless --headless is given.
#include "Scripts/GameTypes.h"
#include "content/Content.h"
#include "platform/app/Demo.h"
#include "platform/app/DesktopFrontEnd.h"
#include "platform/app/PlatformLayers.h"
#include "platform/app/Runner.h"
#include "platform/core/TypeRegistry.h"

int main(int argc, char** argv) {
  motovia::AddPlatformLayers();
  motovia::RegisterContent();
  motovia::TypeRegistry::AddRegistrar(&motovia::RegisterDemoTypes);
  motovia::TypeRegistry::AddRegistrar(&motovia::RegisterGameTypes);
  return motovia::RunMotovia(argc, argv, &motovia::OpenDesktopFrontEnd);
}
