// MS-NRBF reader: a single pass over the records that builds the graph, then one pass that
// resolves the references. Errors unwind by an internal exception caught at the entry point.
#include "platform/storage/NrbfReader.h"

#include <cstdio>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace motovia {
namespace {

// The byte that opens each record. Bytes 18 to 20 have no name here and fail as unknown in
// FailRecord.
enum RecordType : std::uint8_t {
  kHeader = 0,
  kClassWithId = 1,
  kSystemClassWithMembers = 2,
  kClassWithMembers = 3,
  kSystemClassWithMembersAndTypes = 4,
  kClassWithMembersAndTypes = 5,
  kBinaryObjectString = 6,
  kBinaryArray = 7,
  kMemberPrimitiveTyped = 8,
  kMemberReference = 9,
  kObjectNull = 10,
  kMessageEnd = 11,
  kBinaryLibrary = 12,
  kObjectNullMultiple256 = 13,
  kObjectNullMultiple = 14,
  kArraySinglePrimitive = 15,
  kArraySingleObject = 16,
  kArraySingleString = 17,
  kMethodCall = 21,
  kMethodReturn = 22,
};

// Thrown by Parser::Fail and caught in ReadNrbf, so it does not leave this file.
struct Failure {
  std::string reason;
};

std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value & 0xFFu);
  return text;
}

// Bytes a value of the type takes on the wire; 0 for the types that are no value kind.
// Char is 1 to 4 bytes of UTF-8; this gives its least.
std::size_t PrimitiveSize(NrbfPrimitiveType type) {
  // A byte cast to the enum that matches no case reaches the 0 below, which PrimitiveTypeByte
  // takes as invalid.
  switch (type) {
    case NrbfPrimitiveType::Boolean:
    case NrbfPrimitiveType::Byte:
    case NrbfPrimitiveType::SByte:
    case NrbfPrimitiveType::Char:
      return 1;
    case NrbfPrimitiveType::Int16:
    case NrbfPrimitiveType::UInt16:
      return 2;
    case NrbfPrimitiveType::Int32:
    case NrbfPrimitiveType::UInt32:
    case NrbfPrimitiveType::Single:
      return 4;
    case NrbfPrimitiveType::Int64:
    case NrbfPrimitiveType::UInt64:
    case NrbfPrimitiveType::Double:
    case NrbfPrimitiveType::TimeSpan:
    case NrbfPrimitiveType::DateTime:
      return 8;
    case NrbfPrimitiveType::Decimal:  // text on the wire; refused when read
      // Not 0, so PrimitiveTypeByte lets the type pass and Primitive can refuse the value with its
      // own message; Items also divides by this size.
      return 1;
    case NrbfPrimitiveType::Null:
    case NrbfPrimitiveType::String:
      break;
  }
  return 0;
}

class Parser {
 public:
  // Every array slot costs memory even when a 5-byte null run fills millions of them, so the
  // slots of all arrays together are held to a few per byte read: far above what a real
  // writer needs (a list's spare capacity is at most its item count) and small enough that
  // hostile input cannot make us allocate much more than its own size. The bytes counted are
  // those read up to the end of each array, never what follows the message, so that bytes
  // after its end cannot change what reads.
  static constexpr std::uint64_t kSlotsPerByte = 4;
  static constexpr std::uint64_t kFreeSlots = 1024;
  explicit Parser(std::string_view in)
      : in_(in), slotsLeft_(kSlotsPerByte * in.size() + kFreeSlots) {}

  NrbfGraph Parse() {
    ReadHeader();
    for (;;) {
      // Input that ends without a message end record fails in U8 as truncated, so the loop cannot
      // run past the bytes.
      const std::size_t at = pos_;
      const std::uint8_t type = U8();
      if (type == kMessageEnd) break;
      switch (type) {
        case kBinaryLibrary:
          ReadLibrary(at);
          break;
        case kClassWithId:
        case kSystemClassWithMembers:
        case kClassWithMembers:
        case kSystemClassWithMembersAndTypes:
        case kClassWithMembersAndTypes:
          // Not in place: an object at top level may be the target of references and the root.
          ReadClass(type, at, false);
          break;
        case kBinaryObjectString:
          ReadStringRecord(at);
          break;
        case kBinaryArray:
        case kArraySinglePrimitive:
        case kArraySingleObject:
        case kArraySingleString:
          ReadArray(type, at);
          break;
        default:
          // Nulls, references and typed values belong in a slot, so they are refused here.
          FailRecord(type, at, "at top level");
      }
    }
    // Has to wait for the message end, as a reference may name an object that comes later.
    ResolveReferences();
    const auto root = objectById_.find(rootId_);
    if (root == objectById_.end()) Fail("the root object " + std::to_string(rootId_) + " is missing");
    if (IsValueType(root->second))
      Fail("the root object " + std::to_string(rootId_) + " lies inside another object");
    graph_.root = root->second;
    return std::move(graph_);
  }

