#include "app/RegisterGame.h"

#include "Scripts/GameTypes.h"
#include "content/Content.h"
#include "platform/app/Demo.h"
#include "platform/app/PlatformLayers.h"
#include "platform/core/TypeRegistry.h"

namespace motovia {

void RegisterGame() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  AddPlatformLayers();
  RegisterContent();
  // This order is the order of class-wide state in reports.
  TypeRegistry::AddRegistrar(&RegisterDemoTypes);
  TypeRegistry::AddRegistrar(&RegisterGameTypes);
}

}  // namespace motovia
