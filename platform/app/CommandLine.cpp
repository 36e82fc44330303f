/*
 * Turns the program's arguments into a CommandLine and prints the help, version line and manual
 * page. A single table, built on first use, pairs each flag with its placeholder, its meaning and
 * a reader that checks the text and stores it in the options. The parser walks the arguments,
 * finds the row and hands it the value; the first error ends the parse, while a value held to its
 * range only leaves a note. The help and the manual page walk the same table, and share two more
 * tables for exit codes and environment variables. A new flag therefore needs only a new row, but
 * limits quoted in the texts are typed by hand.
 */
#include "platform/app/CommandLine.h"
#include "platform/core/CharConv.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <string_view>

#include "platform/app/Version.h"

namespace motovia {

namespace {

// Each reader returns an error text, empty when the value was taken; a value it had to
// change to take is told in the notes.
using Apply = std::function<std::string(CommandLine&, std::string_view value,
                                        std::vector<std::string>& notes)>;

// The value member does two jobs: it is the placeholder the help shows, and when it is empty the
// parser refuses a value. The views point at string literals, so a row built from a temporary
// string would dangle.
struct Flag {
  std::string_view name;
  std::string_view value;  // empty for a flag that takes none
  std::string_view meaning;
  Apply apply;
  std::string_view shortName = {};  // "-h": the one-letter form, for the flags that have one
};

// The whole text must be the number: parsing "12abc" stops at the "a", so end is not the end of
// the text and nothing is returned. A number too big for N comes back with an error code and is
// refused the same way.
template <class N>
std::optional<N> ParseNumber(std::string_view text) {
  N value{};
  auto [end, ec] = FromChars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The table's help text and the error messages of --dt spell these two limits out, so they change
// together.
constexpr double kShortestFrameTime = 1e-4;
constexpr double kLongestFrameTime = 1;

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The game's catalogue: levels, game modes and bikes are numbered from 1 to these.
constexpr int kLevels = 70;
// The table's meanings repeat these counts as "1 to 70", "1 to 3" and "1 to 26", and the manual
// page speaks of three game modes; keep them in step.
constexpr int kGameModes = 3;
constexpr int kBikes = 26;

// A whole number of 0 or more; one outside 1 to last is held to that range, with a note.
Apply NumberUpTo(std::optional<int> CommandLine::*field, const char* flag, int last) {
  // The lambda keeps the flag pointer, not a copy of the text, so the caller must pass a literal
  // or something else that outlives the table.
  return [field, flag, last](CommandLine& c, std::string_view v,
                             std::vector<std::string>& notes) -> std::string {
    auto n = ParseNumber<int>(v);
    // Negative numbers and ones too large for an int are errors, not clamped.
    if (!n || *n < 0) return Quoted(v) + " is not a whole number of 0 or more";
    // With last = 70, 99 is kept as 70 and 0 as 1, both with a note; 12 stays 12 and says nothing.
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
  // A NaN is neither below nor equal to 0, so only the isfinite test stops it. Zero passes for
  // --seconds, which allows it, and fails for --dt and --trace-every.
  if (!s || !std::isfinite(*s) || *s < 0 || (*s == 0 && !allowZero))
    return Quoted(v) + (allowZero ? " is not a number of seconds of 0 or more"
                                  : " is not a number of seconds above 0");
  // Written only after the checks, so a refused value leaves the caller's number as it was;
  // --trace-every relies on this when it passes the option's own field.
  out = *s;
  return {};
}

// The field stays unset on an error, so "not given" remains distinct from a given 0.
Apply Seconds(std::optional<double> CommandLine::*field, bool allowZero) {
  return [field, allowZero](CommandLine& c, std::string_view v,
                            std::vector<std::string>&) -> std::string {
    double s = 0;
    std::string error = ReadSeconds(v, allowZero, s);
    if (error.empty()) c.*field = s;
    return error;
  };
}

// Takes whatever text comes, without looking at the disk. An empty value, as in "--data-dir=",
// gives an empty path, the same as leaving the flag out.
Apply Path(std::filesystem::path CommandLine::*field) {
  return [field](CommandLine& c, std::string_view v, std::vector<std::string>&) -> std::string {
    c.*field = std::filesystem::path(v);
    return {};
  };
}

// The value is ignored because the parser has already refused one for these flags. A switch can
// only be turned on; no flag turns it off again.
Apply Switch(bool CommandLine::*field) {
  return [field](CommandLine& c, std::string_view, std::vector<std::string>&) -> std::string {
    c.*field = true;
    return {};
  };
}

// The order of the rows is the order of the help and the manual page. The vector is built once and
// not changed afterwards, which lets the parser hold a pointer to a row.
const std::vector<Flag>& Flags() {
  static const std::vector<Flag> flags = {
      {"--help", "", "print the flags, the exit status and the environment, and exit",
       Switch(&CommandLine::help), "-h"},
      {"--version", "", "print the game's version and exit", Switch(&CommandLine::version)},
      {"--headless", "", "no window and no sound device; fixed frame time",
       Switch(&CommandLine::headless)},
      {"--scene", "NAME", "first scene (default intro)",
       [](CommandLine& c, std::string_view v, std::vector<std::string>&) -> std::string {
         // Reached by "--scene=" or by an empty argument after the flag.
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
         // ReadSeconds refuses zero, negatives and non-numbers first, so the two limits below only
         // ever compare a finite number above 0.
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
         // Read as 64 bits without sign, so seeds beyond the range of an int are kept whole.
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
         // Split at the first "x": "1280x720" gives 1280 and 720. Without an "x" the height is
         // empty and the size is refused; "1280x720x2" leaves "720x2", which is not a whole number
         // and is refused too.
         const size_t x = v.find('x');
         auto w = ParseNumber<int>(v.substr(0, x));
         auto h = x == v.npos ? std::nullopt : ParseNumber<int>(v.substr(x + 1));
         // The emptiness tests come first, since the comparisons after them read through the
         // optionals.
         if (!w || !h || *w < 16 || *h < 16 || *w > 16384 || *h > 16384)
           return Quoted(v) + " is not a size such as 1280x720 (16 to 16384 each way)";
         c.width = *w;
         c.height = *h;
         c.sizeGiven = true;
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
         // The error ends the parse, so an empty date never passes for "not given" in a line that
         // was accepted.
         if (!c.date) return Quoted(v) + " is not a date such as 2024-05-10";
         return {};
       }},
      {"--net", "",
       "use the web even headless (the gift-code service), frames kept to the real clock",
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
         // 0 is stored as a real choice of no cap; an unset field means that the flag was not
         // given.
         c.fpsCap = v == "0" ? 0 : v == "30" ? 30 : 60;
         return {};
       }},
  };
  return flags;
}

}  // namespace

// On an error the result still holds the options and notes read up to that point, so callers must
// look at ok() before using them.
CommandLineResult ParseCommandLine(const std::vector<std::string>& args) {
  CommandLineResult result;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::optional<std::string_view> inlineValue;
    // Only arguments that begin with "--" are split, and at the first "=", so "--script=a=b.txt"
    // gives the value "a=b.txt". "-h=1" stays whole and ends as an unknown option.
    if (size_t eq = arg.find('='); arg.starts_with("--") && eq != arg.npos) {
      inlineValue = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
    }
    // Names must match in full; shortened forms such as "--head" are unknown. Both the long and
    // the short name lead to the same row.
    const Flag* flag = nullptr;
    for (const Flag& f : Flags())
      if (f.name == arg || (!f.shortName.empty() && f.shortName == arg)) flag = &f;
    if (!flag) {
      result.error = arg.starts_with("-") ? "unknown option " + std::string(arg)
                                          : "unexpected argument " + Quoted(arg);
      return result;
    }
    std::string_view value;
    // A switch never takes the next argument, so in "--debug race" the word "race" is read by
    // itself and reported as unexpected.
    if (flag->value.empty()) {
      if (inlineValue) {
        result.error = std::string(flag->name) + " takes no value";
        return result;
      }
    } else if (inlineValue) {
      // A value after "=" is taken as it stands, even empty or beginning with "--"; this is the
      // way to pass a file name that looks like a flag.
      value = *inlineValue;
    } else if (i + 1 < args.size() && !std::string_view(args[i + 1]).starts_with("--")) {
      // Moving i on keeps the value from being read again as an argument. Text beginning with "--"
      // is not taken here, so "--level --debug" reports a missing value, while "--level -5" passes
      // the -5 on for the reader to refuse.
      value = args[++i];
    } else {
      result.error = std::string(flag->name) + " needs a value " + std::string(flag->value);
      return result;
    }
    // Applying at once, in order, is what makes the last of two equal flags win. The message
    // starts with the long name, even when the short one was typed.
    if (std::string e = flag->apply(result.options, value, result.notes); !e.empty()) {
      result.error = std::string(flag->name) + ": " + e;
      return result;
    }
  }
  return result;
}

namespace {

// What the exit codes and the environment mean, for the help and the manual page alike.
struct Entry {
  std::string_view name;
  std::string_view meaning;
};

// The names are one character wide, which the help's indent of 5 counts on.
constexpr Entry kExitCodes[] = {
    {"0", "the run ended (also after --help and --version)"},
    {"1",
     "the run could not be set up, a save did not land, or the report or screenshot "
     "could not be written"},
    {"2",
     "a bad option, value or script line, or a scene that is not there or cannot be "
     "loaded"},
};

constexpr Entry kEnvironment[] = {
    {"MOTOVIA_DATA_DIR",
     "the folder that holds the game's own files (scenes/ and fonts/), in place of the ones "
     "found from where the binary is: ../share/motovia beside its folder when installed, "
     "share/motovia inside it in a build tree"},
    {"MOTOVIA_SCENES", "the scenes folder alone, for a run on scenes of one's own"},
    {"XDG_DATA_HOME, HOME",
     "where the default data directory is: $XDG_DATA_HOME/motovia, else "
     "~/.local/share/motovia"},
    {"SDL_VIDEODRIVER",
     "SDL's video driver; offscreen draws without a display (otherwise a machine without a "
     "display runs headless)"},
};

// The 10 here is typed text and must agree with kDefaultHeadlessSeconds, as must the meaning of
// --seconds.
constexpr std::string_view kHeadlessEnd =
    "A headless run without --seconds and without a quit in its script stops after 10 s.";

// The four blanks are as wide as "-h, ", so the long names line up whether or not a flag has a
// short one.
std::string FlagLeft(const Flag& f) {
  std::string left = f.shortName.empty() ? "    " : std::string(f.shortName) + ", ";
  left += f.name;
  if (!f.value.empty()) left += " " + std::string(f.value);
  return left;
}

// Breaks text into lines of at most `width` characters, each after `indent` spaces.
std::string Wrapped(std::string_view text, size_t indent, size_t width) {
  // The first line gets no indent, because the caller has already written what stands to its left.
  // The width counts the text alone, without the indent.
  std::string out, line;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == text.npos) end = text.size();
    const std::string_view word = text.substr(start, end - start);
    // The 1 is the space before the word: at width 10, "one two" still takes "of" (7 + 1 + 2 = 10)
    // but not "six" (11). A word longer than the width gets a line to itself, unbroken.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += line + "\n" + std::string(indent, ' ');
      line.clear();
    }
    line += (line.empty() ? "" : " ") + std::string(word);
    start = end + 1;
  }
  return out + line + "\n";
}

