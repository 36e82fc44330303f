// The save record and its file form: what .NET's BinaryFormatter writes for the game's
// [Serializable] C# class SaveData, so that a file written here loads in the C# game under
// mono and the other way round.
//
// Written as (names below are the exact type and library names in the file):
//   SaveData, library "Motovia, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null",
//     with the 21 members of SaveRecord in its order, typed as the C# fields are;
//   Dictionary`2 of String to String, Int32 or Motovia.Platform.Vector2 (library
//     "Motovia.Platform, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null",
//     members x and y), as the runtime lays a dictionary out: Version, Comparer (one shared
//     GenericEqualityComparer`1 of String), HashSize and, unless empty, KeyValuePairs, an array
//     of KeyValuePair`2 written in key order;
//   List`1 of String as _items (its spare capacity null), _size and _version.
// Version, HashSize and the list's capacity are those of a collection filled entry by entry.
// A collection that is absent (std::nullopt) is written as a null.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/Math.h"
#include "platform/storage/NrbfValue.h"

namespace motovia {

// The most a save file may hold, whatever follows its message's end included: a whole game's
// save is some 20 KB, and a file far beyond that is not one of ours.
inline constexpr std::uintmax_t kMaxSaveBytes = 1 << 20;

// The members of the C# SaveData, in declaration (and file) order. A collection that the
// file holds as null, or does not hold at all, reads as std::nullopt.
struct SaveRecord {
  int curBike = 0;
  float m = 0;
  float mCheck = 0;
  int cristal = 0;
  int lastDailyReward = 0;
  int level = 0;
  std::optional<std::map<std::string, std::string>> dicBikes;
  std::optional<std::map<std::string, std::string>> dicLevels;
  std::optional<std::map<std::string, int>> dicAchiev;
  std::optional<std::map<std::string, Vector2>> dicBtsPos;
  std::optional<std::vector<std::string>> listCodes;
  int allFalls = 0;
  int allRaceFinishes = 0;
  int allBikesUnlocked = 0;
  int allCloseOvertakes = 0;
  float allMoneyEarned = 0;
  float allMoneySpent = 0;
  float allDistance = 0;
  float allTimeRacing = 0;
  float allWheelingPoints = 0;
  float allTopSpeed = 0;
};

// One member of the record: its name in the file and the field that holds it, whose type
// tells how it is written.
struct SaveMember {
  using Field = std::variant<int SaveRecord::*, float SaveRecord::*,
                             std::optional<std::map<std::string, std::string>> SaveRecord::*,
                             std::optional<std::map<std::string, int>> SaveRecord::*,
                             std::optional<std::map<std::string, Vector2>> SaveRecord::*,
                             std::optional<std::vector<std::string>> SaveRecord::*>;
  std::string_view name;
  Field field;
};

// Every member in declaration (and file) order: the one list that the writer, the reader,
// the printouts and the tests go by.
inline constexpr SaveMember kSaveMembers[] = {
    {"curBike", &SaveRecord::curBike},
    {"m", &SaveRecord::m},
    {"mCheck", &SaveRecord::mCheck},
    {"cristal", &SaveRecord::cristal},
    {"lastDailyReward", &SaveRecord::lastDailyReward},
    {"level", &SaveRecord::level},
    {"dicBikes", &SaveRecord::dicBikes},
    {"dicLevels", &SaveRecord::dicLevels},
    {"dicAchiev", &SaveRecord::dicAchiev},
    {"dicBtsPos", &SaveRecord::dicBtsPos},
    {"listCodes", &SaveRecord::listCodes},
    {"allFalls", &SaveRecord::allFalls},
    {"allRaceFinishes", &SaveRecord::allRaceFinishes},
    {"allBikesUnlocked", &SaveRecord::allBikesUnlocked},
    {"allCloseOvertakes", &SaveRecord::allCloseOvertakes},
    {"allMoneyEarned", &SaveRecord::allMoneyEarned},
    {"allMoneySpent", &SaveRecord::allMoneySpent},
    {"allDistance", &SaveRecord::allDistance},
    {"allTimeRacing", &SaveRecord::allTimeRacing},
    {"allWheelingPoints", &SaveRecord::allWheelingPoints},
    {"allTopSpeed", &SaveRecord::allTopSpeed},
};

// The file bytes of the record. Texts are written as their bytes, which should be UTF-8.
std::string WriteSaveRecord(const SaveRecord& record);

// Reads a save file: ours, or one that .NET's formatter wrote for a class named SaveData, from
// any library and in any namespace (a namespaced one must hold every member), whatever the order of
// its records, its object ids, its sharing of strings and collections, or the comparers of its
// dictionaries. Members are found by name; a number member that is missing reads as 0. A null text
// inside a collection reads as empty; a null or repeated key is an error, as it is for the runtime.
// A dictionary whose HashSize is 0 reads as empty whatever else it holds, again as for the runtime.
// The records up to the message's end alone decide what reads: bytes after it are ignored, as
// long as the whole is no more than kMaxSaveBytes; larger input is refused unread.
// On failure returns nothing and sets *error (if given) to a one-line reason. Never throws.
std::optional<SaveRecord> ReadSaveRecord(std::string_view bytes, std::string* error);

// The two halves of the above, for tests and tools that look at the graph itself.
NrbfGraph SaveRecordToGraph(const SaveRecord& record);
std::optional<SaveRecord> SaveRecordFromGraph(const NrbfGraph& graph, std::string* error);

}  // namespace motovia
