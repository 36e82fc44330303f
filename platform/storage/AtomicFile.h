// Whole-file reads and writes for everything the game and the runner keep on disk. A write
// goes to a temporary file beside the target, is flushed to the disk and renamed over the
// target, so a crash or a full disk leaves the old file or the new one, never half of one.
// Only regular files are read or replaced: a FIFO, a device or a directory in a file's place
// is refused with a reason, never opened in a way that could block or touch it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace motovia {

constexpr std::uintmax_t kNoSizeLimit = std::numeric_limits<std::uintmax_t>::max();

// Why a write did not land, told apart where the player can do something about it.
enum class WriteFailure {
  kNone,
  kNoRoom,    // the disk or the quota is full, or the file would pass a size limit
  kReadOnly,  // a read-only disk, or no permission to write there
  kInUse,     // another copy of the game holds the data directory
  kOther,     // anything else: an input/output error, something else in the file's place...
};

// The kind of failure an errno value of a failed open, write, flush or rename means.
WriteFailure WriteFailureOf(int errnoValue);

// The file's bytes; empty when it does not exist, is not a regular file, holds more than
// maxBytes or cannot be read (the reason in *error).
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path,
                                         std::string* error = nullptr,
                                         std::uintmax_t maxBytes = kNoSizeLimit);

// Replaces the file with bytes; false (the reason in *error and its kind in *failure, the
// old file untouched and no temporary file left behind) when that cannot be done, or when
// something other than a regular file has the name.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string* error = nullptr, WriteFailure* failure = nullptr);

// What is at path when it is there and is not a regular file ("a directory", "a FIFO", "a
// device"...); empty for a regular file or nothing at all. Symbolic links are followed.
std::string NotARegularFile(const std::filesystem::path& path);

// The name a write of path uses for its temporary file, with the six characters mkstemp
// replaces: ".NAME.XXXXXX" beside it.
std::string TemporaryNamePattern(std::string_view fileName);

// Whether a file name is one of those temporary names for fileName.
bool IsTemporaryNameOf(std::string_view candidate, std::string_view fileName);

}  // namespace motovia