// Text as troff reads it: a backslash written as troff's \e, a line that cannot be taken for
// a request, and the dashes of a flag named in the text (a word that begins with one) as
// minus signs, so a flag copied from the page still works.
std::string Roff(std::string_view text) {
  std::string out;
  // Set at each word's first character and held until the next space, so both kinds of dash in
  // "--trace-every" are escaped while the one in "four-lane" stays a hyphen.
  bool flagWord = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool wordStart = i == 0 || text[i - 1] == ' ' || text[i - 1] == '(';
    if (wordStart) flagWord = c == '-';
    if (c == ' ') flagWord = false;
    out += c == '\\'              ? std::string("\\e")
           : c == '-' && flagWord ? std::string("\\-")
                                  : std::string(1, c);
  }
  // The \& prints nothing but stops the dot or quote from being first on the line. Only the start
  // needs it, as the texts passed in hold no line breaks.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

// A flag or command as troff wants it: minus signs, not hyphens, so it can be copied.
std::string RoffFlag(std::string_view text) {
  std::string out;
  // Backslashes and leading dots pass through untouched, so this suits plain names, not prose.
  for (char c : text) out += c == '-' ? std::string("\\-") : std::string(1, c);
  return out;
}

}  // namespace

std::string CommandLineHelp() {
  std::string text =
      "Usage: motovia [OPTION]...\n"
      "Runs the game in a window, or headless with --headless.\n\n";
  size_t width = 0;
  // The longest left side must be known before any row is written. It is that of --quality, 29
  // characters, so the meanings begin at column 33 and wrap at 80 - 33 = 47.
  for (const Flag& f : Flags()) width = std::max(width, FlagLeft(f).size());
  constexpr size_t kLine = 80;  // a terminal's width
  for (const Flag& f : Flags()) {
    const std::string left = FlagLeft(f);
    // Two spaces before and at least two after the left side make the 4 in the indent. The widths
    // are unsigned, so a left side of more than 76 characters would turn the remaining width into
    // a huge number.
    text += "  " + left + std::string(width - left.size() + 2, ' ') +
            Wrapped(f.meaning, width + 4, kLine - width - 4);
  }
  text += "\n" + Wrapped(kHeadlessEnd, 0, kLine) + "\nExit status:\n";
  for (const Entry& e : kExitCodes)
    text += "  " + std::string(e.name) + "  " + Wrapped(e.meaning, 5, kLine - 5);
  text += "\nEnvironment:\n";
  // These names are too long for a column, so each meaning starts on a line of its own, six spaces
  // in.
  for (const Entry& e : kEnvironment)
    text += "  " + std::string(e.name) + "\n      " + Wrapped(e.meaning, 6, kLine - 6);
  return text;
}

