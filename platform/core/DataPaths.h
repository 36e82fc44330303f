// Where the game's own read-only files are: the scenes (with their templates, translations
// and materials) and the fonts labels are drawn in. An install keeps them in
// PREFIX/share/motovia, a build tree in share/motovia beside the binary. Not to be confused
// with the player's data directory (platform/storage/DataDirectory), which holds the saves.
//
// The folders are found at run time from where the binary itself is, so a copy installed
// under any prefix, or run from any folder, finds its own files; nothing from the source
// tree is compiled in. In order, the first that holds a scenes/ folder wins:
//   1. $MOTOVIA_DATA_DIR, when set: a choice someone made for this run wins over guesses
//      (as the last resort it would be read only by a binary that finds nothing of its own,
//      so setting it for an installed copy would silently do nothing);
//   2. the install beside the binary: BINDIR/../share/motovia (the relative path follows
//      the install's own bin and data folders);
//   3. the build tree: share/motovia in the binary's own folder;
//   4. the current folder, for a platform that cannot tell where its binary is.
// $MOTOVIA_SCENES, when set, names the scenes folder alone (tests run the binary on scenes
// of their own); the fonts are still looked for as above, and last in the system's
// DejaVu folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace motovia {

struct DataPaths {
  std::filesystem::path root;    // empty when no candidate holds a scenes/ folder
  std::filesystem::path scenes;  // NAME.json scenes, templates/, lang/, resources/
  std::filesystem::path fonts;   // DejaVuSans.ttf and DejaVuSans-Bold.ttf
  // Why the search did not go as asked (a variable that names no data folder, nothing
  // found), one line for stderr; empty when it went as asked.
  std::string note;
};

// What the search starts from: the binary's own path and the two variables.
struct DataPathsInputs {
  std::filesystem::path executable = {};                // empty when it cannot be told
  std::optional<std::string> dataDir = std::nullopt;    // MOTOVIA_DATA_DIR
  std::optional<std::string> scenesDir = std::nullopt;  // MOTOVIA_SCENES
  std::filesystem::path currentDir = ".";
};

// The candidate data folders, in the order above.
std::vector<std::filesystem::path> DataFolderCandidates(const DataPathsInputs& in);
DataPaths FindDataPaths(const DataPathsInputs& in);
// For this process: /proc/self/exe and the environment.
DataPaths FindDataPaths();

// The system's own DejaVu folder, the fonts' last resort.
inline constexpr char kSystemFontFolder[] = "/usr/share/fonts/truetype/dejavu";

}  // namespace motovia
