// A small object-graph model of an MS-NRBF (.NET Remoting Binary Format) stream: the classes,
// strings and arrays it holds and how they refer to each other. NrbfReader fills it from
// bytes, NrbfWriter turns it back into bytes, NrbfSaveRecord maps it to and from the save record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>
#include "platform/core/BitCast.h"

namespace motovia {

// The primitive kinds of the format, with their numbers on the wire. 4 is unused by the
// format; Null and String name only the element type of arrays and typed members.
enum class NrbfPrimitiveType : std::uint8_t {
  Boolean = 1,
  Byte = 2,
  Char = 3,
  Decimal = 5,
  Double = 6,
  Int16 = 7,
  Int32 = 8,
  Int64 = 9,
  SByte = 10,
  Single = 11,
  TimeSpan = 12,
  DateTime = 13,
  UInt16 = 14,
  UInt32 = 15,
  UInt64 = 16,
  Null = 17,
  String = 18,
};

// What kind of value a class member (or an array element) is declared to hold.
enum class NrbfBinaryType : std::uint8_t {
  Primitive = 0,
  String = 1,
  Object = 2,
  SystemClass = 3,  // a class of the runtime's core library, named by className
  Class = 4,        // a class of another library, named by className and library
  ObjectArray = 5,
  StringArray = 6,
  PrimitiveArray = 7,
};

struct NrbfMemberType {
  NrbfBinaryType kind = NrbfBinaryType::Object;
  NrbfPrimitiveType primitive = NrbfPrimitiveType::Null;  // Primitive and PrimitiveArray only
  std::string className;                                  // SystemClass and Class only
  std::string library;                                    // Class only

  bool operator==(const NrbfMemberType&) const = default;
};

// The layout of a class: its full type name, the library that defines it (empty for the
// runtime's core library) and its members in stream order. Shared by every object of the
// layout, because the format sends a layout once and then refers to it.
struct NrbfClassInfo {
  std::string name;
  std::string library;
  std::vector<std::string> memberNames;
  // One per member when hasMemberTypes. A layout sent without types leaves this empty, and
  // every member value is then a record of its own (primitives as typed primitive records).
  std::vector<NrbfMemberType> memberTypes;
  bool hasMemberTypes = true;
};

// A member or array slot: null, a primitive, or an object of the graph.
struct NrbfValue {
  enum class Kind : std::uint8_t { Null, Primitive, Object };

  // The value's little-endian bytes, low byte first; a Char keeps its UTF-8 bytes.
  std::uint64_t bits = 0;
  std::uint32_t object = 0;  // Kind::Object: index into NrbfGraph::objects
  Kind kind = Kind::Null;
  NrbfPrimitiveType primitive = NrbfPrimitiveType::Null;

  static NrbfValue Null() { return {}; }
  static NrbfValue Int32(std::int32_t v) {
    return {static_cast<std::uint32_t>(v), 0, Kind::Primitive, NrbfPrimitiveType::Int32};
  }
  static NrbfValue Single(float v) {
    return {BitCast<std::uint32_t>(v), 0, Kind::Primitive, NrbfPrimitiveType::Single};
  }
  static NrbfValue Object(std::uint32_t index) {
    return {0, index, Kind::Object, NrbfPrimitiveType::Null};
  }

  bool IsPrimitive(NrbfPrimitiveType type) const {
    return kind == Kind::Primitive && primitive == type;
  }
  std::int32_t AsInt32() const {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
  }
  float AsSingle() const { return BitCast<float>(static_cast<std::uint32_t>(bits)); }
};

struct NrbfClass {
  std::shared_ptr<const NrbfClassInfo> info;
  std::vector<NrbfValue> values;  // one per member, in the layout's order
  // A value-type object (a struct): the format writes it in place, inside the record that
  // holds it, and nothing else may refer to it.
  bool valueType = false;
};

struct NrbfString {
  std::string text;  // UTF-8, as on the wire
};

struct NrbfArray {
  // Which record the array travels in: the three compact single-dimension forms, or the
  // general one, which also carries ranks, lower bounds and any element type.
  enum class Record : std::uint8_t { SingleObject, SingleString, SinglePrimitive, Binary };
  // The general record's own shape tag: 0 single, 1 jagged, 2 rectangular, +3 with offsets.
  Record record = Record::SingleObject;
  std::uint8_t binaryArrayType = 0;
  std::vector<std::int32_t> lengths;      // Binary only: one per rank
  std::vector<std::int32_t> lowerBounds;  // Binary with offsets only
  // The element type: Object, String or Primitive for the single forms, anything for Binary.
  NrbfMemberType elementType;
  std::vector<NrbfValue> items;  // all elements, row-major
};

using NrbfObject = std::variant<NrbfClass, NrbfString, NrbfArray>;

// A whole stream: its objects (in the order the reader met them) and which one is the root.
struct NrbfGraph {
  std::vector<NrbfObject> objects;
  std::uint32_t root = 0;
};

}  // namespace motovia
