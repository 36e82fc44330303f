// What the game gives the program that runs it: the registration of its component types and
// class-wide state, called once at start after the engine's layers are added.
#pragma once

namespace motovia {
class TypeRegistry;
void RegisterGameTypes(TypeRegistry& registry);
}  // namespace motovia
