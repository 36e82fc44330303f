// The desktop's front end for the runner: the SDL window with the GL renderer, OpenAL
// sound (the null device, with one log line, when there is no sound device), the real
// clock capped at 0.1 s a frame, and the --screenshot picture of the last frame.
#pragma once

#include "platform/app/Runner.h"

namespace motovia {

// What Main passes to RunMotovia.
std::unique_ptr<FrontEnd> OpenDesktopFrontEnd(const CommandLine& line, std::string* error);

// Frames longer than this are taken as this long, so a stall (a scene load, a dragged
// window) does not throw the bike forward.
constexpr double kLongestFrameTime = 0.1;

}  // namespace motovia
