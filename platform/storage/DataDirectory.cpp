/*
 * Settles where the game's files live, then lets callers read, replace and delete them by plain
 * name. Open turns a path into an object that is returned even on failure, carrying the state and
 * the failure kind that later calls report. Reads and deletes pass through CheckName, and writes
 * and deletes ask WhyNotWritable before they touch the disk. One hook, shared by the whole
 * process, runs after a successful write or delete.
 */
#include "platform/storage/DataDirectory.h"

#include <cstdlib>
#include <system_error>

#include "platform/core/Debug.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/SaveFile.h"

namespace motovia {

namespace {

// Unset, empty and relative values all come back as an empty path, which callers take as the cue
// to try their next choice.
std::filesystem::path FromEnvironment(const char* variable) {
  const char* value = std::getenv(variable);
  if (!value || !*value) return {};
  std::filesystem::path path(value);
  // The desktop conventions only allow absolute paths here; a relative one would move with
  // the working directory, so it is treated as unset.
  return path.is_absolute() ? path : std::filesystem::path{};
}

// The files the game writes here; a temporary file of one of them that is still there when
// the directory is opened was left by a run that died mid-write.
bool IsStaleTemporaryFile(std::string_view name) {
  const std::string save(SaveFile::kDefaultName);
  // Only leftovers of the names listed here are cleared: ".controls.json.a1B2c3" matches
  // "controls.json", while the temporary file of an unlisted name stays.
  for (const std::string& own :
       {save, save + ".bak", std::string(PreferenceStore::kDefaultFileName),
        std::string("controls.json"), std::string("window.json")})
    if (IsTemporaryNameOf(name, own)) return true;
  return false;
}

// Best effort: failures are logged, not returned, so Open succeeds even when a leftover stays.
// Only the first failed removal is named.
void RemoveStaleTemporaryFiles(const std::filesystem::path& dir) {
  std::error_code ec;
  int removed = 0;
  std::string failure;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!IsStaleTemporaryFile(name)) continue;
    // Kept apart from ec, which the loop condition tests: one file that cannot be removed must not
    // end the scan.
    std::error_code removeError;
    if (!it->is_regular_file(removeError)) continue;
    // False without an error means the file was already gone, so it is neither counted nor
    // reported.
    if (std::filesystem::remove(it->path(), removeError))
      ++removed;
    else if (removeError && failure.empty())
      failure = name + ": " + removeError.message();
  }
  if (removed > 0)
    Debug::Log("Removed " + std::to_string(removed) + " temporary file" +
               (removed == 1 ? "" : "s") + " left in " + dir.string() + " by an unfinished save");
  if (!failure.empty()) Debug::Log("Cannot remove the temporary file " + failure);
}

}  // namespace

namespace {
// A function-local static is built on first use, so the hook can be set even while other statics
// are being initialised.
std::function<void()>& OnWritten() {
  static std::function<void()> hook;
  return hook;
}
}  // namespace

void DataDirectory::SetOnWritten(std::function<void()> hook) { OnWritten() = std::move(hook); }

std::filesystem::path DataDirectory::DefaultPath() {
  if (auto xdg = FromEnvironment("XDG_DATA_HOME"); !xdg.empty()) return xdg / "motovia";
  if (auto home = FromEnvironment("HOME"); !home.empty())
    return home / ".local" / "share" / "motovia";
  std::error_code ec;
  std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  return (ec ? std::filesystem::path("/tmp") : temp) / "motovia";
}

std::filesystem::path DataDirectory::DefaultConfigPath() {
  if (auto xdg = FromEnvironment("XDG_CONFIG_HOME"); !xdg.empty()) return xdg / "motovia";
  if (auto home = FromEnvironment("HOME"); !home.empty()) return home / ".config" / "motovia";
  std::error_code ec;
  std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  // The fallback name differs from DefaultPath's, so settings and saves stay apart even in the
  // temporary directory.
  return (ec ? std::filesystem::path("/tmp") : temp) / "motovia-config";
}

