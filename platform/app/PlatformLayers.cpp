/*
 * Registers the sound, drawing and user-interface types and three service makers with the core, in
 * a fixed order, once per process.
 */
#include "platform/app/PlatformLayers.h"

#include "platform/audio/AudioTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/TypeRegistry.h"
#include "platform/input/Input.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UiTypes.h"

namespace motovia {

void AddPlatformLayers() {
  // Outlives the call, so a second call returns before anything is registered twice.
  static bool added = false;
  if (added) return;
  added = true;
  // This order is the order of class-wide state in reports.
  TypeRegistry::AddRegistrar(&RegisterAudioTypes);
  TypeRegistry::AddRegistrar(&RegisterRenderTypes);
  TypeRegistry::AddRegistrar(&RegisterUiTypes);
  Engine::AddServiceMaker(&AddInputService);
  Engine::AddServiceMaker(&AddUiService);
  Engine::AddServiceMaker(&AddNullAudioService);
}

}  // namespace motovia