std::string VersionText() { return "motovia " + std::string(kVersion) + "\n"; }

std::string CommandLineManPage() {
  // A troff request counts only at the start of a line, so every piece added to the page ends with
  // a line break. Backslashes are doubled for C++: "\\-" reaches troff as \-, a minus sign.
  std::string page = ".TH MOTOVIA 6 \"\" \"Motovia " + std::string(kVersion) +
                     "\" \"Games\"\n"
                     // Left aligned and unbroken words, so names and paths read as typed.
                     ".nh\n"
                     ".ad l\n"
                     ".SH NAME\n"
                     "motovia \\- ride a motorbike through traffic from the rider's seat\n"
                     ".SH SYNOPSIS\n"
                     ".B motovia\n"
                     "[\\fIOPTION\\fR]...\n"
                     ".SH DESCRIPTION\n"
                     "Motovia is a motorbike riding game: buy bikes in the garage, pick a level "
                     "in one of three game modes, and ride along a four-lane road through "
                     "traffic to the finish line.\n"
                     ".PP\n"
                     "Without options it opens a 1280\\(mu720 window on the intro. The same "
                     "binary runs scenes headless, plays timed input scripts and writes the "
                     "game's state as JSON, for tests and tools; every option works in the "
                     "window too.\n"
                     ".PP\n"
                     "A flag takes its value as the next argument or after \\fB=\\fR; a flag "
                     "given twice keeps its last value.\n"
                     ".SH OPTIONS\n";
  for (const Flag& f : Flags()) {
    // .TP takes the next line as the tag and what follows as its indented text, so the names and
    // the placeholder must share one line and the meaning must begin a new one.
    page += ".TP\n";
    if (!f.shortName.empty()) page += "\\fB" + RoffFlag(f.shortName) + "\\fR, ";
    page += "\\fB" + RoffFlag(f.name) + "\\fR";
    if (!f.value.empty()) page += " \\fI" + Roff(f.value) + "\\fR";
    page += "\n" + Roff(f.meaning) + "\n";
  }
  // .PP ends the last flag's indented text; without it this sentence would read as part of that
  // flag.
  page += ".PP\n" + Roff(kHeadlessEnd) + "\n.SH EXIT STATUS\n";
  for (const Entry& e : kExitCodes)
    page += ".TP\n.B " + std::string(e.name) + "\n" + Roff(e.meaning) + "\n";
  page += ".SH ENVIRONMENT\n";
  for (const Entry& e : kEnvironment)
    page += ".TP\n.B " + RoffFlag(e.name) + "\n" + Roff(e.meaning) + "\n";
  // In the example, .nf keeps the command's line breaks as written and \e prints the backslash
  // that continues it in a shell. The quotes in the last line keep the space before --help, as .BR
  // sets its arguments side by side without one.
  page +=
      ".SH FILES\n"
      ".TP\n"
      ".I /usr/share/motovia\n"
      "the game's scenes, translations, materials and fonts (for an install under another "
      "prefix, share/motovia under it)\n"
      ".TP\n"
      ".I ~/.local/share/motovia\n"
      "the save file (gamesave.save, with the previous one as gamesave.save.bak) and the "
      "preferences (preferences.txt)\n"
      ".SH EXAMPLES\n"
      "Ride level 3 headless for 20 seconds with a script and keep the state at the end:\n"
      ".PP\n"
      ".nf\n"
      ".RS\n"
      "motovia \\-\\-headless \\-\\-scene race \\-\\-level 3 \\-\\-seconds 20 \\e\n"
      "  \\-\\-script ride.txt \\-\\-report end.json\n"
      ".RE\n"
      ".fi\n"
      ".SH SEE ALSO\n"
      ".BR motovia\\-codeservice \" \\-\\-help\"\n";
  return page;
}

}  // namespace motovia
