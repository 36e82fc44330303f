// The save record's object graph, both ways. Writing builds the graph the runtime's formatter
// would build for a SaveData whose collections were filled one entry at a time; reading walks
// whatever graph a file holds, by member names, and checks every type on the way.
#include "platform/storage/NrbfSaveRecord.h"

#include <array>
#include <bit>
#include <cctype>
#include <cstdint>
#include <limits>
#include <set>
#include <unordered_map>
#include <utility>
#include <variant>

#include "platform/storage/NrbfReader.h"
#include "platform/storage/NrbfWriter.h"

namespace motovia {
namespace {

// --- the type names the runtime writes ---

constexpr const char* kGameLibrary =
    "Motovia, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
constexpr const char* kPlatformLibrary =
    "Motovia.Platform, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
// Starts with a comma because it is appended to a bare type name. These strings are built at
// start-up in the order they stand here: kCorlib must come before kStringType, and kStringType
// before PairOf is first called for kComparerName and the rest, or the names would be built from
// strings that do not exist yet.
const std::string kCorlib =
    ", mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
const std::string kStringType = "System.String" + kCorlib;
const std::string kInt32Type = "System.Int32" + kCorlib;
const std::string kVector2Type = std::string("Motovia.Platform.Vector2, ") + kPlatformLibrary;
const std::string kGeneric = "System.Collections.Generic.";

// Gives the argument list of a two-parameter generic with texts as keys. Each argument is a full
// name with its assembly, in its own brackets inside an outer pair, because the commas within a
// name would otherwise read as separators between arguments.
std::string PairOf(const std::string& value) { return "[[" + kStringType + "],[" + value + "]]"; }
std::string DictionaryName(const std::string& value) {
  return kGeneric + "Dictionary`2" + PairOf(value);
}
std::string KeyValuePairName(const std::string& value) {
  return kGeneric + "KeyValuePair`2" + PairOf(value);
}
const std::string kComparerName = kGeneric + "GenericEqualityComparer`1[[" + kStringType + "]]";
const std::string kListName = kGeneric + "List`1[[" + kStringType + "]]";

// The name and library stay empty: for a primitive, the primitive type alone says what the member
// is.
NrbfMemberType Primitive(NrbfPrimitiveType type) {
  return {NrbfBinaryType::Primitive, type, {}, {}};
}
// For types of the runtime's own library, which are stated by name without a library. A type from
// another library needs NrbfBinaryType::Class and the library's name, as the Vector2 dictionary's
// value type shows.
NrbfMemberType SystemClass(std::string name) {
  return {NrbfBinaryType::SystemClass, NrbfPrimitiveType::Null, std::move(name), {}};
}
const NrbfMemberType kInt32 = Primitive(NrbfPrimitiveType::Int32);
const NrbfMemberType kSingle = Primitive(NrbfPrimitiveType::Single);
const NrbfMemberType kString{NrbfBinaryType::String, NrbfPrimitiveType::Null, {}, {}};

// --- how the runtime's collections grow ---

// The hash table sizes of the runtime's dictionary: the first entry makes room for 3, and a
// full table grows to the least prime of this list at or above twice the entry count, beyond
// the list to the least prime p there with (p - 1) not a multiple of 101.
constexpr std::array<std::int32_t, 72> kPrimes = {
    3,       7,       11,      17,      23,      29,      37,      47,      59,
    71,      89,      107,     131,     163,     197,     239,     293,     353,
    431,     521,     631,     761,     919,     1103,    1327,    1597,    1931,
    2333,    2801,    3371,    4049,    4861,    5839,    7013,    8419,    10103,
    12143,   14591,   17519,   21023,   25229,   30293,   36353,   43627,   52361,
    62851,   75431,   90523,   108631,  130363,  156437,  187751,  225307,  270371,
    324449,  389357,  467237,  560689,  672827,  807403,  968897,  1162687, 1395263,
    1674319, 2009191, 2411033, 2893249, 3471899, 4166287, 4999559, 5999471, 7199369};

bool IsPrime(std::int64_t n) {
  // Even numbers are settled here, with 2 as the one even prime, so the loop below needs to try
  // odd divisors only. The 64-bit type keeps d * d from overflowing for values near the Int32
  // limit.
  if (n < 2 || n % 2 == 0) return n == 2;
  for (std::int64_t d = 3; d * d <= n; d += 2)
    if (n % d == 0) return false;
  return true;
}

// The list is ascending, so the first entry that is large enough is the least one: 0 gives 3, 6
// gives 7, 14 gives 17.
std::int32_t LeastPrimeAtLeast(std::int64_t min) {
  for (std::int32_t prime : kPrimes)
    if (prime >= min) return prime;
  // Past the list, min | 1 makes the start odd and steps of 2 keep it odd. Doubling the last
  // entry, 7199369, gives 14398738, so the search starts at 14398739.
  for (std::int64_t n = min | 1; n < std::numeric_limits<std::int32_t>::max(); n += 2)
    if (IsPrime(n) && (n - 1) % 101 != 0) return static_cast<std::int32_t>(n);
  // The search stops short of the largest Int32, which is returned as the ceiling, so the result
  // always fits the HashSize member.
  return std::numeric_limits<std::int32_t>::max();
}

// Replays the insertions instead of jumping to a prime near count, since each size depends on the
// one before it. Eight entries: the first makes the size 3, the fourth finds 3 full and asks for
// at least 6, giving 7, and the eighth finds 7 full and asks for at least 14, giving 17. Exactly
// three entries stay at 3, and none gives 0, which the reader takes as an empty dictionary.
std::int32_t HashSizeFor(std::size_t count) {
  std::int64_t size = 0;
  for (std::size_t added = 0; added < count; ++added) {
    if (size == 0) {
      size = LeastPrimeAtLeast(0);
    } else if (static_cast<std::int64_t>(added) == size) {
      size = LeastPrimeAtLeast(2 * size);
    }
  }
  return static_cast<std::int32_t>(size);
}

// A list starts with no room, then room for 4, then doubles whenever it is full.
std::size_t ListCapacityFor(std::size_t count) {
  // Nothing needs no room, so 0 stays 0; 4 texts fit in 4 places, and a fifth raises the room to
  // 8.
  std::size_t capacity = 0;
  while (capacity < count) capacity = capacity == 0 ? 4 : capacity * 2;
  return capacity;
}

// --- writing ---

class GraphBuilder {
 public:
  // Builds the root first and fills it last. A builder is good for one call: the graph is moved
  // out at the end, while strings_ and comparer_ would still hold indexes into it.
  NrbfGraph Build(const SaveRecord& r) {
    auto info = std::make_shared<NrbfClassInfo>();
    info->name = "SaveData";
    info->library = kGameLibrary;
    // The root takes index 0 before any member adds its objects. It shares info with this
    // function, so the names and types added in the loop reach it without another assignment.
    graph_.objects.emplace_back(NrbfClass{info, {}, false});
    graph_.root = 0;
    // Each member's objects follow the root in member order, as the runtime numbers them.
    std::vector<NrbfValue> values;
    for (const SaveMember& member : kSaveMembers) {
      info->memberNames.emplace_back(member.name);
      // The field is a pointer to a member of SaveRecord, and its type picks the Member overload.
      // A new kind of field therefore needs an overload here and a matching Read in GraphWalker.
      std::visit(
          [&](auto field) {
            // Name, type and value are appended once per member, so position i means the same
            // member in all three lists.
            auto [type, value] = Member(r.*field);
            info->memberTypes.push_back(std::move(type));
            values.push_back(std::move(value));
          },
          member.field);
    }
    // The root is looked up again by index because the objects added in between may have moved the
    // vector's storage; a reference taken before the loop could dangle.
    std::get<NrbfClass>(graph_.objects[0]).values = std::move(values);
    return std::move(graph_);
  }

