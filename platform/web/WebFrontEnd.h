// The web page's front end for the runner: a canvas that fills the page at the device's
// pixel density with a WebGL 2 context for the GL renderer, the browser's OpenAL for sound,
// keys, mouse, every finger on the screen and the phone's tilt (the page's device
// orientation) as input, F11 for fullscreen, the page hidden as the player leaving the race.
#pragma once

#include <string>

#include "platform/app/Runner.h"

namespace motovia {

struct WebPageOptions {
  // The canvas keeps the size the command line gives instead of following the page.
  bool fixedSize = false;
};

std::unique_ptr<FrontEnd> OpenWebFrontEnd(const CommandLine& line, const WebPageOptions& page,
                                          std::string* error);

// Frames longer than this are taken as this long (a tab left in the background).
constexpr double kLongestWebFrameTime = 0.1;

}  // namespace motovia
