#include "platform/storage/SaveFile.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "platform/core/Debug.h"
#include "platform/storage/AtomicFile.h"

namespace motovia {

namespace fs = std::filesystem;

namespace {

// Anything in the name's place, a symbolic link that leads nowhere included.
bool Taken(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

}  // namespace

SaveFile::SaveFile(DataDirectory dir, std::string name)
    : dir_(std::move(dir)), name_(std::move(name)) {}

SaveFile::Found SaveFile::Read(const std::string& name) const {
  Found found;
  if (!dir_.ok()) return found;
  const fs::path path = dir_.path() / name;
  if (!Taken(path)) return found;
  found.present = true;
  std::string error;
  std::optional<std::string> bytes = ReadWholeFile(path, &error, kMaxBytes);
  if (!bytes) {
    found.damage = error;
    return found;
  }
  found.bytes = std::move(*bytes);
  found.record = ReadSaveRecord(found.bytes, &error);
  if (!found.record) {
    found.damage = error;
  } else if (!std::isfinite(found.record->m)) {
    // No game ever gets there; a balance that is not a number would spread to every sum.
    found.record.reset();
    found.damage = "the money is not a finite number";
  }
  return found;
}

bool SaveFile::MoveAside(const std::string& name, const std::string& base) const {
  std::error_code ec;
  fs::path target = dir_.path() / base;
  for (int n = 2; Taken(target); ++n) {
    if (n > 10000) {
      Debug::Log("Cannot move " + name + " aside: too many damaged files already");
      return false;
    }
    target = dir_.path() / (base + "." + std::to_string(n));
  }
  fs::rename(dir_.path() / name, target, ec);
  if (ec) {
    Debug::Log("Cannot move " + name + " aside: " + ec.message());
    return false;
  }
  Debug::Log("Damaged save kept as " + target.filename().string());
  return true;
}

SaveFile::Loaded SaveFile::Load() const {
  Found save = Read(name_);
  if (save.record) return {Source::File, std::move(save.record)};
  bool saveGone = !save.present;
  if (save.present) {
    Debug::Log("Save file damaged: " + save.damage);
    saveGone = MoveAside(name_, damagedName());
  }
  Found backup = Read(backupName());
  if (backup.record) {
    Debug::Log("Loaded the backup " + backupName());
    // The backup is copied back as the save, not moved: until the copy is complete in its
    // place, the backup itself is there to be read. A damaged save that could not be moved
    // aside is not written over.
    if (saveGone) {
      std::string error;
      if (!dir_.WriteFileAtomically(name_, backup.bytes, &error))
        Debug::Log("Cannot restore " + name_ + " from its backup: " + error);
    }
    return {Source::Backup, std::move(backup.record)};
  }
  if (backup.present) {
    Debug::Log("Save file damaged: " + backupName() + ": " + backup.damage);
    MoveAside(backupName(), backupName() + ".damaged");
  }
  return {};
}

bool SaveFile::Save(const SaveRecord& record, std::string* error) const {
  if (!dir_.ok()) {
    if (error) *error = "the data directory " + dir_.path().string() + " cannot be used";
    return false;
  }
  const std::string bytes = WriteSaveRecord(record);
  // The old save becomes the backup only when it reads: a file damaged since the load must
  // not push out a good backup. The very first save is its own backup, so that there is
  // always one to fall back on. The backup is a second copy: when it cannot be written the
  // save still is, and the next save tries again.
  const Found old = Read(name_);
  std::string backupError;
  if (old.record) {
    if (!dir_.WriteFileAtomically(backupName(), old.bytes, &backupError))
      Debug::Log("The backup is not updated: " + backupError);
  } else if (old.present) {
    Debug::Log("The old save does not read (" + old.damage + "); the backup is kept as it is");
  } else if (!Read(backupName()).present) {
    if (!dir_.WriteFileAtomically(backupName(), bytes, &backupError))
      Debug::Log("No backup is written: " + backupError);
  }
  std::string saveError;
  if (dir_.WriteFileAtomically(name_, bytes, &saveError)) return true;
  if (error) *error = saveError;
  return false;
}

}  // namespace motovia
