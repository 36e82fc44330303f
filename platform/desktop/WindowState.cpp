/*
 * Turns the window's state into JSON text and back. Parse rejects the whole text when one known
 * field is bad, while a missing field just keeps its default; ToText writes the same keys.
 */
#include "platform/desktop/WindowState.h"

#include <nlohmann/json.hpp>

namespace motovia {

namespace {

// Nullopt has two meanings: a missing key leaves *why alone, a bad value fills it. The caller
// tells them apart by *why, which must not be null.
std::optional<int> IntIn(const nlohmann::json& json, const char* key, int low, int high,
                         std::string* why) {
  if (!json.contains(key)) return std::nullopt;
  const nlohmann::json& value = json[key];
  // Compared as long long before it is narrowed: 4294967376 would otherwise wrap to 80 and pass as
  // a width. 1280.0 is refused too, as it is stored as a float.
  if (!value.is_number_integer() || value.get<long long>() < low || value.get<long long>() > high) {
    *why = std::string("\"") + key + "\" is not a whole number from " + std::to_string(low) +
           " to " + std::to_string(high);
    return std::nullopt;
  }
  return value.get<int>();
}

}  // namespace

std::optional<WindowState> WindowState::Parse(std::string_view text, std::string* why) {
  std::string reason;
  // With exceptions off, broken text gives a discarded value, which is no object either, so the
  // check below catches both.
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object()) {
    if (why) *why = "not a JSON object";
    return std::nullopt;
  }
  WindowState state;
  const auto width = IntIn(json, "width", 16, 16384, &reason);
  const auto height = IntIn(json, "height", 16, 16384, &reason);
  const auto x = IntIn(json, "x", -65536, 65536, &reason);
  const auto y = IntIn(json, "y", -65536, 65536, &reason);
  if (json.contains("fullscreen") && !json["fullscreen"].is_boolean())
    reason = "\"fullscreen\" is not true or false";
  if (!reason.empty()) {
    if (why) *why = reason;
    return std::nullopt;
  }
  if (width) state.width = *width;
  if (height) state.height = *height;
  // A place is both coordinates or none.
  if (x && y) {
    state.x = x;
    state.y = y;
  }
  // value() throws on a wrong type, so the boolean check above has to come first.
  state.fullscreen = json.value("fullscreen", false);
  return state;
}

std::string WindowState::ToText() const {
  nlohmann::json json = {{"width", width}, {"height", height}, {"fullscreen", fullscreen}};
  if (x && y) {
    json["x"] = *x;
    json["y"] = *y;
  }
  return json.dump(1) + "\n";
}

}  // namespace motovia
