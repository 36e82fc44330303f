// MS-NRBF writer. The numbering copies the runtime's: one counter serves objects, value types
// and libraries, and every identity look-up takes a number from it, even the look-up of an
// object that already has one, except when the same object was the very last one looked up.
// That is why mono's ids have gaps, and why ours have the same gaps.
#include "platform/storage/NrbfWriter.h"

#include <cassert>
#include <limits>
#include <unordered_map>
#include <vector>

namespace motovia {
namespace {

// An index that stands for no object: comparing it with a real index fails, so the next look-up is
// sure to take a number.
constexpr std::uint32_t kNoObject = std::numeric_limits<std::uint32_t>::max();

// Writes one graph, breadth first. Run queues the root, and writing an object's slots queues the
// objects they refer to for the first time, while strings and value types go straight into the
// record being written. An Emitter serves for one Run, as its counter, tables and output are not
// reset.
class Emitter {
 public:
  explicit Emitter(const NrbfGraph& graph) : graph_(graph), ids_(graph.objects.size(), 0) {}

  std::string Run() {
    assert(graph_.root < graph_.objects.size());
    bool isNew = false;
    // The root must be looked up before anything else takes a number: the counter starts at 1, so
    // the root gets id 1, which the header then carries.
    const std::int32_t rootId = Lookup(graph_.root, isNew);
    U8(0);  // header: root id, header id -1 (no remoting headers), version 1.0
    I32(rootId);
    I32(-1);
    I32(1);
    I32(0);
    queue_.push_back(graph_.root);
    // Walks by index because WriteQueued appends to queue_, and a reallocation would invalidate
    // iterators.
    for (std::size_t next = 0; next < queue_.size(); ++next) WriteQueued(queue_[next]);
    U8(11);  // message end
    return std::move(out_);
  }

 private:
  struct Layout {
    std::int32_t id;  // the object whose record carried the layout
    const NrbfClassInfo* info;
  };

  // --- bytes ---