 private:
  // Returns an index, which stays valid as the graph grows, where a pointer or reference might
  // not.
  std::uint32_t Add(NrbfObject object) {
    graph_.objects.push_back(std::move(object));
    return static_cast<std::uint32_t>(graph_.objects.size() - 1);
  }

  // Equal texts share one string object, as interned texts do in the runtime.
  NrbfValue Text(const std::string& text) {
    // The sharing covers the whole graph: a code that is a key in one dictionary, a value in
    // another and an item in a list is one object with three references. An empty text also gets a
    // string object and is not turned into null.
    const auto found = strings_.find(text);
    if (found != strings_.end()) return NrbfValue::Object(found->second);
    const std::uint32_t index = Add(NrbfString{text});
    strings_.emplace(text, index);
    return NrbfValue::Object(index);
  }

  // Every vector becomes an object of its own, even when two are equal, but all of them point to
  // one class description, built on the first call and kept for later graphs too.
  NrbfValue Vector(const Vector2& p) {
    static const auto info = [] {
      auto i = std::make_shared<NrbfClassInfo>();
      i->name = "Motovia.Platform.Vector2";
      i->library = kPlatformLibrary;
      i->memberNames = {"x", "y"};
      i->memberTypes = {kSingle, kSingle};
      return std::shared_ptr<const NrbfClassInfo>(i);
    }();
    return NrbfValue::Object(
        Add(NrbfClass{info, {NrbfValue::Single(p.x), NrbfValue::Single(p.y)}, true}));
  }

