/*
 * Builds one map of text settings from up to three JSON files and answers lookups from it. The
 * files go into the same map from lowest to highest priority, so a later file replaces single keys
 * and leaves the rest. Changing the directories drops the map, and the next lookup rebuilds it.
 */
#include "platform/core/GameConfig.h"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"

namespace motovia {

namespace {

// A configuration file is a few hundred bytes; anything far larger is not one of ours.
constexpr std::uintmax_t kMaxConfigBytes = 256 * 1024;

std::filesystem::path g_overrideDir;
std::filesystem::path g_formerDir;
// Unset means not read yet; an empty map means the files gave nothing, and they are not tried
// again.
std::optional<std::map<std::string, std::string>> g_values;

// Adds the text entries of one file; a missing file is fine, a bad one is logged and skipped.
void ReadInto(const std::filesystem::path& path, std::map<std::string, std::string>& values) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return;
  // On failure file_size returns the largest uintmax_t, so a file whose size cannot be read is
  // refused here too.
  if (!std::filesystem::is_regular_file(path, ec) ||
      std::filesystem::file_size(path, ec) > kMaxConfigBytes) {
    Debug::Log("Config: " + path.string() + " is not a small regular file; ignored");
    return;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions off, malformed text yields a discarded value, which is not an object, so the
  // next check catches it.
  const nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
  if (!json.is_object()) {
    Debug::Log("Config: " + path.string() + " is not a JSON object; ignored");
    return;
  }
  for (const auto& [key, value] : json.items()) {
    if (value.is_string())
      values[key] = value.get<std::string>();
    else if (value.is_number() || value.is_boolean())
      values[key] = value.dump();
    else
      Debug::Log("Config: " + path.string() + ": \"" + key + "\" is not a text; ignored");
  }
}

const std::map<std::string, std::string>& Values() {
  if (!g_values) {
    g_values.emplace();
    // The first lookup needs a live engine to find scenesDir; without one the defaults stay out
    // until the map is dropped.
    if (Engine::HasCurrent())
      ReadInto(Engine::Current().options().scenesDir / "config.json", *g_values);
    std::error_code ec;
    if (!g_formerDir.empty() && g_formerDir != g_overrideDir &&
        !std::filesystem::exists(g_overrideDir / "config.json", ec) &&
        std::filesystem::exists(g_formerDir / "config.json", ec)) {
      Debug::Log("Config: reading " + (g_formerDir / "config.json").string() + "; its place is " +
                 (g_overrideDir / "config.json").string());
      ReadInto(g_formerDir / "config.json", *g_values);
    }
    if (!g_overrideDir.empty()) ReadInto(g_overrideDir / "config.json", *g_values);
  }
  return *g_values;
}

}  // namespace

std::string GameConfig::Get(const std::string& key, const std::string& fallback) {
  const auto& values = Values();
  auto it = values.find(key);
  // An entry holding empty text counts as found, so the fallback is not used.
  if (it != values.end()) return it->second;
  Debug::Log("Config: no \"" + key + "\"; using its default");
  return fallback;
}

void GameConfig::SetOverrideDirectory(const std::filesystem::path& dir,
                                      const std::filesystem::path& formerDir) {
  g_overrideDir = dir;
  g_formerDir = formerDir;
  g_values.reset();
}

void GameConfig::Reset() {
  g_overrideDir.clear();
  g_formerDir.clear();
  g_values.reset();
}

}  // namespace motovia