  void U8(std::uint8_t value) { out_.push_back(static_cast<char>(value)); }
  void Little(std::uint64_t value, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) U8(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  void I32(std::int32_t value) { Little(static_cast<std::uint32_t>(value), 4); }
  // The length prefix counts bytes, not characters, in groups of seven bits, lowest first, with
  // the high bit set while more follow. A length of 300 goes out as AC 02; an empty text is a
  // single 0.
  void Text(const std::string& text) {
    auto length = static_cast<std::uint32_t>(text.size());
    while (length >= 0x80) {
      U8(static_cast<std::uint8_t>(length | 0x80));
      length >>= 7;
    }
    U8(static_cast<std::uint8_t>(length));
    out_ += text;
  }

  void Primitive(const NrbfValue& value) {
    assert(value.kind == NrbfValue::Kind::Primitive);
    std::size_t size = 0;
    switch (value.primitive) {
      case NrbfPrimitiveType::Boolean:
      case NrbfPrimitiveType::Byte:
      case NrbfPrimitiveType::SByte:
        size = 1;
        break;
      case NrbfPrimitiveType::Char: {
        // The lead byte of the UTF-8 sequence sits in the low byte of bits and tells the length:
        // for bits 0xA9C3 the lead is C3, so two bytes are written, C3 A9.
        const auto lead = static_cast<std::uint8_t>(value.bits);
        size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        break;
      }
      case NrbfPrimitiveType::Int16:
      case NrbfPrimitiveType::UInt16:
        size = 2;
        break;
      case NrbfPrimitiveType::Int32:
      case NrbfPrimitiveType::UInt32:
      case NrbfPrimitiveType::Single:
        size = 4;
        break;
      default:
        size = 8;
        break;
    }
    Little(value.bits, size);
  }

  // --- numbering ---

  std::int32_t Lookup(std::uint32_t object, bool& isNew) {
    isNew = false;
    if (object == previous_) return ids_[object];
    // The number is spent before the check for a known object, which is what makes the gaps.
    // Looking up A, B, A, C from a fresh counter gives A 1 and B 2, burns 3 on the second A, and
    // gives C 4.
    const std::int32_t number = counter_++;
    previous_ = object;
    if (ids_[object] != 0) return ids_[object];
    ids_[object] = number;
    isNew = true;
    return number;
  }

  // The library's id, announcing the library with its own record the first time.
  std::int32_t LibraryId(const std::string& library) {
    // The first call for a library puts a whole record into the output, so it must come before the
    // first byte of any record that names the library. Later calls return the id and write
    // nothing.
    const auto found = libraries_.find(library);
    if (found != libraries_.end()) return found->second;
    const std::int32_t id = counter_++;
    // Forgets the last object, so looking that same object up again after a new library does cost
    // a number.
    previous_ = kNoObject;
    libraries_.emplace(library, id);
    U8(12);
    I32(id);
    Text(library);
    return id;
  }

  // --- records ---

  void WriteQueued(std::uint32_t index) {
    const NrbfObject& object = graph_.objects[index];
    // Only a root string gets here, since WriteSlot writes strings in place and never queues them.
    if (const auto* text = std::get_if<NrbfString>(&object)) {
      U8(6);
      I32(ids_[index]);
      Text(text->text);
    } else if (std::holds_alternative<NrbfClass>(object)) {
      WriteClass(index, ids_[index]);
    } else {
      WriteArray(std::get<NrbfArray>(object), ids_[index]);
    }
  }

  void WriteMemberType(const NrbfMemberType& type) {
    switch (type.kind) {
      case NrbfBinaryType::Primitive:
      case NrbfBinaryType::PrimitiveArray:
        U8(static_cast<std::uint8_t>(type.primitive));
        break;
      case NrbfBinaryType::SystemClass:
        Text(type.className);
        break;
      case NrbfBinaryType::Class:
        Text(type.className);
        // The callers have already announced this library, so the call yields just the id and no
        // record lands in the middle of this one.
        I32(LibraryId(type.library));
        break;
      default:
        break;
    }
  }

  void WriteClass(std::uint32_t index, std::int32_t id) {
    const auto& object = std::get<NrbfClass>(graph_.objects[index]);
    const NrbfClassInfo& info = *object.info;
    assert(object.values.size() == info.memberNames.size());
    assert(!info.hasMemberTypes || info.memberTypes.size() == info.memberNames.size());
    const std::int32_t libraryId = info.library.empty() ? 0 : LibraryId(info.library);

    const auto seen = layouts_.find(info.name);
    // Layouts are compared by content, not by pointer, so objects with separate but equal
    // NrbfClassInfo instances still share one.
    if (seen != layouts_.end() && seen->second.info->memberNames == info.memberNames &&
        seen->second.info->hasMemberTypes == info.hasMemberTypes &&
        seen->second.info->memberTypes == info.memberTypes) {
      U8(1);  // class with id: the layout of an earlier object
      I32(id);
      // This is the id of an object, not of a layout, and is negative if that object was a value
      // type.
      I32(seen->second.id);
    } else {
      if (info.hasMemberTypes) {
        // Libraries named by member types are announced before the record that names them.
        for (const NrbfMemberType& type : info.memberTypes)
          if (type.kind == NrbfBinaryType::Class) LibraryId(type.library);
      }
      const bool system = info.library.empty();
      U8(info.hasMemberTypes ? (system ? 4 : 5) : (system ? 2 : 3));
      I32(id);
      Text(info.name);
      I32(static_cast<std::int32_t>(info.memberNames.size()));
      for (const std::string& name : info.memberNames) Text(name);
      if (info.hasMemberTypes) {
        // All the kinds come first, then the details of those that have any. An Int32 member
        // followed by a String member gives 0 1, then 8 for the Int32 and nothing for the String.
        for (const NrbfMemberType& type : info.memberTypes) U8(static_cast<std::uint8_t>(type.kind));
        for (const NrbfMemberType& type : info.memberTypes) WriteMemberType(type);
      }
      if (!system) I32(libraryId);
      // Only the first layout of a type name is remembered, as the runtime does.
      if (seen == layouts_.end()) layouts_.emplace(info.name, Layout{id, &info});
    }
    for (std::size_t i = 0; i < object.values.size(); ++i) {
      // A primitive whose type the layout declares is bare bytes; every other value needs a record
      // that says what it is.
      if (info.hasMemberTypes && info.memberTypes[i].kind == NrbfBinaryType::Primitive) {
        Primitive(object.values[i]);
      } else {
        WriteSlot(object.values[i]);
      }
    }
  }

  void WriteSlot(const NrbfValue& value) {
    if (value.kind == NrbfValue::Kind::Null) {
      U8(10);
      return;
    }
    if (value.kind == NrbfValue::Kind::Primitive) {
      U8(8);  // typed primitive
      U8(static_cast<std::uint8_t>(value.primitive));
      Primitive(value);
      return;
    }
    assert(value.object < graph_.objects.size());
    const NrbfObject& object = graph_.objects[value.object];
    if (const auto* text = std::get_if<NrbfString>(&object)) {
      bool isNew = false;
      const std::int32_t id = Lookup(value.object, isNew);
      if (isNew) {
        U8(6);
        I32(id);
        Text(text->text);
      } else {
        U8(9);
        I32(id);
      }
      return;
    }
    // A value type is written whole at this point, by recursion, so it must not contain itself,
    // directly or through other value types.
    const auto* inPlace = std::get_if<NrbfClass>(&object);
    if (inPlace != nullptr && inPlace->valueType) {
      // A value type has no identity: it takes a number, negated, and no look-up.
      WriteClass(value.object, -counter_++);
      return;
    }
    bool isNew = false;
    const std::int32_t id = Lookup(value.object, isNew);
    // Queued on first sight only, so cycles end and no object is written twice. The reference may
    // precede the object's own record.
    if (isNew) queue_.push_back(value.object);
    U8(9);  // member reference
    I32(id);
  }

  // Writes a run of nulls in its shortest form and resets the count: one null is a plain record, 2
  // to 255 have a one-byte count, 256 and up a four-byte one. Zero writes nothing.
  void FlushNulls(std::size_t& count) {
    if (count == 1) {
      U8(10);
    } else if (count > 1 && count < 256) {
      U8(13);
      U8(static_cast<std::uint8_t>(count));
    } else if (count >= 256) {
      U8(14);
      I32(static_cast<std::int32_t>(count));
    }
    count = 0;
  }

  void WriteArray(const NrbfArray& array, std::int32_t id) {
    if (array.elementType.kind == NrbfBinaryType::Class) LibraryId(array.elementType.library);
    const auto length = static_cast<std::int32_t>(array.items.size());
    switch (array.record) {
      case NrbfArray::Record::SingleObject:
        U8(16);
        I32(id);
        I32(length);
        break;
      case NrbfArray::Record::SingleString:
        U8(17);
        I32(id);
        I32(length);
        break;
      case NrbfArray::Record::SinglePrimitive:
        U8(15);
        I32(id);
        I32(length);
        U8(static_cast<std::uint8_t>(array.elementType.primitive));
        break;
      case NrbfArray::Record::Binary:
        U8(7);
        I32(id);
        U8(array.binaryArrayType);
        I32(static_cast<std::int32_t>(array.lengths.size()));
        for (std::int32_t dimension : array.lengths) I32(dimension);
        for (std::int32_t bound : array.lowerBounds) I32(bound);
        U8(static_cast<std::uint8_t>(array.elementType.kind));
        WriteMemberType(array.elementType);
        break;
    }
    // Primitive elements follow each other without records, so such an array cannot hold a null.
    if (array.elementType.kind == NrbfBinaryType::Primitive) {
      for (const NrbfValue& item : array.items) Primitive(item);
      return;
    }
    std::size_t nulls = 0;
    for (const NrbfValue& item : array.items) {
      if (item.kind == NrbfValue::Kind::Null) {
        ++nulls;
      } else {
        // Pending nulls must go out before the item, or it would shift to an earlier index.
        FlushNulls(nulls);
        WriteSlot(item);
      }
    }
    // Trailing nulls, such as a list's spare capacity, have no item after them to flush them.
    FlushNulls(nulls);
  }

  const NrbfGraph& graph_;
  std::string out_;
  std::vector<std::int32_t> ids_;  // 0 until the object is first looked up
  // Starts at 1 because 0 in ids_ means not yet numbered.
  std::int32_t counter_ = 1;
  std::uint32_t previous_ = kNoObject;
  std::vector<std::uint32_t> queue_;
  std::unordered_map<std::string, std::int32_t> libraries_;
  std::unordered_map<std::string, Layout> layouts_;
};

}  // namespace

std::string WriteNrbf(const NrbfGraph& graph) { return Emitter(graph).Run(); }

}  // namespace motovia