  // The one comparer object every dictionary of texts shares: the runtime's default.
  NrbfValue Comparer() {
    // Made on first use, so a record whose dictionaries are all null gets no comparer object,
    // while an empty dictionary still refers to one. The class has a name and no members.
    if (!comparer_) {
      auto info = std::make_shared<NrbfClassInfo>();
      info->name = kComparerName;
      comparer_ = Add(NrbfClass{info, {}, false});
    }
    return NrbfValue::Object(*comparer_);
  }

  template <class V, class MakeValue>
  NrbfValue Dictionary(const std::optional<std::map<std::string, V>>& entries,
                       const std::string& valueTypeName, const NrbfMemberType& valueType,
                       MakeValue makeValue) {
    // A null dictionary and an empty one are different things and both survive a round trip: the
    // first is a null reference, the second an object with HashSize 0.
    if (!entries) return NrbfValue::Null();
    const std::string pairName = KeyValuePairName(valueTypeName);
    auto info = std::make_shared<NrbfClassInfo>();
    info->name = DictionaryName(valueTypeName);
    info->memberNames = {"Version", "Comparer", "HashSize"};
    info->memberTypes = {kInt32, SystemClass(kComparerName), kInt32};
    const auto count = static_cast<std::int32_t>(entries->size());
    // Version equals the count because each insertion raises it by one. With two entries the
    // values are Version 2, the comparer and HashSize 3. Braces evaluate from left to right, so a
    // new comparer enters the graph before the texts of the entries.
    std::vector<NrbfValue> values = {NrbfValue::Int32(count), Comparer(),
                                     NrbfValue::Int32(HashSizeFor(entries->size()))};
    // An empty dictionary has no KeyValuePairs member at all, rather than a null or empty one, so
    // the class description has three members or four depending on the content. That is why info
    // is built per dictionary and not shared.
    if (!entries->empty()) {
      info->memberNames.push_back("KeyValuePairs");
      info->memberTypes.push_back(SystemClass(pairName + "[]"));
      auto pairInfo = std::make_shared<NrbfClassInfo>();
      pairInfo->name = pairName;
      pairInfo->memberNames = {"key", "value"};
      pairInfo->memberTypes = {kString, valueType};
      NrbfArray array;
      // The element type is a generic class, so the general array record is needed, which states
      // that type; the string array record used for lists has no place for it.
      array.record = NrbfArray::Record::Binary;
      array.binaryArrayType = 0;
      array.lengths = {count};
      array.elementType = SystemClass(pairName);
      // The map hands out its entries sorted by key, so equal records give the same graph whatever
      // order they were filled in.
      for (const auto& [key, value] : *entries) {
        // The key's text is added before the value's object, and the pair after both. For a first
        // entry "a" to "b" the graph gains the text a, the text b and then the pair; the array and
        // the dictionary itself follow once all pairs are in.
        const NrbfValue keyValue = Text(key);
        const NrbfValue valueValue = makeValue(value);
        array.items.push_back(
            NrbfValue::Object(Add(NrbfClass{pairInfo, {keyValue, valueValue}, true})));
      }
      values.push_back(NrbfValue::Object(Add(std::move(array))));
    }
    return NrbfValue::Object(Add(NrbfClass{info, std::move(values), false}));
  }

