#include "platform/storage/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

namespace motovia {

namespace {

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

std::string ErrnoText(const char* what, const std::filesystem::path& path) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

std::string NotRegularText(const std::filesystem::path& path, mode_t mode) {
  return path.string() + " is " + KindOf(mode) + ", not a regular file";
}

std::string TooLargeText(const std::filesystem::path& path, std::uintmax_t maxBytes) {
  return path.string() + " holds more than " + std::to_string(maxBytes) +
         " bytes, more than such a file can be";
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// Makes the rename itself durable; a failure here loses nothing already written, so it is
// not reported.
void SyncDirectory(const std::filesystem::path& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

WriteFailure WriteFailureOf(int errnoValue) {
  switch (errnoValue) {
    case 0:
      return WriteFailure::kNone;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // a file-size limit: the write can only land where it is smaller
      return WriteFailure::kNoRoom;
    case EROFS:
    case EACCES:
    case EPERM:
      return WriteFailure::kReadOnly;
    default:
      return WriteFailure::kOther;
  }
}

std::string NotARegularFile(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
  return KindOf(st.st_mode);
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::string* error,
                                         std::uintmax_t maxBytes) {
  // Looked at before it is opened: opening a FIFO waits for a writer, and opening a device
  // can have effects of its own.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    SetError(error, ErrnoText("cannot open", path));
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    SetError(error, NotRegularText(path, st.st_mode));
    return std::nullopt;
  }
  if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
    SetError(error, TooLargeText(path, maxBytes));
    return std::nullopt;
  }
  // Something else may take the name between the look and the open: O_NONBLOCK keeps the
  // open of a FIFO from waiting, and the open file is looked at again.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    SetError(error, ErrnoText("cannot open", path));
    return std::nullopt;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (::fstat(fd, &st) != 0) {
    SetError(error, ErrnoText("cannot read", path));
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    SetError(error, NotRegularText(path, st.st_mode));
    return std::nullopt;
  }
  std::string bytes;
  if (static_cast<std::uintmax_t>(st.st_size) <= maxBytes)
    bytes.reserve(static_cast<size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetError(error, ErrnoText("cannot read", path));
      return std::nullopt;
    }
    if (n == 0) break;
    // The file may grow while it is read.
    if (static_cast<std::uintmax_t>(n) > maxBytes - bytes.size()) {
      SetError(error, TooLargeText(path, maxBytes));
      return std::nullopt;
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

std::string TemporaryNamePattern(std::string_view fileName) {
  return "." + std::string(fileName) + ".XXXXXX";
}

bool IsTemporaryNameOf(std::string_view candidate, std::string_view fileName) {
  constexpr size_t kRandomPart = 6;
  if (candidate.size() != fileName.size() + 2 + kRandomPart) return false;
  if (candidate.front() != '.' || candidate.substr(1, fileName.size()) != fileName ||
      candidate[fileName.size() + 1] != '.')
    return false;
  for (char c : candidate.substr(fileName.size() + 2))
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string* error, WriteFailure* failure) {
  auto setFailure = [failure](WriteFailure kind) {
    if (failure) *failure = kind;
  };
  setFailure(WriteFailure::kNone);
  // A rename would put a regular file in place of a device or a FIFO, which is never what
  // a write of one of our files means.
  auto refuseSpecial = [&]() {
    const std::string kind = NotARegularFile(path);
    if (kind.empty()) return false;
    SetError(error, "cannot replace " + path.string() + ": it is " + kind + ", not a regular file");
    setFailure(WriteFailure::kOther);
    return true;
  };
  if (refuseSpecial()) return false;
  const std::filesystem::path dir = path.parent_path();
  // The temporary name starts with a dot and is unique, so it neither shows in listings of
  // the game's files nor meets another writer's temporary file.
  std::string pattern = (dir / TemporaryNamePattern(path.filename().string())).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    setFailure(WriteFailureOf(errno));
    SetError(error, ErrnoText("cannot create a temporary file for", path));
    return false;
  }
  const std::filesystem::path temporary(name.data());
  // errno is read before anything else can change it.
  auto fail = [&](const char* what) {
    setFailure(WriteFailureOf(errno));
    SetError(error, ErrnoText(what, path));
    ::unlink(temporary.c_str());
    return false;
  };
  auto closeAndFail = [&](const char* what) {
    const int why = errno;
    ::close(fd);
    errno = why;
    return fail(what);
  };
  if (!WriteAll(fd, bytes)) return closeAndFail("cannot write");
  if (::fsync(fd) != 0) return closeAndFail("cannot flush");
  // mkstemp makes the file readable by its owner only; the game's files are ordinary ones.
  ::fchmod(fd, 0644);
  if (::close(fd) != 0) return fail("cannot close");
  if (refuseSpecial()) {
    ::unlink(temporary.c_str());
    return false;
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) return fail("cannot replace");
  SyncDirectory(dir);
  return true;
}

}  // namespace motovia
