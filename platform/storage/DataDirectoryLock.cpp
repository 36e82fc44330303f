#include "platform/storage/DataDirectoryLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace motovia {

DataDirectoryLock DataDirectoryLock::Take(const std::filesystem::path& dir) {
  DataDirectoryLock lock;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::filesystem::path file = dir / kFileName;
  // flock, not fcntl: an fcntl lock goes as soon as any descriptor of the file in the
  // process is closed, and would pass to nothing a child process could keep.
  // Like every file the game opens, only a regular one: opening anything else in its place
  // neither waits nor follows a link.
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | kFlags, 0644);
  // On a read-only disk an existing lock file still takes a lock.
  if (fd < 0) fd = ::open(file.c_str(), O_RDONLY | kFlags);
  if (fd < 0) {
    lock.failure_ = "cannot open " + file.string() + ": " + std::strerror(errno);
    return lock;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    lock.failure_ = file.string() + " is not a regular file";
    ::close(fd);
    return lock;
  }
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      lock.fd_ = fd;
      lock.state_ = State::kHeld;
      return lock;
    }
    if (errno != EINTR) break;
  }
  if (errno == EWOULDBLOCK) {
    lock.state_ = State::kInUse;
  } else {
    lock.failure_ = "cannot lock " + file.string() + ": " + std::strerror(errno);
  }
  ::close(fd);
  return lock;
}

DataDirectoryLock::DataDirectoryLock(DataDirectoryLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      state_(std::exchange(other.state_, State::kNotLocked)),
      failure_(std::move(other.failure_)) {}

DataDirectoryLock& DataDirectoryLock::operator=(DataDirectoryLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    state_ = std::exchange(other.state_, State::kNotLocked);
    failure_ = std::move(other.failure_);
  }
  return *this;
}

DataDirectoryLock::~DataDirectoryLock() { Release(); }

void DataDirectoryLock::Release() {
  // Closing the only descriptor of the open file lets the lock go.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace motovia
