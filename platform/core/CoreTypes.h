// Registers the core's own component types and class-wide state. Each layer above registers
// its own (RegisterAudioTypes, RegisterRenderTypes, RegisterUiTypes), added by the app.
#pragma once

namespace motovia {
class TypeRegistry;
void RegisterCoreTypes(TypeRegistry& registry);
}  // namespace motovia