  NrbfValue List(const std::optional<std::vector<std::string>>& codes) {
    if (!codes) return NrbfValue::Null();
    auto info = std::make_shared<NrbfClassInfo>();
    info->name = kListName;
    info->memberNames = {"_items", "_size", "_version"};
    info->memberTypes = {
        {NrbfBinaryType::StringArray, NrbfPrimitiveType::Null, {}, {}}, kInt32, kInt32};
    NrbfArray items;
    items.record = NrbfArray::Record::SingleString;
    items.elementType = kString;
    for (const std::string& code : *codes) items.items.push_back(Text(code));
    // The unused room is written too, as nulls. Five codes give eight places, the last three null,
    // and _size tells a reader where the content ends. An empty list keeps an array with no
    // places.
    items.items.resize(ListCapacityFor(codes->size()), NrbfValue::Null());
    const auto size = static_cast<std::int32_t>(codes->size());
    const NrbfValue array = NrbfValue::Object(Add(std::move(items)));
    // The size stands twice because _version, like a dictionary's Version, goes up by one with
    // each added item.
    return NrbfValue::Object(
        Add(NrbfClass{info, {array, NrbfValue::Int32(size), NrbfValue::Int32(size)}, false}));
  }

  // A member's type as the record's class states it, and its value.
  using Typed = std::pair<NrbfMemberType, NrbfValue>;
  Typed Member(int value) { return {kInt32, NrbfValue::Int32(value)}; }
  Typed Member(float value) { return {kSingle, NrbfValue::Single(value)}; }
  Typed Member(const std::optional<std::map<std::string, std::string>>& entries) {
    const std::string name = DictionaryName(kStringType);
    // The type is stated even when the value is null, so the root's class description is the same
    // whether or not the member holds a dictionary.
    return {SystemClass(name), Dictionary(entries, kStringType, kString,
                                          [this](const std::string& s) { return Text(s); })};
  }
  Typed Member(const std::optional<std::map<std::string, int>>& entries) {
    return {
        SystemClass(DictionaryName(kInt32Type)),
        Dictionary(entries, kInt32Type, kInt32, [](int value) { return NrbfValue::Int32(value); })};
  }
  Typed Member(const std::optional<std::map<std::string, Vector2>>& entries) {
    // Vector2 comes from the platform library and not the runtime's, so its type carries a library
    // name as well.
    const NrbfMemberType vector{NrbfBinaryType::Class, NrbfPrimitiveType::Null,
                                "Motovia.Platform.Vector2", kPlatformLibrary};
    return {
        SystemClass(DictionaryName(kVector2Type)),
        Dictionary(entries, kVector2Type, vector, [this](const Vector2& p) { return Vector(p); })};
  }
  Typed Member(const std::optional<std::vector<std::string>>& codes) {
    return {SystemClass(kListName), List(codes)};
  }

