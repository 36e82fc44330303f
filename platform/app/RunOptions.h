// What the command line asks of the game for this run, for the game to read where it
// decides: a level, mode or bike given here wins over the one in a loaded save. Set by the
// runner before the first scene loads; kept for the whole run; empty means "not asked".
#pragma once

#include <filesystem>
#include <optional>

namespace motovia {

class TypeRegistry;

struct RunOptions {
  static inline std::optional<int> level;
  static inline std::optional<int> mode;
  static inline std::optional<int> bike;
  static inline std::optional<int> language;  // 0 English, 1 Portuguese
  static inline bool debug = false;
  // The data directory in use (see DataDirectory); empty before the runner has chosen one.
  static inline std::filesystem::path dataDir;

  static void Reset() {
    level = mode = bike = language = std::nullopt;
    debug = false;
    dataDir.clear();
  }
};

// Lets ResetProgramState clear RunOptions; added as a registrar wherever a program (the
// game binary, a test program) sets them.
void RegisterRunOptions(TypeRegistry& registry);

}  // namespace motovia
