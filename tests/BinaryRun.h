// Runs the game binary headless on the game's scenes and reads back its report and trace;
// a helper for the tests that play the game as a player's runs would.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/FieldCodec.h"
#include "platform/storage/AtomicFile.h"

namespace motovia::testrun {

struct Run {
  int exitCode = -1;
  Json report;
  std::vector<Json> trace;  // one line per --trace-every seconds
};

// `args` go on a shell line as given; the report and trace are written into `dir`.
inline Run RunGame(const std::filesystem::path& dir, const std::string& args,
                   double traceEvery = 0) {
  const std::filesystem::path report = dir / "report.json";
  const std::filesystem::path trace = dir / "trace.jsonl";
  std::filesystem::remove(report);
  std::filesystem::remove(trace);
  std::string command = "MOTOVIA_SCENES='" MOTOVIA_SCENES_DIR "' '" MOTOVIA_RUNNER "' --headless " +
                        args + " --report '" + report.string() + "'";
  if (traceEvery > 0)
    command += " --trace '" + trace.string() + "' --trace-every " + std::to_string(traceEvery);
  const int status = std::system((command + " 2>/dev/null").c_str());
  Run run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (auto text = ReadWholeFile(report)) run.report = Json::parse(*text, nullptr, false);
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);)
    run.trace.push_back(Json::parse(line, nullptr, false));
  return run;
}

inline const Json* ObjectAt(const Json& state, const std::string& path) {
  for (const Json& object : state["objects"])
    if (object["path"] == path) return &object;
  return nullptr;
}

inline const Json* ComponentOf(const Json* object, const std::string& type) {
  if (!object) return nullptr;
  for (const Json& component : (*object)["components"])
    if (component["type"] == type) return &component;
  return nullptr;
}

inline std::string LabelText(const Json& state, const std::string& path) {
  const Json* label = ComponentOf(ObjectAt(state, path), "Label");
  return label ? (*label)["text"].get<std::string>() : std::string("<no label>");
}

inline bool Logged(const Json& state, const std::string& line) {
  for (const Json& entry : state["log"])
    if (entry == line) return true;
  return false;
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace motovia::testrun
