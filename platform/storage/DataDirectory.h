// The directory where the game keeps its save file and its preference store. Chosen once
// per run (the runner's --data-dir, else the desktop's usual place for application data)
// and created when missing. Files in it are named plainly: a name that could reach outside
// the directory is refused. A copy of the game that finds the directory held by another
// copy opens it read-only: it reads what is there and changes nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/storage/AtomicFile.h"

namespace motovia {

class DataDirectory {
 public:
  enum class Access {
    kReadWrite,
    kReadOnly,  // another copy of the game holds the directory (see DataDirectoryLock)
  };

  // $XDG_DATA_HOME/motovia, else ~/.local/share/motovia, else a directory under the system's
  // temporary directory when neither variable says where home is.
  static std::filesystem::path DefaultPath();
  // Where the player's settings live, apart from the saves: $XDG_CONFIG_HOME/motovia, else
  // ~/.config/motovia, else beside DefaultPath() when neither variable says where home is.
  static std::filesystem::path DefaultConfigPath();
  // The settings folder of a run given that data folder (empty: none): a run given its own
  // data folder keeps its settings there too, and so touches nothing of the player's.
  static std::filesystem::path ConfigPathFor(const std::filesystem::path& dataDirFlag) {
    return dataDirFlag.empty() ? DefaultConfigPath() : dataDirFlag;
  }

  // Uses dir (DefaultPath() when empty) and creates it; when that fails ok() is false, a
  // log line says why, reads find nothing and writes fail. Temporary files that a run which
  // died mid-write left behind are removed (one log line). Read-only, the directory is
  // neither created nor cleaned, and every write and delete fails (WriteFailure::kInUse).
  static DataDirectory Open(const std::filesystem::path& dir = {},
                            Access access = Access::kReadWrite);

  bool ok() const { return ok_; }
  bool writable() const { return ok_ && access_ == Access::kReadWrite; }
  Access access() const { return access_; }
  const std::filesystem::path& path() const { return path_; }

  // Plain file names only: not empty, no '/' or '\\', no "..", no NUL.
  static bool IsValidName(std::string_view name);

  // The file's bytes; empty when it is missing, unreadable, not a regular file, larger than
  // maxBytes (each logged) or badly named (logged).
  std::optional<std::string> ReadFile(std::string_view name,
                                      std::uintmax_t maxBytes = UINTMAX_MAX) const;
  // Replaces the file as a whole (see WriteFileAtomically); false on failure, with the
  // reason in *error (or in a log line when error is null) and its kind in *failure.
  bool WriteFileAtomically(std::string_view name, std::string_view bytes,
                           std::string* error = nullptr, WriteFailure* failure = nullptr) const;
  // Called after each write that landed: a web page keeps the directory in memory and
  // copies it to the browser's own storage from here. Empty for none.
  static void SetOnWritten(std::function<void()> hook);

  // Removes the file if it is there; false and a log line when it stays.
  bool DeleteFile(std::string_view name) const;
  // Why nothing can be written here, with its kind in *failure; empty when writes may be
  // tried.
  std::string WhyNotWritable(WriteFailure* failure = nullptr) const;

 private:
  DataDirectory(std::filesystem::path path, bool ok, Access access, WriteFailure unusable)
      : path_(std::move(path)), ok_(ok), access_(access), unusable_(unusable) {}
  bool CheckName(std::string_view name, const char* what) const;

  std::filesystem::path path_;
  bool ok_ = false;
  Access access_ = Access::kReadWrite;
  WriteFailure unusable_ = WriteFailure::kNone;  // why the directory could not be made
};

}  // namespace motovia
