// Whole-file reads and writes for everything the game and the runner keep on disk. A write
// goes to a temporary file beside the target, is flushed to the disk and renamed over the
// target, so a crash or a full disk leaves the old file or the new one, never half of one.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace motovia {

// The file's bytes; empty when it does not exist or cannot be read (the reason in *error).
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path,
                                         std::string* error = nullptr);

// Replaces the file with bytes; false (the reason in *error, the old file untouched and no
// temporary file left behind) when that cannot be done.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string* error = nullptr);

}  // namespace motovia
