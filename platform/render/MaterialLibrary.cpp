/*
 * Turns a JSON array of materials into a map from name to look, and answers lookups from it. Load
 * builds the whole library in one pass and returns it by value, going through ParseHexColor for
 * colours. Trouble with the file gives an empty library, and trouble with one entry costs that
 * entry or just the bad field. Find falls back to a default look, so callers have no missing case
 * to handle.
 */
#include "platform/render/MaterialLibrary.h"

#include <charconv>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/CharConv.h"
#include "platform/core/Engine.h"

namespace motovia {

namespace {
void LogLine(const std::string& line) {
  if (Engine::HasCurrent()) Engine::Current().Log(line);
}
}  // namespace

// Each pair of digits becomes one channel from 0 to 1, and alpha stays 1 when there is no fourth
// pair: "#ff8000" gives 1, 128/255 (about 0.5), 0 and 1.
std::optional<Color> ParseHexColor(std::string_view text) {
  if (!text.starts_with('#') || (text.size() != 7 && text.size() != 9)) return std::nullopt;
  float parts[4] = {1, 1, 1, 1};
  for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
    unsigned value = 0;
    const char* first = text.data() + 1 + i * 2;
    auto [end, ec] = FromChars(first, first + 2, value, 16);
    // Parsing can stop early without an error, as at the g of "1g", so the end is checked too.
    if (ec != std::errc() || end != first + 2) return std::nullopt;
    parts[i] = static_cast<float>(value) / 255.0f;
  }
  return Color{parts[0], parts[1], parts[2], parts[3]};
}

MaterialLibrary MaterialLibrary::Load(const std::filesystem::path& file) {
  MaterialLibrary library;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    LogLine("Materials: cannot read " + file.string() + "; everything is drawn plain white");
    return library;
  }
  // With exceptions off, malformed JSON comes back as a discarded value, which is not an array and
  // so takes the branch below.
  const nlohmann::json all = nlohmann::json::parse(in, nullptr, false);
  if (!all.is_array()) {
    LogLine("Materials: " + file.string() + " is not a list of materials; drawing plain white");
    return library;
  }
  for (const nlohmann::json& entry : all) {
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string()) {
      LogLine("Materials: an entry without a name is skipped");
      continue;
    }
    const std::string name = entry["name"].get<std::string>();
    MaterialLook look;
    if (auto c = entry.find("color"); c != entry.end()) {
      std::optional<Color> color =
          c->is_string() ? ParseHexColor(c->get<std::string>()) : std::nullopt;
      if (color)
        look.color = *color;
      else
        LogLine("Materials: \"" + name + "\" has a colour that is not #rrggbb; using white");
    }
    if (auto t = entry.find("texture"); t != entry.end() && t->is_string())
      look.texture = t->get<std::string>();
    look.sky = name.starts_with("sky");
    const auto lit = entry.find("lit");
    if (lit != entry.end() && !lit->is_boolean())
      LogLine("Materials: \"" + name + "\" has a \"lit\" that is not true or false; lit");
    // A sky name wins over "lit": true; a missing or non-boolean "lit" leaves other materials lit.
    look.unlit = look.sky || (lit != entry.end() && lit->is_boolean() && !lit->get<bool>());
    // When a name occurs twice, the later entry replaces the earlier one.
    library.looks_[name] = look;
  }
  return library;
}

// The reference points into this library, so it must not outlive it.
const MaterialLook& MaterialLibrary::Find(std::string_view name) const {
  // A per-object copy of a material ("road (Instance)") looks like the material itself.
  constexpr std::string_view kCopy = " (Instance)";
  while (name.ends_with(kCopy)) name.remove_suffix(kCopy.size());
  auto it = looks_.find(name);
  return it == looks_.end() ? plain_ : it->second;
}

}  // namespace motovia
