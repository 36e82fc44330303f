// The save file's format against the runtime's own binary formatter: our reader reads the
// files mono's formatter wrote (tests/data/nrbf, made by make_fixtures.sh), our writer
// reproduces them byte for byte, and mono reads back what our writer writes. Damaged input
// of every kind is refused with a reason, never a crash.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/storage/AtomicFile.h"
#include "platform/core/BitCast.h"
#include "platform/storage/NrbfReader.h"
#include "platform/storage/NrbfSaveRecord.h"
#include "platform/storage/NrbfWriter.h"
#include "platform/storage/SaveFile.h"
#include "tests/MonoSaveTool.h"
#include "tests/SaveRecordSample.h"

namespace motovia {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(MOTOVIA_TEST_DATA_DIR) / "nrbf";

std::string Bytes(const fs::path& path) {
  auto bytes = ReadWholeFile(path);
  EXPECT_TRUE(bytes) << path;
  return bytes.value_or("");
}

// --- the printout SaveTool.cs makes of a SaveData, made here from a SaveRecord ---

std::string Hex(float value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", BitCast<std::uint32_t>(value));
  return text;
}

// Quoted, with everything outside printable ASCII as \uXXXX of its UTF-16 units.
std::string Quote(const std::string& text) {
  std::string out = "\"";
  auto unit = [&out](std::uint32_t u) {
    char buffer[16];  // "\\uXXXX", room for any 32-bit value
    std::snprintf(buffer, sizeof buffer, "\\u%04x", u);
    out += buffer;
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::uint32_t code = lead;
    std::size_t length = 1;
    if (lead >= 0xF0) {
      code = lead & 0x07u, length = 4;
    } else if (lead >= 0xE0) {
      code = lead & 0x0Fu, length = 3;
    } else if (lead >= 0xC0) {
      code = lead & 0x1Fu, length = 2;
    }
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
    i += length;
    if (code >= 0x20 && code <= 0x7E && code != '"' && code != '\\') {
      out += static_cast<char>(code);
    } else if (code >= 0x10000) {
      unit(0xD800 + ((code - 0x10000) >> 10));
      unit(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      unit(code);
    }
  }
  return out + "\"";
}

template <class V, class Show>
void Entries(std::ostringstream& out, std::string_view name,
             const std::optional<std::map<std::string, V>>& entries, Show show) {
  if (!entries) {
    out << name << " null\n";
    return;
  }
  out << name << ' ' << entries->size() << '\n';
  for (const auto& [key, value] : *entries) out << "  " << Quote(key) << ' ' << show(value) << '\n';
}

void PrintMember(std::ostringstream& out, std::string_view name, int value) {
  out << name << ' ' << value << '\n';
}
void PrintMember(std::ostringstream& out, std::string_view name, float value) {
  out << name << ' ' << Hex(value) << '\n';
}
void PrintMember(std::ostringstream& out, std::string_view name,
                 const std::optional<std::map<std::string, std::string>>& entries) {
  Entries(out, name, entries, Quote);
}
void PrintMember(std::ostringstream& out, std::string_view name,
                 const std::optional<std::map<std::string, int>>& entries) {
  Entries(out, name, entries, [](int v) { return std::to_string(v); });
}
void PrintMember(std::ostringstream& out, std::string_view name,
                 const std::optional<std::map<std::string, Vector2>>& entries) {
  Entries(out, name, entries, [](Vector2 v) { return Hex(v.x) + " " + Hex(v.y); });
}
void PrintMember(std::ostringstream& out, std::string_view name,
                 const std::optional<std::vector<std::string>>& codes) {
  if (!codes) {
    out << name << " null\n";
    return;
  }
  out << name << ' ' << codes->size() << '\n';
  for (const std::string& code : *codes) out << "  " << Quote(code) << '\n';
}

std::string Print(const SaveRecord& s) {
  std::ostringstream out;
  for (const SaveMember& member : kSaveMembers)
    std::visit([&](auto field) { PrintMember(out, member.name, s.*field); }, member.field);
  return out.str();
}

const std::array<const char*, 5> kFixtureNames = {"fresh", "full", "edge", "odd", "nulls"};

TEST(NrbfFixtures, OurReaderReadsWhatMonosFormatterWrote) {
  for (const char* name : kFixtureNames) {
    std::string error;
    const auto record = ReadSaveRecord(Bytes(kFixtures / (std::string(name) + ".save")), &error);
    ASSERT_TRUE(record) << name << ": " << error;
    EXPECT_EQ(Print(*record), Bytes(kFixtures / (std::string(name) + ".txt"))) << name;
  }
}

// The fixtures built as our writer builds its graph (every text once, entries in key order,
// collections filled entry by entry) come out of our writer byte for byte.
TEST(NrbfFixtures, OurWriterWritesWhatMonosFormatterWrites) {
  for (const char* name : {"fresh", "full", "edge", "nulls"}) {
    const std::string original = Bytes(kFixtures / (std::string(name) + ".save"));
    const auto record = ReadSaveRecord(original, nullptr);
    ASSERT_TRUE(record) << name;
    EXPECT_TRUE(WriteSaveRecord(*record) == original) << name;
  }
}

// What the runtime's own objects give and we never write still reads: a dictionary shared by
// two members, removed entries, other comparers, a list with room to spare.
TEST(NrbfFixtures, OddShapesReadAsTheRuntimeReadsThem) {
  const auto record = ReadSaveRecord(Bytes(kFixtures / "odd.save"), nullptr);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->dicBikes, record->dicLevels);
  EXPECT_FALSE(record->dicBikes->contains("bike3_unlocked"));
  EXPECT_EQ(record->dicBikes->at("bike99_unlocked"), "1");
  EXPECT_EQ(record->dicAchiev->size(), 2u);
  EXPECT_TRUE(record->dicBtsPos->empty());
  EXPECT_EQ(record->listCodes, (std::vector<std::string>{"777777", "777777"}));
}

TEST(NrbfRecord, EveryMemberSurvivesARoundTrip) {
  const SaveRecord r = EveryMemberSet();
  std::string error;
  const auto back = ReadSaveRecord(WriteSaveRecord(r), &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(Print(*back), Print(r));
}

// --- mono reads our files ---

// Builds the fixtures' C# tool once for all tests of the suite.
class MonoReadsOurFiles : public testing::Test {
 protected:
  static void SetUpTestSuite() { tool.Build(); }
  static void TearDownTestSuite() { tool.Remove(); }
  void SetUp() override {
    if (!tool.missing.empty()) GTEST_SKIP() << tool.missing;
    ASSERT_TRUE(tool.buildError.empty()) << tool.buildError;
  }

  // What mono's formatter reads from bytes, as SaveTool prints it.
  static std::string MonoPrint(const std::string& bytes) {
    const fs::path file = tool.dir / "ours.save";
    std::ofstream(file, std::ios::binary) << bytes;
    int status = 0;
    const std::string out = tool.Print(file, &status);
    EXPECT_EQ(status, 0) << out;
    return out;
  }

  static inline MonoSaveTool tool;
};

TEST_F(MonoReadsOurFiles, EveryFixtureAsWeWriteIt) {
  for (const char* name : kFixtureNames) {
    const auto record = ReadSaveRecord(Bytes(kFixtures / (std::string(name) + ".save")), nullptr);
    ASSERT_TRUE(record) << name;
    EXPECT_EQ(MonoPrint(WriteSaveRecord(*record)), Print(*record)) << name;
  }
}

// The record's member list against the C# class: each member under its name, in its place
// and of its type, as mono's formatter reads it back.
TEST_F(MonoReadsOurFiles, EveryMemberUnderItsOwnName) {
  const SaveRecord r = EveryMemberSet();
  EXPECT_EQ(MonoPrint(WriteSaveRecord(r)), Print(r));
}

TEST_F(MonoReadsOurFiles, AGameOfEveryShape) {
  SaveRecord r;
  r.curBike = 4;
  r.m = 500;
  r.dicBikes.emplace();
  r.dicLevels.emplace();
  r.dicAchiev.emplace();
  r.dicBtsPos.emplace();
  r.listCodes.emplace();
  // Sizes either side of the dictionary's and the list's growth steps.
  for (int n : {1, 3, 4, 7, 8, 17, 18, 89, 90, 300}) {
    for (int i = static_cast<int>(r.dicLevels->size()); i < n; ++i) {
      r.dicLevels->emplace("level" + std::to_string(i) + "_score1", std::to_string(i * 10));
      r.dicAchiev->emplace("A" + std::to_string(i), -i);
      r.dicBtsPos->emplace("bt" + std::to_string(i), Vector2(static_cast<float>(i), 0.5f));
      r.listCodes->push_back("code" + std::to_string(i % 5));
    }
    EXPECT_EQ(MonoPrint(WriteSaveRecord(r)), Print(r)) << n << " entries";
  }
}

// --- damage ---

// Every cut of a real file is refused with a reason.
TEST(NrbfDamage, EveryTruncationIsRefused) {
  for (const char* name : {"fresh", "odd"}) {
    const std::string bytes = Bytes(kFixtures / (std::string(name) + ".save"));
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
      std::string error;
      EXPECT_FALSE(ReadSaveRecord(std::string_view(bytes).substr(0, cut), &error)) << cut;
      EXPECT_FALSE(error.empty()) << cut;
    }
  }
}

// Bytes after the message's end are ignored, whatever they are, as long as the whole file
// stays within the size a save can have: the records alone decide what reads, on the path
// that reads bytes and on the one that loads the file, with or without a tail.
TEST(NrbfDamage, ATailAfterTheMessageChangesNothingUpToTheSizeBound) {
  const std::string good = Bytes(kFixtures / "full.save");
  std::string noise(5000, '\0');
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>(i * 7919 % 251);
  // A list with room for 40,000 texts and none in it, in a message of a few hundred bytes:
  // more room than so few bytes may claim.
  SaveRecord roomy;
  roomy.listCodes.emplace();
  NrbfGraph graph = SaveRecordToGraph(roomy);
  for (NrbfObject& object : graph.objects)
    if (auto* array = std::get_if<NrbfArray>(&object))
      array->items.assign(40000, NrbfValue::Null());
  const std::string roomyMessage = WriteNrbf(graph);
  const auto padded = [](const std::string& bytes, std::uintmax_t size) {
    return bytes + std::string(size - bytes.size(), 'x');
  };
  struct Case {
    const char* what;
    std::string bytes;
    const char* refused;  // empty: reads as full.save does
  };
  const Case cases[] = {
      {"no tail", good, ""},
      {"a NUL", good + std::string(1, '\0'), ""},
      {"another end record", good + "\x0B", ""},
      {"noise", good + noise, ""},
      {"a second save", good + Bytes(kFixtures / "fresh.save"), ""},
      {"up to the bound", padded(good, kMaxSaveBytes), ""},
      {"one byte past the bound", padded(good, kMaxSaveBytes + 1), "more than 1048576 bytes"},
      {"too much room", roomyMessage, "larger than the input allows"},
      {"too much room, a short tail", roomyMessage + noise.substr(0, 100),
       "larger than the input allows"},
      {"too much room, a long tail", roomyMessage + std::string(20000, 'x'),
       "larger than the input allows"},
      {"too much room, a tail to the bound", padded(roomyMessage, kMaxSaveBytes),
       "larger than the input allows"},
  };
  const std::string expected = Print(*ReadSaveRecord(good, nullptr));
  std::string pattern = (fs::temp_directory_path() / "motovia-tail-XXXXXX").string();
  const fs::path dir = mkdtemp(pattern.data());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    const std::optional<SaveRecord> read = ReadSaveRecord(c.bytes, &error);
    ASSERT_TRUE(WriteFileAtomically(dir / "gamesave.save", c.bytes));
    const SaveFile::Loaded loaded = SaveFile(DataDirectory::Open(dir)).Load();
    if (*c.refused) {
      EXPECT_FALSE(read);
      EXPECT_NE(error.find(c.refused), std::string::npos) << error;
      EXPECT_FALSE(loaded.record);
      EXPECT_TRUE(fs::exists(dir / "gamesave.save.damaged"));
    } else {
      ASSERT_TRUE(read) << error;
      EXPECT_EQ(Print(*read), expected);
      ASSERT_TRUE(loaded.record);
      EXPECT_EQ(Print(*loaded.record), expected);
    }
    fs::remove(dir / "gamesave.save.damaged");
  }
  fs::remove_all(dir);
}

