// The game binary's command line: what each flag means, reading it, and the help text,
// all from one table so the help cannot drift from what is read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/LocalDate.h"

namespace motovia {

struct CommandLine {
  bool help = false;     // -h, --help
  bool version = false;  // --version
  bool headless = false;
  std::string scene = "intro";
  std::optional<int> level;
  std::optional<int> mode;
  std::optional<int> bike;
  std::optional<double> frameTime;  // --dt
  std::optional<double> seconds;    // --seconds
  std::optional<uint64_t> seed;
  std::filesystem::path dataDir;  // empty: the default data directory
  std::filesystem::path script;
  std::filesystem::path report;
  std::filesystem::path trace;
  double traceEvery = 1;
  bool debug = false;
  std::optional<int> language;  // --lang
  std::optional<LocalDate> date;  // --date
  bool network = false;           // --net
  // The window's size in pixels and where to write a picture of the last frame.
  int width = 1280;
  int height = 720;
  std::filesystem::path screenshot;
  // The advertising provider: "house", or a scripted outcome ("none", "nofill", "fail",
  // "noreward"); empty: house in a window, none headless.
  std::string ads;
  std::optional<std::string> quality;  // --quality: low, medium or high
  std::optional<int> fpsCap;           // --fps-cap: 30, 60 or 0
};

// A headless run with no --seconds and no quit in its script would never end.
constexpr double kDefaultHeadlessSeconds = 10;
constexpr double kHeadlessFrameTime = 1.0 / 60.0;

struct CommandLineResult {
  CommandLine options;
  std::string error;  // empty when the whole line was understood
  // Values that were taken only in part (a level beyond the last is the last), one line each.
  std::vector<std::string> notes;
  bool ok() const { return error.empty(); }
};

// Reads the arguments after the program name. Flags take their value as the next argument
// or after '='; a flag given twice keeps its last value.
CommandLineResult ParseCommandLine(const std::vector<std::string>& args);

// The text --help prints.
std::string CommandLineHelp();
// The line --version prints.
std::string VersionText();
// The manual page, motovia(6), in troff: the same flags, exit codes and environment as the help.
std::string CommandLineManPage();

}  // namespace motovia
