/*
 * Fills the type registry with the engine's built-in types: reset functions for class-wide state,
 * component types under the names that scene data looks them up by, then the render and UI types
 * through their own functions.
 */
#include "platform/core/PlatformTypes.h"

#include "platform/audio/AudioDevice.h"
#include "platform/core/Collider.h"
#include "platform/core/GameConfig.h"
#include "platform/core/LaunchOptions.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UiTypes.h"

namespace motovia {

void RegisterPlatformTypes(TypeRegistry& r) {
  r.AddClass("LaunchOptions").OnReset(&LaunchOptions::Reset);
  r.AddClass("GameConfig").OnReset(&GameConfig::Reset);
  r.Add<BoxCollider>("BoxCollider");
  r.Add<AudioSource>("AudioSource");
  r.AddClass("AudioMixer").Static("parameters", &AudioMixer::parameters);
  RegisterRenderTypes(r);
  RegisterUiTypes(r);
}

}  // namespace motovia
