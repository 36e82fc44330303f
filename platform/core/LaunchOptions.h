// What the launch asks of the game for this run, for the game to read where it decides: a
// level, mode or bike given here wins over the one in a loaded save. The app sets it from
// its command line before the first scene loads; kept for the whole run; empty means "not
// asked". It lives in the engine so that the game never reaches into the app.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/core/LocalDate.h"

namespace motovia {

struct LaunchOptions {
  static inline std::optional<int> level;
  static inline std::optional<int> mode;
  static inline std::optional<int> bike;
  static inline std::optional<int> language;  // 0 English, 1 Portuguese
  static inline bool debug = false;
  static inline std::optional<LocalDate> date;  // the local date the game sees
  static inline bool network = false;           // a headless run that still uses the web
  // Picture quality (0 low, 1 medium, 2 high) and frame cap (30, 60, 0 for none).
  static inline std::optional<int> quality;
  static inline std::optional<int> fpsCap;
  // The data directory in use (see DataDirectory); empty before the app has chosen one.
  static inline std::filesystem::path dataDir;
  // Where the player's settings (preferences, controls, window, config.json) live; empty
  // means beside the saves in dataDir.
  static inline std::filesystem::path configDir;
  // Another copy of the game holds the data directory: this run reads it and writes nothing.
  static inline bool dataDirInUse = false;

  static void Reset() {
    level = mode = bike = language = quality = fpsCap = std::nullopt;
    debug = false;
    date.reset();
    network = false;
    dataDir.clear();
    configDir.clear();
    dataDirInUse = false;
  }
};

}  // namespace motovia
