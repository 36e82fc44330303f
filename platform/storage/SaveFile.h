// The game's save file in the data directory, written so that nothing saved is ever lost:
// each save goes to a temporary file that is flushed and renamed over the old one, and the
// old one (when it still reads) stays beside it as NAME.bak. A file that does not read at
// load is reported, moved aside as NAME.damaged (a fresh name when that exists already, so
// no damaged file is ever overwritten), and the backup is read in its place.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/storage/DataDirectory.h"
#include "platform/storage/NrbfSaveRecord.h"

namespace motovia {

class SaveFile {
 public:
  static constexpr std::string_view kDefaultName = "gamesave.save";

  explicit SaveFile(DataDirectory dir, std::string name = std::string(kDefaultName));

  // What a load found.
  enum class Source { None, File, Backup };
  struct Loaded {
    Source source = Source::None;  // None: no file (or none that reads): a fresh game
    std::optional<SaveRecord> record;
  };

  // Reads the save file; a damaged one is logged ("Save file damaged: " and the reason),
  // moved aside, and the backup is read instead. Missing files are quiet.
  Loaded Load() const;

  // Writes the record, keeping the previous file as the backup; false (logged, the old file
  // untouched) when it could not be written.
  bool Save(const SaveRecord& record) const;

  // Names beside the save file.
  std::string backupName() const { return name_ + ".bak"; }
  std::string damagedName() const { return name_ + ".damaged"; }
  const DataDirectory& directory() const { return dir_; }
  const std::string& name() const { return name_; }

 private:
  // The record in the named file; nothing when it is missing (quiet) or damaged (*damage
  // set to the reason).
  std::optional<SaveRecord> Read(const std::string& name, std::string* damage) const;
  // Moves a damaged file to a name that holds nothing yet: base, base.2, base.3, ...; false
  // (logged) when it stays where it is.
  bool MoveAside(const std::string& name, const std::string& base) const;

  DataDirectory dir_;
  std::string name_;
};

}  // namespace motovia