 private:
  // A member reference, kept until every object is known: references may point forwards.
  struct PendingReference {
    // An index in graph_.objects stays right when that vector grows; a pointer would not.
    std::uint32_t holder;  // object whose slot it fills
    std::uint32_t slot;
    std::int32_t id;
    std::size_t at;
  };
  // What a slot read gave: a value, repeated count times (a null run gives count > 1).
  struct Slot {
    NrbfValue value;
    std::int32_t count = 1;
  };

  [[noreturn]] static void Fail(std::string reason) { throw Failure{std::move(reason)}; }
  [[noreturn]] static void FailAt(std::size_t at, const std::string& what) {
    Fail(what + " at byte " + std::to_string(at));
  }
  [[noreturn]] static void FailRecord(std::uint8_t type, std::size_t at, const char* where) {
    // Tested before the range check below, since both call records lie above kArraySingleString
    // and would pass for unknown.
    if (type == kMethodCall || type == kMethodReturn)
      FailAt(at, "remote call record " + Hex(type) + " is not supported");
    if (type > kArraySingleString) FailAt(at, "unknown record type " + Hex(type));
    FailAt(at, "unexpected record type " + Hex(type) + " " + where);
  }

  // --- bytes ---

  void Need(std::size_t count) const {
    // pos_ stays at or below the input size, so the subtraction cannot wrap, while pos_ + count
    // could for a huge count.
    if (in_.size() - pos_ < count) Fail("truncated at byte " + std::to_string(in_.size()));
  }
  std::size_t Left() const { return in_.size() - pos_; }

