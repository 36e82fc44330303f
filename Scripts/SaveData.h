// The save record: the 21 members of the file "gamesave.save", copied from the global state
// when saving and back into it when loading. A new record holds empty collections, except
// dicBikes, which it leaves absent; building the record for a save fills all five anyway.
#pragma once

#include "platform/storage/NrbfSaveRecord.h"

namespace motovia {

struct SaveData : SaveRecord {
  SaveData() {
    dicLevels.emplace();
    dicAchiev.emplace();
    dicBtsPos.emplace();
    listCodes.emplace();
  }
  explicit SaveData(SaveRecord record) : SaveRecord(std::move(record)) {}
};

}  // namespace motovia
