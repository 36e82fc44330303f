// The game's configuration: advertisement unit identifiers, link addresses, the gift-code
// service's address, the codes. The defaults live in scenes/config.json, one flat JSON
// object of text values; a config.json in the player's settings folder overrides single
// entries (one left in the data folder, where earlier versions read it, still counts while
// the settings folder has none).
// Read once, on first use after the app has set the data directory; kept for the run.
#pragma once

#include <filesystem>
#include <string>

namespace motovia {

struct GameConfig {
  // The value of `key`, or `fallback` (with one log line) when no file holds it.
  static std::string Get(const std::string& key, const std::string& fallback = {});
  // Where the overriding config.json lives, and where it used to (read only when dir holds
  // none); the app calls this before the first scene.
  static void SetOverrideDirectory(const std::filesystem::path& dir,
                                   const std::filesystem::path& formerDir = {});
  // Forgets what was read, so the next Get reads the files again (program reset).
  static void Reset();
};

}  // namespace motovia