// Single bytes changed anywhere in a file: read or refused, never a crash (the sanitizers
// watch); a change inside a number changes only that number.
TEST(NrbfDamage, FlippedBytesNeverCrash) {
  const std::string bytes = Bytes(kFixtures / "full.save");
  int refused = 0;
  for (std::size_t at = 0; at < bytes.size(); at += 53) {
    for (unsigned char value : {0x00, 0x7F, 0x80, 0xFF}) {
      std::string damaged = bytes;
      damaged[at] = static_cast<char>(value);
      std::string error;
      if (!ReadSaveRecord(damaged, &error)) {
        ++refused;
        EXPECT_FALSE(error.empty());
      }
    }
  }
  EXPECT_GT(refused, 0);
}

std::string Header() {
  return std::string("\x00\x01\x00\x00\x00\xFF\xFF\xFF\xFF\x01\x00\x00\x00\x00\x00\x00\x00", 17);
}
std::string I32(std::int32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * i));
  return s;
}

TEST(NrbfDamage, ForeignAndHostileStreamsAreRefusedWithTheirReason) {
  // A class record "X" (id 1) with one untyped member "a" whose value is the bytes given.
  auto oneMember = [](const std::string& value) {
    return Header() + "\x02" + I32(1) + "\x01X" + I32(1) +
           "\x01"
           "a" +
           value + "\x0B";
  };
  // Value types nested in place, each inside the last.
  std::string deep;
  for (int i = 0; i < 100; ++i)
    deep += "\x02" + I32(-2 - i) + "\x01Y" + I32(1) +
            "\x01"
            "b";
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"empty", "", "truncated"},
      {"text", "just some text, not a save", "not an NRBF stream"},
      {"zip", std::string("PK\x03\x04", 4) + std::string(40, '\0'), "not an NRBF stream"},
      {"version",
       std::string("\x00\x01\x00\x00\x00\xFF\xFF\xFF\xFF\x02\x00\x00\x00\x00\x00\x00\x00", 17) +
           "\x0B",
       "unsupported format version"},
      {"huge member count", Header() + "\x02" + I32(1) + "\x01X" + I32(0x7FFFFFFF) + "\x0B",
       "exceeds the bytes left"},
      {"huge string", oneMember("\x06" + I32(2) + "\xFF\xFF\xFF\xFF\x07"), "truncated"},
      {"huge array", Header() + "\x11" + I32(1) + I32(0x7FFFFFF0) + "\x0D\xFF\x0B",
       "larger than the input allows"},
      {"huge null run", Header() + "\x10" + I32(1) + I32(2) + "\x0E" + I32(0x7FFFFFFF) + "\x0B",
       "overruns the array"},
      {"missing object", oneMember("\x09" + I32(99)), "reference to missing object 99"},
      {"deep", Header() + deep, "nested deeper"},
      {"unknown record", oneMember("\x2A"), "unknown record type 0x2A"},
      {"root missing",
       std::string("\x00\x07\x00\x00\x00\xFF\xFF\xFF\xFF\x01\x00\x00\x00\x00\x00\x00\x00\x0B", 18),
       "the root object 7 is missing"},
      {"not a save", oneMember("\x0A"), "not a SaveData"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ReadSaveRecord(c.bytes, &error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
}

// The record's class may sit in a namespace; a class that is only called like it, or is
// namespaced without the record's members, is not a save.
TEST(NrbfRecord, TheRecordsClassIsReadInAnyNamespace) {
  SaveRecord r;
  r.m = 4321.5f;
  r.dicBikes = std::map<std::string, std::string>{{"bike1_unlocked", "1"}};
  struct Case {
    const char* name;
    bool allMembers;
    const char* reason;  // empty: read
  };
  const Case cases[] = {
      {"SaveData", true, ""},
      {"SaveData", false, ""},  // the C# game's own class, of an older version
      {"Motovia.SaveData", true, ""},
      {"Some.Game_2.SaveData", true, ""},
      {"Motovia.SaveData", false, "without a member allTopSpeed"},
      {"Outer+SaveData", true, "not a SaveData"},
      {"MySaveData", true, "not a SaveData"},
      {".SaveData", true, "not a SaveData"},
      {"Motovia..SaveData", true, "not a SaveData"},
      {"Motovia.SaveData2", true, "not a SaveData"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.allMembers ? "" : ", a member short"));
    NrbfGraph graph = SaveRecordToGraph(r);
    auto& root = std::get<NrbfClass>(graph.objects[graph.root]);
    auto info = std::make_shared<NrbfClassInfo>(*root.info);
    info->name = c.name;
    if (!c.allMembers) {
      info->memberNames.pop_back();
      info->memberTypes.pop_back();
      root.values.pop_back();
    }
    root.info = info;
    std::string error;
    const std::optional<SaveRecord> read = ReadSaveRecord(WriteNrbf(graph), &error);
    if (*c.reason) {
      EXPECT_FALSE(read);
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    } else {
      ASSERT_TRUE(read) << error;
      EXPECT_EQ(read->m, 4321.5f);
      EXPECT_EQ(read->dicBikes, r.dicBikes);
    }
  }
}