  NrbfGraph graph_;
  // Index in graph_ of each text added so far.
  std::unordered_map<std::string, std::uint32_t> strings_;
  // Index of the shared comparer; empty until the first dictionary that is not null.
  std::optional<std::uint32_t> comparer_;
};

// --- reading ---

struct Failure {
  // One line for the caller's error text. The type stays inside this file: it is thrown by Fail
  // and caught in SaveRecordFromGraph.
  std::string reason;
};

// Being marked as not returning lets callers use a pointer or value straight after the check that
// calls this, with no return of their own.
[[noreturn]] void Fail(std::string reason) { throw Failure{std::move(reason)}; }

// "Motovia.SaveData", "Some.Game.SaveData": SaveData inside one or more namespaces. A nested
// class ("Outer+SaveData") or a generic's argument is something else.
bool InANamespace(std::string_view name) {
  constexpr std::string_view kSuffix = ".SaveData";
  if (!name.ends_with(kSuffix)) return false;
  const std::string_view space = name.substr(0, name.size() - kSuffix.size());
  // Starts true so that ".SaveData", with nothing before its dot, is refused at the end.
  bool segmentEmpty = true;
  for (char c : space) {
    // A dot must close a segment that has at least one character, so "A..B.SaveData" fails at the
    // second dot. "A..SaveData" leaves "A." to scan and fails at the final check, since nothing
    // follows its dot.
    if (c == '.') {
      if (segmentEmpty) return false;
      segmentEmpty = true;
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
               static_cast<unsigned char>(c) >= 0x80) {
      // Bytes from 0x80 up count as name characters, so UTF-8 letters outside ASCII pass. The cast
      // to unsigned char matters because isalnum is undefined for negative values.
      segmentEmpty = false;
    } else {
      return false;
    }
  }
  return !segmentEmpty;
}

// Turns a graph into a SaveRecord without changing it. Any mismatch leaves through Fail, so the
// methods return only usable results. The graph is held by reference and must outlive the walker.
class GraphWalker {
 public:
  explicit GraphWalker(const NrbfGraph& graph) : graph_(graph) {}

  SaveRecord Walk() {
    // A root named exactly "SaveData" may lack members: a missing number reads as 0 and a missing
    // collection as nothing. A root accepted through its namespace gets no such allowance.
    const NrbfClass& root = ClassAt(graph_.root, "the root object");
    if (root.info->name != "SaveData") {
      if (!InANamespace(root.info->name))
        Fail("the root object is a " + Short(root.info->name) + ", not a SaveData");
      // A namespace widens what the name matches, so such a class must hold every member
      // of the record to be taken for one.
      for (const SaveMember& member : kSaveMembers)
        if (Member(root, member.name) == nullptr)
          Fail("the root object is a " + Short(root.info->name) + " without a member " +
               std::string(member.name));
    }
    SaveRecord r;
    // The field's type picks the Read overload, the counterpart of what Member does when writing.
    for (const SaveMember& member : kSaveMembers)
      std::visit([&](auto field) { Read(root, member.name, r.*field); }, member.field);
    return r;
  }

 private:
  static std::string Short(const std::string& name) {
    // Names come from the file and may be very long, so messages show at most the first 60 bytes
    // and an ellipsis.
    return name.size() > 60 ? name.substr(0, 60) + "..." : name;
  }

  // Checks both that the index exists and that the object there is a class, as opposed to a string
  // or an array. The text in what becomes the start of the failure message.
  const NrbfClass& ClassAt(std::uint32_t index, const std::string& what) const {
    if (index >= graph_.objects.size()) Fail(what + " is missing");
    const auto* object = std::get_if<NrbfClass>(&graph_.objects[index]);
    if (object == nullptr) Fail(what + " is not an object with members");
    return *object;
  }

  // The member's value; nothing when the class has no member of that name.
  static const NrbfValue* Member(const NrbfClass& object, std::string_view name) {
    const auto& names = object.info->memberNames;
    // Stops at the shorter of the two lists, so a description with more names than there are
    // values cannot lead past the end. If a name occurs twice, the first one counts. A member that
    // is present but null yields a pointer to a null value, not nullptr.
    for (std::size_t i = 0; i < names.size() && i < object.values.size(); ++i)
      if (names[i] == name) return &object.values[i];
    return nullptr;
  }

  static int Int(const NrbfClass& object, std::string_view name) {
    const NrbfValue* value = Member(object, name);
    // Only a missing member reads as 0. One that is present with another type, null included, is a
    // failure and is not converted.
    if (value == nullptr) return 0;
    if (!value->IsPrimitive(NrbfPrimitiveType::Int32))
      Fail("member " + std::string(name) + " is not an Int32");
    return value->AsInt32();
  }

  static float Float(const NrbfClass& object, std::string_view name) {
    const NrbfValue* value = Member(object, name);
    if (value == nullptr) return 0;
    if (!value->IsPrimitive(NrbfPrimitiveType::Single))
      Fail("member " + std::string(name) + " is not a Single");
    return value->AsSingle();
  }

