/*
 * Gives the registry a reset function for each class with class-wide state, then adds the one
 * component type.
 */
#include "platform/core/CoreTypes.h"

#include "platform/core/Collider.h"
#include "platform/core/GameConfig.h"
#include "platform/core/LaunchOptions.h"
#include "platform/core/RunFailures.h"
#include "platform/core/TypeRegistry.h"

namespace motovia {

void RegisterCoreTypes(TypeRegistry& r) {
  r.AddClass("LaunchOptions").OnReset(&LaunchOptions::Reset);
  r.AddClass("GameConfig").OnReset(&GameConfig::Reset);
  r.AddClass("RunFailures").Static("count", &RunFailures::count).OnReset(&RunFailures::Reset);
  // Added by type, unlike the classes above, because objects carry instances of it.
  r.Add<BoxCollider>("BoxCollider");
}

}  // namespace motovia
