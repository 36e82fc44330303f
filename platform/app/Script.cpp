/*
 * Turns script text into events in stages: LoadScript reads the file, ParseScript cuts the text
 * into lines and strips comments, and ParseLine reads one line word by word against the kActions
 * table. Errors travel as strings, an empty one meaning success, and each layer adds what it
 * knows: the reason, then the line number, then the file. One bad line rejects the whole script,
 * so a caller gets all of its events or none. Words are views into the text being parsed; names
 * and typed text are copied into the event.
 */
#include "platform/app/Script.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/core/CharConv.h"
#include "platform/input/Input.h"
#include "platform/storage/AtomicFile.h"

namespace motovia {

namespace {

// One row serves both directions: ParseLine finds an action by its name, ActionName finds a name
// by its action. The arguments text completes "takes ..." and "needs ..." in error messages.
struct ActionInfo {
  std::string_view name;
  ScriptAction action;
  std::string_view arguments;  // for messages
};

// The length is written out, so a new row needs the 9 raised with it. An action without a row
// cannot be read from a script and prints as "?".
constexpr std::array<ActionInfo, 9> kActions = {{
    {"press", ScriptAction::Press, "an element name"},
    {"release", ScriptAction::Release, "an element name"},
    {"tap", ScriptAction::Tap, "an element name"},
    {"drag", ScriptAction::Drag, "an element name and two pixel distances DX DY"},
    {"key-down", ScriptAction::KeyDown, "a key name"},
    {"key-up", ScriptAction::KeyUp, "a key name"},
    {"tilt", ScriptAction::Tilt, "an acceleration in g"},
    {"type", ScriptAction::Type, "an element name and the text"},
    {"quit", ScriptAction::Quit, "nothing"},
}};

// The newline is left out because ParseScript has already cut the text there; the carriage return
// is in, so lines ending in CR LF read the same.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// A word of the line and where the rest of the line begins.
struct Word {
  std::string_view text;
  std::string_view rest;
};

// Skips leading blanks first, so text is empty only when nothing but blanks is left; ParseLine's
// argument loop ends on that.
Word NextWord(std::string_view line) {
  size_t begin = 0;
  while (begin < line.size() && IsSpace(line[begin])) ++begin;
  size_t end = begin;
  while (end < line.size() && !IsSpace(line[end])) ++end;
  return {line.substr(begin, end - begin), line.substr(end)};
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

// A '#' inside a word stays, so an element called a#1 can be named, while typed text is cut at a
// word that begins with '#'.
std::string_view StripComment(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || IsSpace(line[i - 1]))) return line.substr(0, i);
  return line;
}

template <class N>
std::optional<N> ParseNumber(std::string_view text) {
  N value{};
  // from_chars takes no '+', which people write for a positive tilt or drag.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  auto [end, ec] = FromChars(text.data(), text.data() + text.size(), value);
  // The whole word must be the number: "12px" stops at the p and is refused, as is a value that
  // does not fit N.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // A NaN compares false with everything, so it would slip past both the negative-time and the
  // time-order checks.
  if constexpr (std::is_floating_point_v<N>)
    if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// Control bytes (a NUL among them) and a byte-order mark are shown as escapes, so that the
// message says what is there and prints whole.
std::string Quoted(std::string_view text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (text.substr(i).starts_with(kByteOrderMark)) {
      out += "\\uFEFF";
      // Skips two of the mark's three bytes; the loop's ++i takes the last.
      i += kByteOrderMark.size() - 1;
    } else if (c < 0x20 || c == 0x7F) {
      constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      // High half first: 0x1B gives 1, then B.
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// The event of one line that holds more than a comment; the reason when it cannot be read.
std::string ParseLine(std::string_view line, ScriptEvent& event) {
  Word time = NextWord(line);
  auto seconds = ParseNumber<double>(time.text);
  if (!seconds) return "the time " + Quoted(time.text) + " is not a number of seconds";
  if (*seconds < 0) return "the time " + Quoted(time.text) + " is before the start";
  event.time = *seconds;

  Word action = NextWord(time.rest);
  if (action.text.empty()) return "an action is missing after the time";
  const ActionInfo* info = nullptr;
  for (const ActionInfo& a : kActions)
    if (a.name == action.text) info = &a;
  if (!info) return "unknown action " + Quoted(action.text);
  event.action = info->action;

  std::vector<std::string_view> args;
  std::string_view rest = action.rest;
  // Typed text is not split into words: "12 type inputCode 39 18" yields the text "39 18", with
  // inner blanks kept and outer ones trimmed.
  if (info->action == ScriptAction::Type) {
    Word element = NextWord(rest);
    std::string_view text = Trim(element.rest);
    if (element.text.empty() || text.empty()) return "type needs " + std::string(info->arguments);
    event.element = std::string(element.text);
    event.text = std::string(text);
    return {};
  }
  for (Word w = NextWord(rest); !w.text.empty(); w = NextWord(w.rest)) args.push_back(w.text);

  const size_t wanted = info->action == ScriptAction::Quit   ? 0
                        : info->action == ScriptAction::Drag ? 3
                                                             : 1;
  // After this check args[0], and for drag args[1] and args[2], exist, which the switch below
  // relies on. A bare "tap" gives "tap takes an element name, not 0 arguments".
  if (args.size() != wanted)
    return std::string(info->name) + " takes " + std::string(info->arguments) + ", not " +
           std::to_string(args.size()) + " argument" + (args.size() == 1 ? "" : "s");

  switch (info->action) {
    case ScriptAction::Press:
    case ScriptAction::Release:
    case ScriptAction::Tap:
      event.element = std::string(args[0]);
      break;
    case ScriptAction::Drag: {
      event.element = std::string(args[0]);
      auto dx = ParseNumber<float>(args[1]);
      auto dy = ParseNumber<float>(args[2]);
      if (!dx || !dy)
        return "drag distance " + Quoted(dx ? args[2] : args[1]) + " is not a number of pixels";
      event.drag = {*dx, *dy};
      break;
    }
    case ScriptAction::KeyDown:
    case ScriptAction::KeyUp:
      event.key = KeyFromName(args[0]);
      if (event.key == Key::None) return "unknown key " + Quoted(args[0]);
      break;
    case ScriptAction::Tilt: {
      auto g = ParseNumber<float>(args[0]);
      if (!g) return "tilt " + Quoted(args[0]) + " is not a number";
      event.tilt = *g;
      break;
    }
    case ScriptAction::Type:
    case ScriptAction::Quit:
      break;
  }
  return {};
}

}  // namespace

std::string_view ActionName(ScriptAction action) {
  for (const ActionInfo& a : kActions)
    if (a.action == action) return a.name;
  return "?";
}

ScriptParseResult ParseScript(std::string_view text) {
  ScriptParseResult result;
  // Editors that save UTF-8 with a byte-order mark put it before the first line.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  int lineNumber = 0;
  double previousTime = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    text = end == text.npos ? std::string_view() : text.substr(end + 1);
    // Counted before blank and comment lines are skipped, so the number is the one an editor
    // shows.
    ++lineNumber;
    const std::string_view line = Trim(StripComment(raw));
    if (line.empty()) continue;

    ScriptEvent event;
    event.line = lineNumber;
    std::string error = ParseLine(line, event);
    // Events of one frame apply in the order of their lines, so the lines must be in time
    // order for the script to read as it plays.
    if (error.empty() && event.time < previousTime)
      error = "the time " + std::string(NextWord(line).text) + " is before the previous event's";
    if (!error.empty()) {
      result.events.clear();
      result.errorLine = lineNumber;
      result.error = std::move(error);
      return result;
    }
    // Two events at 9.5 are both accepted, but 9.5 after 10 is refused.
    previousTime = event.time;
    result.events.push_back(std::move(event));
  }
  return result;
}

LoadedScript LoadScript(const std::filesystem::path& file) {
  LoadedScript loaded;
  std::string error;
  // Far more than any script of timed input; a file beyond it is not one.
  constexpr std::uintmax_t kMaxScriptBytes = 16u << 20;
  auto text = ReadWholeFile(file, &error, kMaxScriptBytes);
  if (!text) {
    loaded.error = "script " + file.string() + ": " + error;
    return loaded;
  }
  ScriptParseResult parsed = ParseScript(*text);
  if (!parsed.ok()) {
    loaded.error = "script " + file.string() + " line " + std::to_string(parsed.errorLine) + ": " +
                   parsed.error;
    return loaded;
  }
  loaded.events = std::move(parsed.events);
  return loaded;
}

}  // namespace motovia