  // A text in a collection; a null one reads as empty.
  std::string TextOf(const NrbfValue& value) const {
    if (value.kind == NrbfValue::Kind::Null) return {};
    // Covers both a value stored in place, such as a number, and an index past the end of the
    // graph.
    if (value.kind != NrbfValue::Kind::Object || value.object >= graph_.objects.size())
      Fail("a text in a collection is not a string");
    const auto* text = std::get_if<NrbfString>(&graph_.objects[value.object]);
    if (text == nullptr) Fail("a text in a collection is not a string");
    return text->text;
  }

  Vector2 VectorOf(const NrbfValue& value, std::string_view member) const {
    const std::string what = "a " + std::string(member) + " value";
    if (value.kind != NrbfValue::Kind::Object) Fail(what + " is not a Vector2");
    // The class name is not compared; x and y are looked up by name and must be Singles, and one
    // that is missing reads as 0.
    const NrbfClass& vector = ClassAt(value.object, what);
    return {Float(vector, "x"), Float(vector, "y")};
  }

  // The collection object a member holds; nothing when the member is null or missing.
  const NrbfClass* Collection(const NrbfClass& root, std::string_view name) const {
    const NrbfValue* value = Member(root, name);
    if (value == nullptr || value->kind == NrbfValue::Kind::Null) return nullptr;
    if (value->kind != NrbfValue::Kind::Object)
      Fail("member " + std::string(name) + " is not an object");
    return &ClassAt(value->object, "member " + std::string(name));
  }

  const NrbfArray* ArrayIn(const NrbfClass& holder, std::string_view member,
                           const std::string& what) const {
    // Missing and null both give nullptr, and the callers differ on what that means: a dictionary
    // with a table fails, while a list treats it as room for nothing.
    const NrbfValue* value = Member(holder, member);
    if (value == nullptr || value->kind == NrbfValue::Kind::Null) return nullptr;
    if (value->kind != NrbfValue::Kind::Object || value->object >= graph_.objects.size())
      Fail(what + " is not an array");
    const auto* array = std::get_if<NrbfArray>(&graph_.objects[value->object]);
    if (array == nullptr) Fail(what + " is not an array");
    return array;
  }

  // Keeps null apart from empty: nothing for a null or missing member, an empty map for a
  // dictionary without a table. Version and Comparer are not looked at, and HashSize is only
  // compared with 0.
  template <class V, class ReadValue>
  std::optional<std::map<std::string, V>> Dictionary(const NrbfClass& root, std::string_view name,
                                                     ReadValue readValue) const {
    const NrbfClass* dictionary = Collection(root, name);
    if (dictionary == nullptr) return std::nullopt;
    const std::string what = std::string(name);
    // Presence is tested separately because Int reads a missing member as 0, which would let any
    // object pass as an empty dictionary.
    if (Member(*dictionary, "HashSize") == nullptr) Fail(what + " is not a dictionary");
    std::map<std::string, V> entries;
    // The runtime rebuilds a dictionary from its pairs only when it had a table at all.
    if (Int(*dictionary, "HashSize") == 0) return entries;
    const NrbfArray* pairs = ArrayIn(*dictionary, "KeyValuePairs", what + "'s entries");
    if (pairs == nullptr) Fail(what + " has lost its entries");
    for (const NrbfValue& pair : pairs->items) {
      if (pair.kind != NrbfValue::Kind::Object) Fail(what + " holds a null entry");
      const NrbfClass& entry = ClassAt(pair.object, what + "'s entry");
      const NrbfValue* key = Member(entry, "key");
      const NrbfValue* value = Member(entry, "value");
      if (key == nullptr || value == nullptr) Fail(what + " holds an entry without key or value");
      // Has to come before TextOf, which would turn a null key into an empty text and make it look
      // like the real key "".
      if (key->kind == NrbfValue::Kind::Null) Fail(what + " holds a null key");
      std::string keyText = TextOf(*key);
      // emplace leaves an existing entry alone and reports false, so a repeated key fails here
      // instead of one of its values being dropped silently.
      if (!entries.emplace(std::move(keyText), readValue(*value)).second)
        Fail(what + " holds a key twice");
    }
    return entries;
  }

