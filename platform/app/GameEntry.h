// What the game gives the runner: the registration of its component types and class-wide
// state. Defined by the game (Scripts/GameTypes.cpp), called once before anything runs.
#pragma once

namespace motovia {
class TypeRegistry;
void RegisterGameTypes(TypeRegistry& registry);
}  // namespace motovia
