// Input scripts for the runner: one timed event a line, "SECONDS ACTION ARGUMENTS", with
// '#' starting a comment (at the start of a line or after a space).
//
//   0.0  press btAccelerate      pointer down on the centre of that element
//   9.0  release btAccelerate    that pointer up again
//   9.5  tap btRestart           down and up: a click
//   10   drag btWheelie 40 -12   pixels, x right, y up
//   0.0  key-down W              key-up W; key names as Input's KeyFromName reads them
//   11   tilt 0.35               accelerometer x in g (the device then has one)
//   12   type inputCode 391827   the rest of the line, as if typed into that input field
//   20   quit
//
// A byte-order mark at the start is skipped. Times are unscaled seconds from the start and
// may not go backwards. An event applies just
// before the first frame whose unscaled time reaches it; quit makes that frame the last.
// Reading is separate from playing (ScriptPlayer.h) so scripts can be checked without an
// engine.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/input/Input.h"

namespace motovia {

enum class ScriptAction { Press, Release, Tap, Drag, KeyDown, KeyUp, Tilt, Type, Quit };

struct ScriptEvent {
  double time = 0;
  ScriptAction action = ScriptAction::Quit;
  int line = 0;         // in the script, for log lines
  std::string element;  // press, release, tap, drag, type: a name or path
  Key key = Key::None;  // key-down, key-up
  Vector2 drag{0, 0};   // drag
  float tilt = 0;       // tilt
  std::string text;     // type
};

struct ScriptParseResult {
  std::vector<ScriptEvent> events;  // in time order; empty on error
  int errorLine = 0;                // 1-based; 0 when there is no error
  std::string error;                // the reason, without the line number
  bool ok() const { return error.empty(); }
};

// Reads a whole script; stops at the first line it cannot read.
ScriptParseResult ParseScript(std::string_view text);

struct LoadedScript {
  std::vector<ScriptEvent> events;
  std::string error;  // "script FILE line N: reason" or "script FILE: reason"; empty when read
  bool ok() const { return error.empty(); }
};
LoadedScript LoadScript(const std::filesystem::path& file);

std::string_view ActionName(ScriptAction action);

}  // namespace motovia
