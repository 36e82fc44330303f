// Reads an MS-NRBF (.NET Remoting Binary Format) stream into an object graph. The bytes come
// from a file on the device, so nothing in them is trusted: every length and count is checked
// against the bytes left before anything is allocated, and damage gives a reason, never a crash.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/storage/NrbfValue.h"

namespace motovia {

// Objects written inside other objects (value types) may nest this deep; deeper input is
// refused rather than followed, so hostile input cannot exhaust the stack.
inline constexpr int kNrbfMaxNesting = 64;

// Reads one serialised object graph from bytes: the header, records up to the message end
// (bytes after it are ignored, as .NET does), every reference resolved. On failure returns
// nothing and, if error is given, sets it to a one-line reason such as "truncated at byte
// 1234" or "unknown record type 0x2A at byte 77". Never throws.
//
// Besides the format's own rules it refuses what no .NET writer produces and what would make
// the graph ambiguous: duplicate object ids, references to objects that were written inside
// another object, null runs outside arrays, and decimal values (which nothing we read uses).
std::optional<NrbfGraph> ReadNrbf(std::string_view bytes, std::string* error);

}  // namespace motovia
