// Status lines of the game ("Game Saved.", "Levels Set"). Every line is kept in order by
// the current engine (the runner reports them) and echoed to stderr when the engine says so.
#pragma once

#include <string_view>

namespace motovia {

struct Debug {
  static void Log(std::string_view line);
};

}  // namespace motovia
