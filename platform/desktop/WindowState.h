// Where the player left the game's window: its size, its place on the desktop and whether
// it filled the screen, kept in the settings folder's "window.json" so the next run opens
// the window the same way. Reading follows the rule of every file the game reads: a
// damaged file costs one log line and leaves the defaults.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace motovia {

struct WindowState {
  static constexpr std::string_view kFileName = "window.json";
  int width = 1280;
  int height = 720;
  std::optional<int> x, y;  // the window's top left on the desktop; none: centred
  bool fullscreen = false;

  // The state the text describes; nullopt with the reason in *why when it is no window
  // state (not JSON, not an object, a size out of 16..16384, a place beyond ±65536).
  static std::optional<WindowState> Parse(std::string_view text, std::string* why);
  std::string ToText() const;
  bool operator==(const WindowState&) const = default;
};

}  // namespace motovia