// A graph whose objects refer to each other in a ring is read as a graph (references are
// indices, nothing is followed blindly); the record's walk never loops on it.
TEST(NrbfDamage, ACycleThroughTheRecordIsRefusedNotFollowed) {
  SaveRecord r;
  r.listCodes = std::vector<std::string>{"a"};
  NrbfGraph graph = SaveRecordToGraph(r);
  // Point the list's item array at the root object itself.
  for (NrbfObject& object : graph.objects) {
    if (auto* list = std::get_if<NrbfClass>(&object);
        list && list->info->memberNames[0] == "_items")
      list->values[0] = NrbfValue::Object(graph.root);
  }
  std::string error;
  const auto read = ReadNrbf(WriteNrbf(graph), &error);
  ASSERT_TRUE(read) << error;
  EXPECT_FALSE(SaveRecordFromGraph(*read, &error));
  EXPECT_NE(error.find("listCodes's items is not an array"), std::string::npos) << error;
}

TEST(NrbfDamage, CollectionRulesOfTheRuntime) {
  SaveRecord r;
  r.dicBikes = std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}};
  const NrbfGraph good = SaveRecordToGraph(r);
  auto edit = [&good](auto change) {
    NrbfGraph graph = good;
    for (NrbfObject& object : graph.objects)
      if (auto* c = std::get_if<NrbfClass>(&object)) change(*c);
    std::string error;
    auto read = ReadSaveRecord(WriteNrbf(graph), &error);
    return std::make_pair(read, error);
  };
  {  // a table size of 0 drops the entries, as the runtime does
    auto [read, error] = edit([](NrbfClass& c) {
      if (c.info->memberNames.size() == 4 && c.info->memberNames[2] == "HashSize")
        c.values[2] = NrbfValue::Int32(0);
    });
    ASSERT_TRUE(read) << error;
    EXPECT_TRUE(read->dicBikes->empty());
  }
  {  // a repeated key: every entry keyed by the first entry's text
    std::optional<NrbfValue> first;
    auto [read, error] = edit([&first](NrbfClass& c) {
      if (!c.valueType || c.info->memberNames[0] != "key") return;
      if (!first) first = c.values[0];
      c.values[0] = *first;
    });
    EXPECT_FALSE(read);
    EXPECT_NE(error.find("holds a key twice"), std::string::npos) << error;
  }
  {  // a null key
    auto [read, error] = edit([](NrbfClass& c) {
      if (c.valueType && c.info->memberNames[0] == "key") c.values[0] = NrbfValue::Null();
    });
    EXPECT_FALSE(read);
    EXPECT_NE(error.find("null key"), std::string::npos) << error;
  }
  {  // a null value reads as empty text
    auto [read, error] = edit([](NrbfClass& c) {
      if (c.valueType && c.info->memberNames[0] == "key") c.values[1] = NrbfValue::Null();
    });
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->dicBikes->at("a"), "");
  }
  {  // a member of the wrong type
    auto [read, error] = edit([](NrbfClass& c) {
      if (c.info->name == "SaveData") {
        auto info = std::make_shared<NrbfClassInfo>(*c.info);
        info->memberTypes[0].primitive = NrbfPrimitiveType::Int64;
        c.info = info;
        c.values[0].primitive = NrbfPrimitiveType::Int64;
      }
    });
    EXPECT_FALSE(read);
    EXPECT_NE(error.find("curBike is not an Int32"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace motovia
