#include "platform/app/CommandLine.h"
#include "platform/core/CharConv.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <string_view>

namespace motovia {

namespace {

// Each reader returns an error text, empty when the value was taken; a value it had to
// change to take is told in the notes.
using Apply = std::function<std::string(CommandLine&, std::string_view value,
                                        std::vector<std::string>& notes)>;

struct Flag {
  std::string_view name;
  std::string_view value;  // empty for a flag that takes none
  std::string_view meaning;
  Apply apply;
};

template <class N>
std::optional<N> ParseNumber(std::string_view text) {
  N value{};
  auto [end, ec] = FromChars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

constexpr double kShortestFrameTime = 1e-4;
constexpr double kLongestFrameTime = 1;

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The game's catalogue: levels, game modes and bikes are numbered from 1 to these.
constexpr int kLevels = 70;
constexpr int kGameModes = 3;
constexpr int kBikes = 26;

// A whole number of 0 or more; one outside 1 to last is held to that range, with a note.
Apply NumberUpTo(std::optional<int> CommandLine::*field, const char* flag, int last) {
  return [field, flag, last](CommandLine& c, std::string_view v,
                             std::vector<std::string>& notes) -> std::string {
    auto n = ParseNumber<int>(v);
    if (!n || *n < 0) return Quoted(v) + " is not a whole number of 0 or more";
    const int kept = std::clamp(*n, 1, last);
    if (kept != *n)
      notes.push_back(std::string(flag) + " " + std::to_string(*n) + " is not between 1 and " +
                      std::to_string(last) + "; using " + std::to_string(kept));
    c.*field = kept;
    return {};
  };
}

// Seconds must be finite; zero is allowed only where asked (a run of no frames is fine,
// a frame of no time is not).
std::string ReadSeconds(std::string_view v, bool allowZero, double& out) {
  auto s = ParseNumber<double>(v);
  if (!s || !std::isfinite(*s) || *s < 0 || (*s == 0 && !allowZero))
    return Quoted(v) + (allowZero ? " is not a number of seconds of 0 or more"
                                  : " is not a number of seconds above 0");
  out = *s;
  return {};
}

Apply Seconds(std::optional<double> CommandLine::*field, bool allowZero) {
  return [field, allowZero](CommandLine& c, std::string_view v,
                            std::vector<std::string>&) -> std::string {
    double s = 0;
    std::string error = ReadSeconds(v, allowZero, s);
    if (error.empty()) c.*field = s;
    return error;
  };
}

Apply Path(std::filesystem::path CommandLine::*field) {
  return [field](CommandLine& c, std::string_view v, std::vector<std::string>&) -> std::string {
    c.*field = std::filesystem::path(v);
    return {};
  };
}

Apply Switch(bool CommandLine::*field) {
  return [field](CommandLine& c, std::string_view, std::vector<std::string>&) -> std::string {
    c.*field = true;
    return {};
  };
}

const std::vector<Flag>& Flags() {
  static const std::vector<Flag> flags = {
      {"--help", "", "print this table and exit", Switch(&CommandLine::help)},
      {"--headless", "", "no window and no sound device; fixed frame time",
       Switch(&CommandLine::headless)},
      {"--scene", "NAME", "first scene (default intro)",
       [](CommandLine& c, std::string_view v, std::vector<std::string>&) -> std::string {
         if (v.empty()) return "the scene name is empty";
         c.scene = std::string(v);
         return {};
       }},
      {"--level", "N", "current level, 1 to 70; wins over a loaded save",
       NumberUpTo(&CommandLine::level, "--level", kLevels)},
      {"--mode", "M", "game mode, 1 to 3; wins over a loaded save",
       NumberUpTo(&CommandLine::mode, "--mode", kGameModes)},
      {"--bike", "N", "bike, 1 to 26; wins over a loaded save",
       NumberUpTo(&CommandLine::bike, "--bike", kBikes)},
      {"--dt", "SECONDS", "fixed frame time, 0.0001 to 1 (headless default 1/60)",
       [](CommandLine& c, std::string_view v, std::vector<std::string>&) -> std::string {
         double s = 0;
         if (std::string e = ReadSeconds(v, false, s); !e.empty()) return e;
         // Shorter frames would hardly move a clock that is summed in floats.
         if (s < kShortestFrameTime)
           return Quoted(v) + " is shorter than the shortest frame, 0.0001";
         // Longer frames throw the game forward further than any ride can follow.
         if (s > kLongestFrameTime)
           return Quoted(v) + " is longer than the longest frame, 1 second";
         c.frameTime = s;
         return {};
       }},
      {"--seconds", "S",
       "stop after S seconds of unscaled time (headless default 10, unless the script quits)",
       Seconds(&CommandLine::seconds, true)},
      {"--seed", "N", "random seed, for a repeatable run",
       [](CommandLine& c, std::string_view v, std::vector<std::string>&) -> std::string {
         auto n = ParseNumber<uint64_t>(v);
         if (!n) return Quoted(v) + " is not a whole number of 0 or more";
         c.seed = *n;
         return {};
       }},
      {"--data-dir", "DIR", "where the save file and the preference store live",
       Path(&CommandLine::dataDir)},
      {"--script", "FILE", "timed input: one \"SECONDS ACTION ARGUMENTS\" a line",
       Path(&CommandLine::script)},
      {"--report", "FILE", "write the JSON state at exit", Path(&CommandLine::report)},
      {"--trace", "FILE", "write the JSON state, one object a line, every --trace-every seconds",
       Path(&CommandLine::trace)},
      {"--trace-every", "S", "seconds between trace lines (default 1)",
       [](CommandLine& c, std::string_view v, std::vector<std::string>&) {
         return ReadSeconds(v, false, c.traceEvery);
       }},
      {"--debug", "", "start with debug mode on; status lines are printed as they come",
       Switch(&CommandLine::debug)},
      {"--size", "WxH", "screen size in pixels, in a window or headless (default 1280x720)",
       [](CommandLine& c, std::string_view v, std::vector<std::string>&) -> std::string {
         const size_t x = v.find('x');
         auto w = ParseNumber<int>(v.substr(0, x));
         auto h = x == v.npos ? std::nullopt : ParseNumber<int>(v.substr(x + 1));
         if (!w || !h || *w < 16 || *h < 16 || *w > 16384 || *h > 16384)
           return Quoted(v) + " is not a size such as 1280x720 (16 to 16384 each way)";
         c.width = *w;
         c.height = *h;
         return {};
       }},
      {"--screenshot", "FILE", "write a PNG picture of the last frame at exit (window only)",
       Path(&CommandLine::screenshot)},
      {"--lang", "0|1", "language: 0 English, 1 Portuguese",
       [](CommandLine& c, std::string_view v, std::vector<std::string>&) -> std::string {
         if (v != "0" && v != "1") return Quoted(v) + " is not 0 (English) or 1 (Portuguese)";
         c.language = v == "1" ? 1 : 0;
         return {};
       }},
      {"--ads", "KIND",
       "advertising: house (our own cards; default in a window), none (no advertisements, "
       "as without internet; default headless), or scripted: nofill (loads find none), "
       "fail (shows fail), noreward (rewarded ones close unearned)",
       [](CommandLine& c, std::string_view v, std::vector<std::string>&) -> std::string {
         for (std::string_view known : {"house", "none", "nofill", "fail", "noreward"})
           if (v == known) {
             c.ads = std::string(v);
             return {};
           }
         return Quoted(v) + " is not house, none, nofill, fail or noreward";
       }},
      {"--date", "YYYY-MM-DD", "the local date the game sees (default: the system clock's)",
       [](CommandLine& c, std::string_view v, std::vector<std::string>&) -> std::string {
         c.date = ParseLocalDate(v);
         if (!c.date) return Quoted(v) + " is not a date such as 2024-05-10";
         return {};
       }},
      {"--net", "", "use the web even headless (the gift-code service), frames kept to the real clock",
       Switch(&CommandLine::network)},
      {"--quality", "low|medium|high",
       "picture quality for this run; wins over the stored choice (high: the full picture)",
       [](CommandLine& c, std::string_view v, std::vector<std::string>&) -> std::string {
         if (v != "low" && v != "medium" && v != "high")
           return Quoted(v) + " is not low, medium or high";
         c.quality = std::string(v);
         return {};
       }},
      {"--fps-cap", "30|60|0",
       "frames a second at most in a window, 0 for no cap; wins over the stored choice",
       [](CommandLine& c, std::string_view v, std::vector<std::string>&) -> std::string {
         if (v != "30" && v != "60" && v != "0") return Quoted(v) + " is not 30, 60 or 0";
         c.fpsCap = v == "0" ? 0 : v == "30" ? 30 : 60;
         return {};
       }},
  };
  return flags;
}

}  // namespace

CommandLineResult ParseCommandLine(const std::vector<std::string>& args) {
  CommandLineResult result;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::optional<std::string_view> inlineValue;
    if (size_t eq = arg.find('='); arg.starts_with("--") && eq != arg.npos) {
      inlineValue = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
    }
    const Flag* flag = nullptr;
    for (const Flag& f : Flags())
      if (f.name == arg) flag = &f;
    if (!flag) {
      result.error = arg.starts_with("-") ? "unknown option " + std::string(arg)
                                          : "unexpected argument " + Quoted(arg);
      return result;
    }
    std::string_view value;
    if (flag->value.empty()) {
      if (inlineValue) {
        result.error = std::string(flag->name) + " takes no value";
        return result;
      }
    } else if (inlineValue) {
      value = *inlineValue;
    } else if (i + 1 < args.size() && !std::string_view(args[i + 1]).starts_with("--")) {
      value = args[++i];
    } else {
      result.error = std::string(flag->name) + " needs a value " + std::string(flag->value);
      return result;
    }
    if (std::string e = flag->apply(result.options, value, result.notes); !e.empty()) {
      result.error = std::string(flag->name) + ": " + e;
      return result;
    }
  }
  return result;
}

std::string CommandLineHelp() {
  std::string text =
      "Usage: motovia [OPTION]...\n"
      "Runs the game in a window, or headless with --headless.\n\n";
  size_t width = 0;
  for (const Flag& f : Flags()) width = std::max(width, f.name.size() + 1 + f.value.size());
  for (const Flag& f : Flags()) {
    std::string left = std::string(f.name);
    if (!f.value.empty()) left += " " + std::string(f.value);
    text += "  " + left + std::string(width - left.size() + 2, ' ') + std::string(f.meaning) + "\n";
  }
  text +=
      "\nA headless run without --seconds and without a quit in its script stops after 10 s.\n"
      "Exit codes: 0 the run ended, 1 the run could not be set up, a save did not land or\n"
      "the report or screenshot could not be written, 2 a bad option, value or script line, or a scene that cannot be loaded.\n";
  return text;
}

}  // namespace motovia
