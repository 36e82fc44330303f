#include "platform/storage/SaveFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/core/CharConv.h"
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

// The number of a damaged file among base, base.2, base.3...: 1 for base itself, none for
// any other name (base.02, base.1, base.x).
std::optional<std::uint64_t> DamagedNumber(std::string_view name, std::string_view base) {
  if (name == base) return 1;
  if (name.size() <= base.size() + 1 || !name.starts_with(base) || name[base.size()] != '.')
    return std::nullopt;
  const std::string_view digits = name.substr(base.size() + 1);
  if (digits.front() == '0') return std::nullopt;
  std::uint64_t number = 0;
  const auto [end, ec] = FromChars(digits.data(), digits.data() + digits.size(), number);
  if (ec != std::errc() || end != digits.data() + digits.size() || number < 2) return std::nullopt;
  return number;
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
  std::uint64_t highest = 0;
  for (fs::directory_iterator it(dir_.path(), ec), end; !ec && it != end; it.increment(ec))
    if (auto number = DamagedNumber(it->path().filename().string(), base))
      highest = std::max(highest, *number);
  if (ec) {
    Debug::Log("Cannot move " + name + " aside: " + ec.message());
    return false;
  }
  // Numbered above every damaged file there, the newest is always the highest number.
  fs::path target;
  do {
    if (highest == std::numeric_limits<std::uint64_t>::max()) {
      Debug::Log("Cannot move " + name + " aside: no number is left for it");
      return false;
    }
    ++highest;
    target = dir_.path() / (highest == 1 ? base : base + "." + std::to_string(highest));
  } while (Taken(target));
  fs::rename(dir_.path() / name, target, ec);
  if (ec) {
    Debug::Log("Cannot move " + name + " aside: " + ec.message());
    return false;
  }
  Debug::Log("Damaged save kept as " + target.filename().string());
  RemoveOldDamagedFiles(base);
  return true;
}

void SaveFile::RemoveOldDamagedFiles(const std::string& base) const {
  std::vector<std::pair<std::uint64_t, fs::path>> kept;
  std::error_code ec;
  for (fs::directory_iterator it(dir_.path(), ec), end; !ec && it != end; it.increment(ec)) {
    const auto number = DamagedNumber(it->path().filename().string(), base);
    std::error_code statusError;
    const fs::file_type type = fs::symlink_status(it->path(), statusError).type();
    // Only files are the game's damaged copies; a directory of such a name is left alone.
    if (number && (type == fs::file_type::regular || type == fs::file_type::symlink))
      kept.emplace_back(*number, it->path());
  }
  if (kept.size() <= static_cast<std::size_t>(kKeptDamagedFiles)) return;
  std::sort(kept.begin(), kept.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  int removed = 0;
  for (std::size_t i = kKeptDamagedFiles; i < kept.size(); ++i) {
    std::error_code removeError;
    if (fs::remove(kept[i].second, removeError)) {
      ++removed;
    } else if (removeError) {
      Debug::Log("Cannot remove the old damaged file " + kept[i].second.filename().string() + ": " +
                 removeError.message());
    }
  }
  if (removed > 0)
    Debug::Log("Removed " + std::to_string(removed) + " older damaged file" +
               (removed == 1 ? "" : "s") + "; the newest " + std::to_string(kKeptDamagedFiles) +
               " are kept");
}

SaveFile::Loaded SaveFile::Load() const {
  Found save = Read(name_);
  if (save.record) return {Source::File, std::move(save.record)};
  // In a directory another copy of the game holds, that copy's files are left as they are.
  const bool mayChange = dir_.writable();
  bool saveGone = !save.present;
  if (save.present) {
    Debug::Log("Save file damaged: " + save.damage);
    saveGone = mayChange && MoveAside(name_, damagedName());
  }
  Found backup = Read(backupName());
  if (backup.record) {
    Debug::Log("Loaded the backup " + backupName());
    // The backup is copied back as the save, not moved: until the copy is complete in its
    // place, the backup itself is there to be read. A damaged save that could not be moved
    // aside is not written over.
    if (saveGone && mayChange) {
      std::string error;
      if (!dir_.WriteFileAtomically(name_, backup.bytes, &error))
        Debug::Log("Cannot restore " + name_ + " from its backup: " + error);
    }
    return {Source::Backup, std::move(backup.record)};
  }
  if (backup.present) {
    Debug::Log("Save file damaged: " + backupName() + ": " + backup.damage);
    if (mayChange) MoveAside(backupName(), backupName() + ".damaged");
  }
  return {};
}

bool SaveFile::Save(const SaveRecord& record, std::string* error, WriteFailure* failure) const {
  if (std::string why = dir_.WhyNotWritable(failure); !why.empty()) {
    if (error) *error = std::move(why);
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
  if (dir_.WriteFileAtomically(name_, bytes, &saveError, failure)) return true;
  if (error) *error = saveError;
  return false;
}

}  // namespace motovia
