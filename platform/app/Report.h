// The runner's picture of a running engine, as one JSON object: the --report file at exit
// and each line of a --trace. Tests and tools build it from any Engine.
//
//   { "scene": "race", "time": 12.5, "unscaledTime": 13.0, "frames": 780,
//     "statics": { "Game": { "raceStart": true, ... }, ... },
//     "objects": [ { "path": "Canvas/txtTime", "name": "txtTime", "active": true,
//                    "position": [x,y,z], "rotation": [x,y,z], "scale": [x,y,z],
//                    "screenRect": [x0,y0,x1,y1], "drawOrder": 41,
//                    "components": [ { "type": "Label", "text": "01:02", ... } ] }, ... ],
//     "log": [ "Game Saved.", ... ] }
//
// Objects are every live one, inactive ones too, depth first in child order; position,
// rotation (angles in degrees) and scale are local, as scene data writes them. An object
// with a Rect under a canvas has its screenRect, in window pixels with the origin top left
// (x0, y0 its top left corner); one that the interface's drawing shows, a picture or a
// text of its own (UiDrawOrder.h), has its drawOrder, from 0 up, larger drawn later, over
// the smaller. A described
// component lists its described fields beside its "type"; any other component shows only
// its C++ type name. Float values are written in their shortest exact form. "log" holds the
// engine's tail of status lines; once earlier lines have been dropped from it, "logDropped"
// follows with their count.
#pragma once

#include <filesystem>
#include <string>

#include "platform/core/FieldCodec.h"

namespace motovia {

class Engine;

Json BuildReport(const Engine& engine);

// The report as text: indent < 0 puts it on one line (a trace line). Text that is not UTF-8
// (a label, a log line) is written with replacement characters rather than failing.
std::string ReportText(const Json& report, int indent = -1);

// The report at path, replaced as a whole; false with the reason in *error.
bool WriteReport(const Engine& engine, const std::filesystem::path& path, std::string* error);

}  // namespace motovia
