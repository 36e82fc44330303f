// Registers the user-interface component types and the engine service that routes pointers.
#pragma once

namespace motovia {
class TypeRegistry;
class Engine;
void RegisterUiTypes(TypeRegistry& registry);
// Gives a new engine its user-interface system; it reads the input state, so add it after.
void AddUiService(Engine& engine);
}  // namespace motovia
