// Registers the engine's own component types and class-wide state.
#pragma once

namespace motovia {
class TypeRegistry;
void RegisterPlatformTypes(TypeRegistry& registry);
}  // namespace motovia