  std::optional<std::vector<std::string>> List(const NrbfClass& root, std::string_view name) const {
    const NrbfClass* list = Collection(root, name);
    if (list == nullptr) return std::nullopt;
    const std::string what = std::string(name);
    if (Member(*list, "_size") == nullptr) Fail(what + " is not a list");
    const int size = Int(*list, "_size");
    const NrbfArray* items = ArrayIn(*list, "_items", what + "'s items");
    const std::size_t room = items == nullptr ? 0 : items->items.size();
    // With _size 5 and eight places the first five are read and the rest ignored; _size 9 fails.
    // The check also bounds the reserve below and, since a missing array has room 0, ensures that
    // items is not used when it is null.
    if (size < 0 || static_cast<std::size_t>(size) > room)
      Fail(what + " claims " + std::to_string(size) + " items in room for " + std::to_string(room));
    std::vector<std::string> codes;
    codes.reserve(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i)
      codes.push_back(TextOf(items->items[static_cast<std::size_t>(i)]));
    return codes;
  }

  // Each kind of member, read into its field.
  void Read(const NrbfClass& root, std::string_view name, int& field) const {
    field = Int(root, name);
  }
  void Read(const NrbfClass& root, std::string_view name, float& field) const {
    field = Float(root, name);
  }
  void Read(const NrbfClass& root, std::string_view name,
            std::optional<std::map<std::string, std::string>>& field) const {
    field = Dictionary<std::string>(root, name, [this](const NrbfValue& v) { return TextOf(v); });
  }
  void Read(const NrbfClass& root, std::string_view name,
            std::optional<std::map<std::string, int>>& field) const {
    // The value is known to exist here, so its type is checked directly; a null or any other type
    // fails rather than reading as 0.
    field = Dictionary<int>(root, name, [name](const NrbfValue& v) {
      if (!v.IsPrimitive(NrbfPrimitiveType::Int32))
        Fail("a " + std::string(name) + " value is not an Int32");
      return v.AsInt32();
    });
  }
  void Read(const NrbfClass& root, std::string_view name,
            std::optional<std::map<std::string, Vector2>>& field) const {
    field = Dictionary<Vector2>(root, name,
                                [this, name](const NrbfValue& v) { return VectorOf(v, name); });
  }
  void Read(const NrbfClass& root, std::string_view name,
            std::optional<std::vector<std::string>>& field) const {
    field = List(root, name);
  }

  const NrbfGraph& graph_;
};

}  // namespace

// A new builder for each record, so indexes of shared texts and the comparer never carry over from
// one graph to another.
NrbfGraph SaveRecordToGraph(const SaveRecord& record) { return GraphBuilder().Build(record); }

// Returns a whole record or nothing: a failure halfway discards what was read so far. The error
// text is set only on failure and may be null if the caller does not want it. Only Failure is
// caught, so other exceptions, such as running out of memory, pass through.
std::optional<SaveRecord> SaveRecordFromGraph(const NrbfGraph& graph, std::string* error) {
  try {
    return GraphWalker(graph).Walk();
  } catch (const Failure& failure) {
    if (error != nullptr) *error = failure.reason;
  }
  return std::nullopt;
}

std::string WriteSaveRecord(const SaveRecord& record) {
  return WriteNrbf(SaveRecordToGraph(record));
}

std::optional<SaveRecord> ReadSaveRecord(std::string_view bytes, std::string* error) {
  // Tested before any parsing, so an oversized input costs no work; exactly kMaxSaveBytes is still
  // accepted.
  if (bytes.size() > kMaxSaveBytes) {
    if (error != nullptr)
      *error = "the save holds more than " + std::to_string(kMaxSaveBytes) +
               " bytes, more than such a file can be";
    return std::nullopt;
  }
  // ReadNrbf has already set the error when it returns nothing, so the next line just passes the
  // failure on.
  const std::optional<NrbfGraph> graph = ReadNrbf(bytes, error);
  if (!graph) return std::nullopt;
  // The record holds its own copies of all texts, so it stays valid after the graph is destroyed
  // on return.
  return SaveRecordFromGraph(*graph, error);
}

}  // namespace motovia
