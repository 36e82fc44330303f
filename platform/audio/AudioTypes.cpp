/*
 * Gives the type registry AudioSource and the mixer's shared levels by name, and stores the null
 * device under the AudioDevice type sources ask for.
 */
#include "platform/audio/AudioTypes.h"

#include "platform/audio/AudioDevice.h"
#include "platform/core/Engine.h"
#include "platform/core/TypeRegistry.h"

namespace motovia {

void RegisterAudioTypes(TypeRegistry& r) {
  r.Add<AudioSource>("AudioSource");
  r.AddClass("AudioMixer").Static("parameters", &AudioMixer::parameters);
}

void AddNullAudioService(Engine& engine) {
  engine.SetService<AudioDevice>(std::make_unique<NullAudioDevice>());
}

}  // namespace motovia
