// The app sits on top of every layer of the engine, so it is the one that hands each layer's
// registration to the core: the component types of sound, drawing and the user interface,
// and the services every engine runs (input first: the user interface reads it in the same
// step). Call once at program start, before the game's own registrar.
#pragma once

namespace motovia {
void AddPlatformLayers();
}  // namespace motovia
