// The game's save file in the data directory, written so that nothing saved is ever lost:
// each save goes to a temporary file that is flushed and renamed over the old one, and the
// old one (when it still reads) stays beside it as NAME.bak. A file that does not read at
// load is reported, moved aside as NAME.damaged, NAME.damaged.2, NAME.damaged.3... (each
// under a number above all before it, so no damaged file is ever overwritten, and only the
// newest few are kept), and the backup is read in its place; so is the backup of a save
// that is missing. A backup that is loaded is copied back as the save, so that at every
// moment there is a save or a backup that reads. In a data directory that another copy of
// the game holds, a load reads the same files and changes none of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/storage/DataDirectory.h"
#include "platform/storage/NrbfSaveRecord.h"

namespace motovia {

class SaveFile {
 public:
  static constexpr std::string_view kDefaultName = "gamesave.save";
  // A file larger than a save can be is not read into memory to find that out.
  static constexpr std::uintmax_t kMaxBytes = kMaxSaveBytes;
  // Damaged files kept beside the save (and as many beside the backup), the newest.
  static constexpr int kKeptDamagedFiles = 5;

  explicit SaveFile(DataDirectory dir, std::string name = std::string(kDefaultName));

  // What a load found.
  enum class Source { None, File, Backup };
  struct Loaded {
    Source source = Source::None;  // None: no file (or none that reads): a fresh game
    std::optional<SaveRecord> record;
  };

  // Reads the save file; a damaged one is logged ("Save file damaged: " and the reason) and
  // moved aside. When the save is damaged or missing, the backup is read instead (logged).
  // A missing save with no backup is quiet.
  Loaded Load() const;

  // Writes the record, keeping the previous file as the backup; false (the reason in
  // *error and its kind in *failure, the old file untouched) when the save could not be
  // written. A backup that cannot be updated is logged and does not stop the save.
  bool Save(const SaveRecord& record, std::string* error = nullptr,
            WriteFailure* failure = nullptr) const;

  // Names beside the save file.
  std::string backupName() const { return name_ + ".bak"; }
  std::string damagedName() const { return name_ + ".damaged"; }
  const DataDirectory& directory() const { return dir_; }
  const std::string& name() const { return name_; }

 private:
  struct Found {
    bool present = false;  // something has the name
    std::string bytes;
    std::optional<SaveRecord> record;  // set when it reads as a save
    std::string damage;                // why it does not, when present
  };
  // What the named file holds.
  Found Read(const std::string& name) const;
  // Moves a damaged file to base, or base.N numbered one above the highest of those there,
  // then removes all but the newest kKeptDamagedFiles of them; false (logged) when it stays
  // where it is.
  bool MoveAside(const std::string& name, const std::string& base) const;
  void RemoveOldDamagedFiles(const std::string& base) const;

  DataDirectory dir_;
  std::string name_;
};

}  // namespace motovia