DataDirectory DataDirectory::Open(const std::filesystem::path& dir, Access access) {
  std::filesystem::path path = dir.empty() ? DefaultPath() : dir;
  std::error_code ec;
  // The result is ignored because it is also false when the directory already exists; only ec
  // tells of a failure.
  if (access == Access::kReadWrite) std::filesystem::create_directories(path, ec);
  if (ec || !std::filesystem::is_directory(path, ec)) {
    Debug::Log("Data directory " + path.string() +
               " cannot be used: " + (ec ? ec.message() : std::string("not a directory")));
    // On this system a file system error's value is its errno.
    const WriteFailure why = ec ? WriteFailureOf(ec.value()) : WriteFailure::kOther;
    // The path is kept even on failure, so that WhyNotWritable can name it.
    return DataDirectory(std::move(path), false, access, why);
  }
  // Only the copy that holds the directory may take what looks like a dead run's temporary
  // file: in another copy's hands it is a save being written.
  if (access == Access::kReadWrite) RemoveStaleTemporaryFiles(path);
  return DataDirectory(std::move(path), true, access, WriteFailure::kNone);
}

bool DataDirectory::IsValidName(std::string_view name) {
  // The explicit length 3 keeps the NUL in the set; built from the bare literal, the view would
  // stop before it. ".." is refused anywhere, so "a..b" fails while "a.b" passes.
  return !name.empty() && name.find_first_of(std::string_view("/\\\0", 3)) == name.npos &&
         name.find("..") == name.npos && name != ".";
}

bool DataDirectory::CheckName(std::string_view name, const char* what) const {
  if (!IsValidName(name)) {
    Debug::Log(std::string(what) + ": \"" + std::string(name) +
               "\" is not a plain file name in the data directory");
    return false;
  }
  // No log line for an unusable directory here: Open has already written one.
  return ok_;
}

std::optional<std::string> DataDirectory::ReadFile(std::string_view name,
                                                   std::uintmax_t maxBytes) const {
  if (!CheckName(name, "Cannot read")) return std::nullopt;
  const std::filesystem::path file = path_ / name;
  std::error_code ec;
  // A missing file returns quietly, without the log line that a failed read gets.
  if (!std::filesystem::exists(file, ec)) return std::nullopt;
  std::string error;
  auto bytes = ReadWholeFile(file, &error, maxBytes);
  if (!bytes) Debug::Log("Cannot read " + error);
  return bytes;
}

std::string DataDirectory::WhyNotWritable(WriteFailure* failure) const {
  auto said = [failure](WriteFailure kind, std::string why) {
    if (failure) *failure = kind;
    return why;
  };
  // Tested before the access mode, so a directory that could not be opened reports the kind Open
  // recorded, not kInUse.
  if (!ok_) return said(unusable_, "the data directory " + path_.string() + " cannot be used");
  if (access_ == Access::kReadOnly)
    return said(WriteFailure::kInUse,
                "the data directory " + path_.string() + " is in use by another copy of the game");
  return said(WriteFailure::kNone, {});
}

bool DataDirectory::WriteFileAtomically(std::string_view name, std::string_view bytes,
                                        std::string* error, WriteFailure* failure) const {
  std::string why = WhyNotWritable(failure);
  // The name is judged only once the directory is known to be writable, and the kNone just stored
  // in *failure is then overwritten.
  if (why.empty() && !IsValidName(name)) {
    why = "\"" + std::string(name) + "\" is not a plain file name in the data directory";
    if (failure) *failure = WriteFailure::kOther;
  }
  if (!why.empty()) {
    if (error)
      *error = why;
    else
      Debug::Log("Cannot write: " + why);
    return false;
  }
  std::string reason;
  // The qualifier is needed: inside the class, the member of the same name hides the free
  // function.
  if (motovia::WriteFileAtomically(path_ / name, bytes, &reason, failure)) {
    // Runs before the call returns, once the new file is in place, so the hook sees the finished
    // write.
    if (OnWritten()) OnWritten()();
    return true;
  }
  if (error)
    *error = reason;
  else
    Debug::Log("Cannot save: " + reason);
  return false;
}

bool DataDirectory::DeleteFile(std::string_view name) const {
  if (!CheckName(name, "Cannot delete")) return false;
  if (const std::string why = WhyNotWritable(nullptr); !why.empty()) {
    Debug::Log("Cannot delete " + std::string(name) + ": " + why);
    return false;
  }
  std::error_code ec;
  // Removing a file that is not there sets no error, so it counts as success and the hook still
  // runs.
  std::filesystem::remove(path_ / name, ec);
  if (ec) Debug::Log("Cannot delete " + (path_ / name).string() + ": " + ec.message());
  if (!ec && OnWritten()) OnWritten()();
  return !ec;
}

}  // namespace motovia
