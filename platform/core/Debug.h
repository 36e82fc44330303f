// Status lines of the game ("Game Saved.", "Levels Set"). The current engine keeps the
// latest of them in order (the runner reports them, with a count of any older ones it let
// go) and echoes each to stderr when the engine says so.
#pragma once

#include <string_view>

namespace motovia {

struct Debug {
  static void Log(std::string_view line);
};

}  // namespace motovia
