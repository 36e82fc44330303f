// Writes an object graph as an MS-NRBF (.NET Remoting Binary Format) stream, in the same
// record order, with the same object ids and the same reuse of class layouts as .NET's
// BinaryFormatter (as mono's runtime has it), so that a graph built like the runtime's own
// objects comes out byte for byte as the runtime would write it.
#pragma once

#include <string>

#include "platform/storage/NrbfValue.h"

namespace motovia {

// Serialises the graph from its root: objects reachable from the root are written breadth
// first, strings where first used, value types in place, every class layout sent once per
// type name and referred to afterwards. Objects not reachable from the root are left out.
//
// The graph must be well formed, as ReadNrbf's graphs always are: every index in range, one
// value per member (a primitive of the declared type where a member is declared primitive),
// each value-type object held by exactly one slot and nested finitely.
std::string WriteNrbf(const NrbfGraph& graph);

}  // namespace motovia
