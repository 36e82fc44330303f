/*
 * Hooks LaunchOptions and GameConfig into the registry through their own Reset functions, and
 * registers BoxCollider as a type under its name.
 */
#include "platform/core/CoreTypes.h"

#include "platform/core/Collider.h"
#include "platform/core/GameConfig.h"
#include "platform/core/LaunchOptions.h"
#include "platform/core/TypeRegistry.h"

namespace motovia {

void RegisterCoreTypes(TypeRegistry& r) {
  r.AddClass("LaunchOptions").OnReset(&LaunchOptions::Reset);
  r.AddClass("GameConfig").OnReset(&GameConfig::Reset);
  r.Add<BoxCollider>("BoxCollider");
}

}  // namespace motovia
