// Everything the game adds to the engine before its first engine is made: the engine's own
// layers, the game's art, the demo scene's types and the game's types. The game binary, the
// tests and the benchmarks all start from this one call, so none of them can run on a
// different set of types than the others.
#pragma once

namespace motovia {

// Call once at program start, before the first engine is made; a program that adds types
// of its own (tests, benchmarks) adds their registrars after it. Safe to call again.
void RegisterGame();

}  // namespace motovia
