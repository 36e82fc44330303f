#include "platform/storage/SaveFile.h"

#include <filesystem>
#include <system_error>

#include "platform/core/Debug.h"
#include "platform/storage/AtomicFile.h"

namespace motovia {

namespace fs = std::filesystem;

SaveFile::SaveFile(DataDirectory dir, std::string name)
    : dir_(std::move(dir)), name_(std::move(name)) {}

std::optional<SaveRecord> SaveFile::Read(const std::string& name, std::string* damage) const {
  if (!dir_.ok()) return std::nullopt;
  const fs::path path = dir_.path() / name;
  std::error_code ec;
  if (!fs::exists(path, ec)) return std::nullopt;
  std::string error;
  const std::optional<std::string> bytes = ReadWholeFile(path, &error);
  if (!bytes) {
    *damage = error;
    return std::nullopt;
  }
  std::optional<SaveRecord> record = ReadSaveRecord(*bytes, &error);
  if (!record) *damage = error;
  return record;
}

bool SaveFile::MoveAside(const std::string& name, const std::string& base) const {
  std::error_code ec;
  fs::path target = dir_.path() / base;
  for (int n = 2; fs::exists(target, ec) || ec; ++n) {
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
  std::string damage;
  if (std::optional<SaveRecord> record = Read(name_, &damage))
    return {Source::File, std::move(record)};
  if (damage.empty()) return {};  // no save file: a fresh game
  Debug::Log("Save file damaged: " + damage);
  const bool movedAside = MoveAside(name_, damagedName());
  // The backup takes the damaged file's place at once, so that a run that ends before its
  // first save still finds it next time.
  std::string backupDamage;
  if (std::optional<SaveRecord> record = Read(backupName(), &backupDamage)) {
    Debug::Log("Loaded the backup " + backupName());
    if (std::optional<std::string> bytes = dir_.ReadFile(backupName()); bytes && movedAside)
      dir_.WriteFileAtomically(name_, *bytes);
    return {Source::Backup, std::move(record)};
  }
  if (!backupDamage.empty()) {
    Debug::Log("Save file damaged: " + backupName() + ": " + backupDamage);
    MoveAside(backupName(), backupName() + ".damaged");
  }
  return {};
}

bool SaveFile::Save(const SaveRecord& record) const {
  if (!dir_.ok()) {
    Debug::Log("Cannot save: the data directory " + dir_.path().string() + " cannot be used");
    return false;
  }
  const std::string bytes = WriteSaveRecord(record);
  // The old save becomes the backup only when it reads: a file damaged since the load must
  // not push out a good backup. The very first save is its own backup, so that there is
  // always one to fall back on.
  const fs::path path = dir_.path() / name_;
  std::error_code ec;
  if (fs::exists(path, ec)) {
    std::string error;
    if (std::optional<std::string> old = ReadWholeFile(path, &error);
        old && ReadSaveRecord(*old, nullptr)) {
      if (!dir_.WriteFileAtomically(backupName(), *old)) return false;
    } else {
      Debug::Log("The old save does not read (" + (old ? std::string("damaged") : error) +
                 "); the backup is kept as it is");
    }
  } else if (!fs::exists(dir_.path() / backupName(), ec)) {
    if (!dir_.WriteFileAtomically(backupName(), bytes)) return false;
  }
  return dir_.WriteFileAtomically(name_, bytes);
}

}  // namespace motovia
