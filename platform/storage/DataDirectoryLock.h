// The hold one copy of the game has on its data directory for the whole run: an advisory
// lock on the file "motovia.lock" in it, so that a second copy started on the same directory
// knows to leave it alone (each copy's saves would otherwise write over the other's, and one
// copy's start-up would take the other's save in progress for a dead run's leftover). The
// system lets go of the lock when the process ends, however it ends; the file stays.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace motovia {

class DataDirectoryLock {
 public:
  static constexpr std::string_view kFileName = "motovia.lock";

  enum class State {
    kHeld,       // this copy holds the directory
    kInUse,      // another copy holds it
    kNotLocked,  // no lock could be had (a read-only disk, a file system without locks)
  };

  // Creates dir when missing and tries for the lock at once, without waiting.
  static DataDirectoryLock Take(const std::filesystem::path& dir);

  DataDirectoryLock() = default;
  DataDirectoryLock(DataDirectoryLock&& other) noexcept;
  DataDirectoryLock& operator=(DataDirectoryLock&& other) noexcept;
  DataDirectoryLock(const DataDirectoryLock&) = delete;
  DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;
  // Lets go of the lock.
  ~DataDirectoryLock();

  State state() const { return state_; }
  // Why there is no lock, for kNotLocked.
  const std::string& failure() const { return failure_; }

 private:
  void Release();

  int fd_ = -1;
  State state_ = State::kNotLocked;
  std::string failure_;
};

}  // namespace motovia
