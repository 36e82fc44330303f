// How much the renderer draws, for machines that cannot draw the whole picture in time:
// three presets of the picture's resolution, how far the scenery reaches and how far cars
// keep their small parts, and a cap on the frames drawn a second. High is the full
// picture; the knobs are class-wide like the scene's fog and light.
#pragma once

#include <optional>
#include <string_view>

namespace motovia {

enum class QualityPreset { Low = 0, Medium = 1, High = 2 };

struct Quality {
  // The world is drawn at this fraction of the screen's pixels each way and stretched to
  // it; the canvases stay sharp at the screen's own size.
  static inline float renderScale = 1;
  // How far the world reaches: beyond this from the eye only the sky is drawn, and the
  // fog closes in before it so nothing stops short in plain view; 0 draws all of it.
  static inline float sceneryDistance = 0;
  // Objects that would cover fewer pixels across than this are not drawn: far off, a
  // car's wheels, lights and signals go first, then the roadside posts and lamps, then
  // the cars themselves; below 1, only what covers under a pixel is left out.
  static inline float smallestPixels = 0;
  // The plainer stand-ins of meshes (a car's wheels and body, posts, rails) take over this
  // many times nearer than at the full picture.
  static inline float detailScale = 1;
  // Frames a second at most in a window; 0 leaves them to the screen.
  static inline int frameCap = 0;
  static inline QualityPreset preset = QualityPreset::High;

  // Sets the knobs of a preset (the frame cap is its own choice).
  static void Apply(QualityPreset p);
  // "low", "medium", "high"; nothing for any other text.
  static std::optional<QualityPreset> Parse(std::string_view name);
  static const char* Name(QualityPreset p);
  // The stored numbers: 0..2 for a preset, and the caps 0, 30 and 60.
  static std::optional<QualityPreset> FromStored(int value);
  static bool IsFrameCap(int value) { return value == 0 || value == 30 || value == 60; }
};

}  // namespace motovia
