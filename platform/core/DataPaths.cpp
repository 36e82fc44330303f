#include "platform/core/DataPaths.h"

#include <cstdlib>
#include <system_error>

// The install's data folder as seen from its bin folder; the build sets it from its own
// install folders, so a prefix moved as a whole keeps working.
#ifndef MOTOVIA_BIN_TO_DATA
#define MOTOVIA_BIN_TO_DATA "../share/motovia"
#endif

namespace motovia {

namespace {

namespace fs = std::filesystem;

bool IsFolder(const fs::path& p) {
  std::error_code ec;
  return !p.empty() && fs::is_directory(p, ec);
}

bool HoldsFonts(const fs::path& folder) {
  std::error_code ec;
  return fs::is_regular_file(folder / "DejaVuSans.ttf", ec) &&
         fs::is_regular_file(folder / "DejaVuSans-Bold.ttf", ec);
}

std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

fs::path ThisExecutable() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe;
}

}  // namespace

std::vector<fs::path> DataFolderCandidates(const DataPathsInputs& in) {
  std::vector<fs::path> out;
  if (in.dataDir) out.emplace_back(*in.dataDir);
  if (!in.executable.empty()) {
    const fs::path bin = in.executable.parent_path();
    out.push_back((bin / MOTOVIA_BIN_TO_DATA).lexically_normal());
    out.push_back(bin / "share" / "motovia");
  }
  out.push_back(in.currentDir);
  return out;
}

DataPaths FindDataPaths(const DataPathsInputs& in) {
  DataPaths found;
  const std::vector<fs::path> candidates = DataFolderCandidates(in);
  for (const fs::path& c : candidates)
    if (IsFolder(c / "scenes")) {
      found.root = c;
      break;
    }
  if (in.dataDir && found.root != fs::path(*in.dataDir))
    found.note = "MOTOVIA_DATA_DIR=" + *in.dataDir + " holds no scenes/ folder; not used";

  if (in.scenesDir) {
    found.scenes = *in.scenesDir;
  } else if (!found.root.empty()) {
    found.scenes = found.root / "scenes";
  } else {
    // Said once, with every place looked in; the run then fails on its first scene.
    std::string where;
    for (const fs::path& c : candidates) where += (where.empty() ? "" : ", ") + c.string();
    if (!found.note.empty()) found.note += "; ";
    found.note += "the game's files (a scenes/ folder) are in none of " + where +
                  "; set MOTOVIA_DATA_DIR to the folder that holds them";
    found.scenes = "scenes";
  }

  // The fonts may come from a later candidate than the scenes: a data folder of one's own
  // need not carry its own copy of them.
  found.fonts = kSystemFontFolder;
  for (const fs::path& c : candidates)
    if (HoldsFonts(c / "fonts")) {
      found.fonts = c / "fonts";
      break;
    }
  return found;
}

DataPaths FindDataPaths() {
  std::error_code ec;
  fs::path here = fs::current_path(ec);
  return FindDataPaths(DataPathsInputs{.executable = ThisExecutable(),
                                       .dataDir = Variable("MOTOVIA_DATA_DIR"),
                                       .scenesDir = Variable("MOTOVIA_SCENES"),
                                       .currentDir = ec ? fs::path(".") : here});
}

}  // namespace motovia
