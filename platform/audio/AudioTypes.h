// Registers the sound component types and class-wide state, and the engine service that
// plays them (the null device until the app opens a real one).
#pragma once

namespace motovia {
class Engine;
class TypeRegistry;
void RegisterAudioTypes(TypeRegistry& registry);
void AddNullAudioService(Engine& engine);
}  // namespace motovia
