// What every front end with a GL window does alike, the desktop's and the web page's: the
// sound device and the renderer made when it is attached, and the picture of the last
// frame written at the end of a run (--screenshot).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace motovia {

class Engine;
class GlRenderer;

// Opens the sound device (the null device stays, with a log line, when there is none) and
// makes the renderer in the current GL context (null, with a log line, when it does not
// build); takes the mirrors' setting from the game's configuration.
std::unique_ptr<GlRenderer> AttachSoundAndRenderer(Engine& engine);

// Draws the last frame once more into the back buffer and writes its picture to file; the
// reason in *error when there is no frame or no picture.
bool WriteLastFrame(Engine& engine, GlRenderer* renderer, bool drewFrame, int width, int height,
                    const std::filesystem::path& file, std::string* error);

}  // namespace motovia