  // Gathers count bytes, low byte first: 2C 01 gives 0x012C, or 300. Callers ask for at most 8,
  // which keeps the shift below 64 bits.
  std::uint64_t Little(std::size_t count) {
    Need(count);
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
      value |= std::uint64_t{static_cast<unsigned char>(in_[pos_ + i])} << (8 * i);
    pos_ += count;
    return value;
  }
  std::uint8_t U8() { return static_cast<std::uint8_t>(Little(1)); }
  // Going through the unsigned type keeps the bit pattern: FF FF FF FF reads as -1.
  std::int32_t I32() {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(Little(4)));
  }
  // A count that must be at least 0 and can be at most the bytes left, because each counted
  // item takes at least one byte.
  std::int32_t Count(const char* what) {
    const std::size_t at = pos_;
    const std::int32_t count = I32();
    if (count < 0) FailAt(at, std::string("negative ") + what);
    // Checked before the caller reserves memory for the items. Array lengths do not come through
    // here, because one short null run can fill many slots.
    if (static_cast<std::size_t>(count) > Left())
      FailAt(at, std::string(what) + " " + std::to_string(count) + " exceeds the bytes left");
    return count;
  }

  // A length-prefixed string: the UTF-8 byte count in 7-bit groups, low group first, at
  // most 5 groups and at most 2^31 - 1, as .NET's reader requires.
  std::string Text() {
    const std::size_t at = pos_;
    std::uint32_t length = 0;
    for (int group = 0;; ++group) {
      const std::uint8_t byte = U8();
      // The fifth group starts at bit 28, so only three more bits fit below 2^31. The test also
      // refuses a continuation bit there, which ends the loop after five bytes at most.
      if (group == 4 && byte > 0x07) FailAt(at, "string length too large");
      // For AC 02 the groups are 2C and 02, so the length is 44 + 2 * 128 = 300.
      length |= std::uint32_t{byte & 0x7Fu} << (7 * group);
      if ((byte & 0x80) == 0) break;
    }
    // Comes before the copy, so a false length costs no memory.
    Need(length);
    std::string text(in_.substr(pos_, length));
    pos_ += length;
    return text;
  }

  // --- records ---

  void ReadHeader() {
    const std::uint8_t type = U8();
    if (type != kHeader) FailAt(0, "not an NRBF stream: first record type " + Hex(type));
    rootId_ = I32();
    I32();  // header id: only remoting messages use it
    const std::int32_t major = I32();
    const std::int32_t minor = I32();
    // The type byte, root id and header id take 1 + 4 + 4 bytes, so the version starts at byte 9.
    if (major != 1 || minor != 0)
      FailAt(9, "unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
  }

  void ReadLibrary(std::size_t at) {
    const std::int32_t id = I32();
    std::string name = Text();
    if (!libraries_.emplace(id, std::move(name)).second)
      FailAt(at, "library id " + std::to_string(id) + " defined twice");
  }

  // The offset passed in is that of the id, for the message. A library has to be announced before
  // the class that names it.
  const std::string& Library(std::int32_t id, std::size_t at) const {
    const auto found = libraries_.find(id);
    if (found == libraries_.end()) FailAt(at, "unknown library id " + std::to_string(id));
    return found->second;
  }

  NrbfPrimitiveType PrimitiveTypeByte(bool allowStringAndNull) {
    const std::size_t at = pos_;
    const auto type = static_cast<NrbfPrimitiveType>(U8());
    // String and Null have size 0 like an invalid byte, so they are sorted out first and judged by
    // the flag alone.
    const bool stringOrNull = type == NrbfPrimitiveType::String || type == NrbfPrimitiveType::Null;
    if (stringOrNull ? !allowStringAndNull : PrimitiveSize(type) == 0)
      FailAt(at, "invalid primitive type " + std::to_string(static_cast<int>(type)));
    return type;
  }

  // Reads a bare value, with no type byte of its own. bits holds the wire bytes unconverted: a
  // Single of 1.0 is stored as 0x3F800000.
  NrbfValue Primitive(NrbfPrimitiveType type) {
    const std::size_t at = pos_;
    NrbfValue value;
    value.kind = NrbfValue::Kind::Primitive;
    value.primitive = type;
    if (type == NrbfPrimitiveType::Decimal) FailAt(at, "decimal values are not supported");
    if (type == NrbfPrimitiveType::Char) {
      // One UTF-8 sequence; its lead byte tells its length.
      Need(1);
      // Only looked at, not consumed: Little reads the lead byte again with the rest.
      const auto lead = static_cast<unsigned char>(in_[pos_]);
      std::size_t length = 0;
      if (lead < 0x80) {
        length = 1;
      } else if (lead >= 0xC0 && lead < 0xE0) {
        length = 2;
      } else if (lead >= 0xE0 && lead < 0xF0) {
        length = 3;
      } else if (lead >= 0xF0 && lead < 0xF8) {
        length = 4;
      } else {
        // Reached by 80 to BF, which only continue a sequence, and by F8 and above.
        FailAt(at, "invalid UTF-8 in a char");
      }
      // The encoded bytes, not the code point: C3 A9 is kept as 0xA9C3.
      value.bits = Little(length);
    } else {
      value.bits = Little(PrimitiveSize(type));
    }
    return value;
  }

  // Member type info: every member's kind, then the extra info of the kinds that carry one.
  std::vector<NrbfMemberType> MemberTypes(std::size_t count) {
    std::vector<NrbfMemberType> types(count);
    for (auto& type : types) {
      const std::size_t at = pos_;
      const std::uint8_t kind = U8();
      // Refused before the cast, since ReadClass and Items choose by the kind how to read what
      // follows.
      if (kind > static_cast<std::uint8_t>(NrbfBinaryType::PrimitiveArray))
        FailAt(at, "unknown member type " + std::to_string(kind));
      type.kind = static_cast<NrbfBinaryType>(kind);
    }
    for (auto& type : types) {
      switch (type.kind) {
        case NrbfBinaryType::Primitive:
        case NrbfBinaryType::PrimitiveArray:
          type.primitive = PrimitiveTypeByte(false);
          break;
        case NrbfBinaryType::SystemClass:
          type.className = Text();
          break;
        case NrbfBinaryType::Class: {
          type.className = Text();
          const std::size_t at = pos_;
          type.library = Library(I32(), at);
          break;
        }
        default:
          break;
      }
    }
    return types;
  }

  // The index is the object's place in graph_.objects and stays valid; a reference into that
  // vector does not once another object is added. ReadClass and ReadArray therefore fetch their
  // object again by index after reading what it holds.
  std::uint32_t AddObject(std::int32_t id, NrbfObject object, std::size_t at) {
    const auto index = static_cast<std::uint32_t>(graph_.objects.size());
    if (!objectById_.emplace(id, index).second)
      FailAt(at, "object id " + std::to_string(id) + " defined twice");
    graph_.objects.push_back(std::move(object));
    return index;
  }

  // Strings and arrays cannot be value types, so references may name them wherever they were
  // written.
  bool IsValueType(std::uint32_t index) const {
    const auto* object = std::get_if<NrbfClass>(&graph_.objects[index]);
    return object != nullptr && object->valueType;
  }

  std::uint32_t ReadStringRecord(std::size_t at) {
    // Read in its own statement, because the order in which call arguments are evaluated is not
    // fixed and the id comes before the text.
    const std::int32_t id = I32();
    return AddObject(id, NrbfString{Text()}, at);
  }

  // Any of the five class records. Inside another object (inPlace) it is a value type.
  std::uint32_t ReadClass(std::uint8_t type, std::size_t at, bool inPlace) {
    const std::int32_t id = I32();
    std::shared_ptr<const NrbfClassInfo> info;
    // This record has no names or types of its own: it borrows the layout of an earlier object and
    // shares its NrbfClassInfo.
    if (type == kClassWithId) {
      const std::size_t metaAt = pos_;
      const auto found = layouts_.find(I32());
      if (found == layouts_.end()) FailAt(metaAt, "class layout of an unknown object");
      info = found->second;
      // Each member takes at least one byte. Without this test a short record that borrows a
      // layout of many members could reserve far more than the input holds.
      if (info->memberNames.size() > Left()) Fail("truncated at byte " + std::to_string(in_.size()));
    } else {
      auto fresh = std::make_shared<NrbfClassInfo>();
      fresh->name = Text();
      const std::int32_t count = Count("member count");
      fresh->memberNames.reserve(static_cast<std::size_t>(count));
      // Values are paired with names by position, so a repeated name would make a lookup by name
      // ambiguous.
      std::unordered_set<std::string> seen;
      for (std::int32_t i = 0; i < count; ++i) {
        const std::size_t nameAt = pos_;
        fresh->memberNames.push_back(Text());
        if (!seen.insert(fresh->memberNames.back()).second)
          FailAt(nameAt, "member name \"" + fresh->memberNames.back() + "\" repeated");
      }
      // The record kinds without types leave this false, and each of their values then carries a
      // record type byte.
      fresh->hasMemberTypes = type == kSystemClassWithMembersAndTypes || type == kClassWithMembersAndTypes;
      if (fresh->hasMemberTypes) fresh->memberTypes = MemberTypes(fresh->memberNames.size());
      if (type == kClassWithMembers || type == kClassWithMembersAndTypes) {
        const std::size_t libraryAt = pos_;
        fresh->library = Library(I32(), libraryAt);
      }
      info = fresh;
    }
    // Added before its values are read: references inside them need this index as their holder,
    // and an object nested in them may already borrow the layout stored on the next line.
    const std::uint32_t index = AddObject(id, NrbfClass{info, {}, inPlace}, at);
    // A borrowed layout is not stored under the new id, so a kClassWithId record has to name the
    // object that spelled the layout out.
    if (type != kClassWithId) layouts_.emplace(id, info);

    // Collected apart from graph_, whose object vector may move as nested objects are added during
    // the loop.
    std::vector<NrbfValue> values;
    values.reserve(info->memberNames.size());
    for (std::size_t i = 0; i < info->memberNames.size(); ++i) {
      // A member with a known primitive type is written bare; strings, objects and the rest come
      // as records.
      if (info->hasMemberTypes && info->memberTypes[i].kind == NrbfBinaryType::Primitive) {
        values.push_back(Primitive(info->memberTypes[i].primitive));
      } else {
        // With inArray false a null run is refused, so the count is 1 and can be dropped.
        values.push_back(ReadSlot(index, static_cast<std::uint32_t>(i), false).value);
      }
    }
    std::get<NrbfClass>(graph_.objects[index]).values = std::move(values);
    return index;
  }

  // One value record in a member or an array slot: null (or a run of nulls, in arrays), a
  // typed primitive, a reference, a string, or a value-type object written in place. Library
  // records may come first: .NET announces a library right before the first object that needs it.
  Slot ReadSlot(std::uint32_t holder, std::uint32_t slot, bool inArray) {
    // Loops only for library records; every other branch returns or fails.
    for (;;) {
      const std::size_t at = pos_;
      const std::uint8_t type = U8();
      switch (type) {
        case kBinaryLibrary:
          ReadLibrary(at);
          continue;
        case kObjectNull:
          return {};
        case kObjectNullMultiple256:
        case kObjectNullMultiple: {
          if (!inArray) FailAt(at, "null run outside an array");
          // The short form has a one-byte count, the other a signed four-byte one, so only the
          // latter can be negative.
          const std::int32_t count = type == kObjectNullMultiple256 ? U8() : I32();
          if (count < 1) FailAt(at, "null run of " + std::to_string(count));
          return {NrbfValue::Null(), count};
        }
        case kMemberReference:
          // Leaves a null in the slot until ResolveReferences puts the target there.
          references_.push_back({holder, slot, I32(), at});
          return {};
        case kMemberPrimitiveTyped:
          return {Primitive(PrimitiveTypeByte(false))};
        case kBinaryObjectString:
          return {NrbfValue::Object(ReadStringRecord(at))};
        case kClassWithId:
        case kSystemClassWithMembers:
        case kClassWithMembers:
        case kSystemClassWithMembersAndTypes:
        case kClassWithMembersAndTypes: {
          // ReadClass and ReadSlot call each other, so this bounds the stack: 64 levels pass and
          // the 65th fails. A throw skips the decrement, which does not matter because parsing
          // ends there.
          if (++depth_ > kNrbfMaxNesting)
            FailAt(at, "objects nested deeper than " + std::to_string(kNrbfMaxNesting));
          const std::uint32_t index = ReadClass(type, at, true);
          --depth_;
          return {NrbfValue::Object(index)};
        }
        default:
          FailRecord(type, at, inArray ? "in an array" : "in a member");
      }
    }
  }

  // Before an array's slots are made: what the whole input could allow, so that nothing
  // larger is allocated.
  void TakeSlots(std::uint64_t count, std::size_t at) {
    if (count > slotsLeft_) FailLargeArray(count, at);
    slotsLeft_ -= count;
    slotsTaken_ += count;
  }
  // Once the array is read: what the bytes read so far allow.
  void CheckSlots(std::uint64_t count, std::size_t at) const {
    if (slotsTaken_ > kSlotsPerByte * pos_ + kFreeSlots) FailLargeArray(count, at);
  }
  [[noreturn]] static void FailLargeArray(std::uint64_t count, std::size_t at) {
    FailAt(at, "array of " + std::to_string(count) + " items is larger than the input allows");
  }

  // The type parameter refers into graph_.objects, which ReadSlot may reallocate. It is therefore
  // read only before the slot loop and in the primitive branch, which adds no objects.
  std::vector<NrbfValue> Items(std::uint32_t holder, std::size_t count, const NrbfMemberType& type) {
    std::vector<NrbfValue> items;
    items.reserve(count);
    if (type.kind == NrbfBinaryType::Primitive) {
      // Dividing instead of multiplying cannot overflow: with 10 bytes left, 10 / 4 = 2, so three
      // Int32 items fail here.
      if (count > Left() / PrimitiveSize(type.primitive))
        Fail("truncated at byte " + std::to_string(in_.size()));
      while (items.size() < count) items.push_back(Primitive(type.primitive));
      return items;
    }
    while (items.size() < count) {
      const std::size_t at = pos_;
      // items.size() is the place the value will take, so a reference found here knows its slot.
      const Slot slot = ReadSlot(holder, static_cast<std::uint32_t>(items.size()), true);
      // A run may end with the array but not pass it: with 2 of 5 slots filled, a run of 3 fits
      // and one of 4 fails.
      if (static_cast<std::size_t>(slot.count) > count - items.size())
        FailAt(at, "null run of " + std::to_string(slot.count) + " overruns the array");
      items.insert(items.end(), static_cast<std::size_t>(slot.count), slot.value);
    }
    return items;
  }

  void ReadArray(std::uint8_t type, std::size_t at) {
    const std::int32_t id = I32();
    NrbfArray array;
    std::uint64_t count = 0;
    if (type == kBinaryArray) {
      array.record = NrbfArray::Record::Binary;
      const std::size_t shapeAt = pos_;
      array.binaryArrayType = U8();
      if (array.binaryArrayType > 5) FailAt(shapeAt, "unknown array shape " + std::to_string(array.binaryArrayType));
      const std::size_t rankAt = pos_;
      const std::int32_t rank = I32();
      if (rank < 1 || rank > 32) FailAt(rankAt, "array rank " + std::to_string(rank));
      count = 1;
      for (std::int32_t i = 0; i < rank; ++i) {
        const std::size_t lengthAt = pos_;
        const std::int32_t length = I32();
        if (length < 0) FailAt(lengthAt, "negative array length");
        array.lengths.push_back(length);
        // Capped just above the budget as it grows, so the product cannot overflow.
        const auto factor = static_cast<std::uint64_t>(length);
        count = factor != 0 && count > (slotsLeft_ + 1) / factor ? slotsLeft_ + 1 : count * factor;
      }
      if (array.binaryArrayType >= 3)
        for (std::int32_t i = 0; i < rank; ++i) array.lowerBounds.push_back(I32());
      array.elementType = MemberTypes(1).front();
    } else {
      array.record = type == kArraySingleObject   ? NrbfArray::Record::SingleObject
                     : type == kArraySingleString ? NrbfArray::Record::SingleString
                                                  : NrbfArray::Record::SinglePrimitive;
      const std::size_t lengthAt = pos_;
      const std::int32_t length = I32();
      if (length < 0) FailAt(lengthAt, "negative array length");
      count = static_cast<std::uint64_t>(length);
      array.elementType.kind = type == kArraySingleObject   ? NrbfBinaryType::Object
                               : type == kArraySingleString ? NrbfBinaryType::String
                                                            : NrbfBinaryType::Primitive;
      if (type == kArraySinglePrimitive) array.elementType.primitive = PrimitiveTypeByte(false);
    }
    TakeSlots(count, at);
    const std::uint32_t index = AddObject(id, std::move(array), at);
    auto items = Items(index, static_cast<std::size_t>(count),
                       std::get<NrbfArray>(graph_.objects[index]).elementType);
    CheckSlots(count, at);
    std::get<NrbfArray>(graph_.objects[index]).items = std::move(items);
  }

  // Runs after the last record, when the values of each holder are in place, so the slot exists.
  // Two references to one id get the same index: shared objects stay shared, and cycles are
  // possible.
  void ResolveReferences() {
    for (const PendingReference& reference : references_) {
      const auto target = objectById_.find(reference.id);
      if (target == objectById_.end())
        FailAt(reference.at, "reference to missing object " + std::to_string(reference.id));
      if (IsValueType(target->second))
        FailAt(reference.at, "reference to object " + std::to_string(reference.id) +
                                 ", which lies inside another object");
      NrbfObject& holder = graph_.objects[reference.holder];
      auto& values = std::holds_alternative<NrbfClass>(holder) ? std::get<NrbfClass>(holder).values
                                                               : std::get<NrbfArray>(holder).items;
      values[reference.slot] = NrbfValue::Object(target->second);
    }
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  std::uint64_t slotsLeft_;
  std::uint64_t slotsTaken_ = 0;
  int depth_ = 0;
  std::int32_t rootId_ = 0;
  NrbfGraph graph_;
  std::unordered_map<std::int32_t, std::uint32_t> objectById_;
  // Keyed by the id of the object whose record held the layout.
  std::unordered_map<std::int32_t, std::shared_ptr<const NrbfClassInfo>> layouts_;
  std::unordered_map<std::int32_t, std::string> libraries_;
  std::vector<PendingReference> references_;
};

}  // namespace

// Turns a Failure or a failed allocation into an empty result; error is left alone on success.
std::optional<NrbfGraph> ReadNrbf(std::string_view bytes, std::string* error) {
  try {
    return Parser(bytes).Parse();
  } catch (const Failure& failure) {
    if (error != nullptr) *error = failure.reason;
  } catch (const std::bad_alloc&) {
    if (error != nullptr) *error = "out of memory";
  }
  return std::nullopt;
}

}  // namespace motovia
