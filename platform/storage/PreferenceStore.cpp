// File format, one key a line after a comment line:
//   int 3 bikeSelected
//   float 0.75 sfxVolume
// The key is the rest of the line, so it may hold spaces; '%', CR and LF in keys are written
// as %25, %0D and %0A so that every key stays on its line.
#include "platform/storage/PreferenceStore.h"

#include <charconv>
#include <optional>

#include "platform/core/CharConv.h"
#include "platform/core/Debug.h"

namespace motovia {

namespace {

constexpr std::string_view kHeader = "# motovia preferences\n";

// '%' is escaped along with the line breaks, or a key that really holds the text "%0A" would come
// back with a line feed in it. The key "50%" is written as "50%25". A CR at the end of a key
// becomes %0D, so LoadText cannot take it for part of the line's ending.
std::string EscapeKey(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == '%')
      out += "%25";
    else if (c == '\n')
      out += "%0A";
    else if (c == '\r')
      out += "%0D";
    else
      out += c;
  }
  return out;
}

// Accepts exactly the three codes EscapeKey writes, capitals included: "%0a" or "%41" makes the
// whole key unreadable and gives nothing.
std::optional<std::string> UnescapeKey(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // A '%' at the end of the text leaves fewer than two characters here, which match no code, so
    // a cut-off key is refused.
    const std::string_view code = text.substr(i + 1, 2);
    if (code == "25")
      out += '%';
    else if (code == "0A")
      out += '\n';
    else if (code == "0D")
      out += '\r';
    else
      return std::nullopt;
    // Steps over the two code characters; the loop's own increment steps over the '%'.
    i += 2;
  }
  return out;
}

// The number must fill the whole text: "12x" parses as far as the x and is refused, as are an
// empty text and a value out of N's range.
template <class N>
std::optional<N> ParseNumber(std::string_view text) {
  N value{};
  auto [end, ec] = FromChars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

PreferenceStore::PreferenceStore(DataDirectory dir, std::string fileName)
    : dir_(std::move(dir)), fileName_(std::move(fileName)) {
  if (auto text = dir_.ReadFile(fileName_, kMaxBytes)) LoadText(*text);
}

// No conversion between kinds: a key last set by SetFloat gives the fallback here, even if its
// value is whole.
int PreferenceStore::GetInt(std::string_view key, int fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const int* value = std::get_if<int>(&it->second);
  return value ? *value : fallback;
}

float PreferenceStore::GetFloat(std::string_view key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const float* value = std::get_if<float>(&it->second);
  return value ? *value : fallback;
}

void PreferenceStore::DeleteKey(std::string_view key) {
  if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
}

bool PreferenceStore::Save(std::string* error, WriteFailure* failure) const {
  return dir_.WriteFileAtomically(fileName_, ToText(), error, failure);
}

// Lines come out in the map's key order, so equal values give equal text whatever order they were
// set in.
std::string PreferenceStore::ToText() const {
  std::string out(kHeader);
  for (const auto& [key, value] : values_) {
    char number[32];
    // Shortest text that reads back as the same number, so a save and a load change nothing.
    auto [end, ec] =
        std::visit([&](auto v) { return ToChars(number, number + sizeof number, v); }, value);
    (void)ec;  // 32 characters hold any int or float
    // The kind word must stay in step with the variant, because LoadText picks the type by this
    // word and not by how the number looks.
    out += std::holds_alternative<int>(value) ? "int " : "float ";
    out.append(number, end);
    out += ' ';
    out += EscapeKey(key);
    out += '\n';
  }
  return out;
}

// Adds to what the store holds: a key already there is overwritten, and of two lines with the same
// key the later wins. A skipped line leaves an earlier value of its key in place.
void PreferenceStore::LoadText(std::string_view text) {
  int lineNumber = 0;
  // A damaged file can hold any number of bad lines: the first is told, the rest counted.
  int badLines = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == text.npos ? std::string_view() : text.substr(end + 1);
    ++lineNumber;
    // Lets a file with CRLF line ends load.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;

    auto skip = [&](std::string_view reason) {
      if (badLines++ == 0)
        Debug::Log("Preferences " + dir_.path().string() + "/" + fileName_ + " line " +
                   std::to_string(lineNumber) + ": " + std::string(reason) + "; line ignored");
    };
    const size_t kindEnd = line.find(' ');
    // Only the first two spaces separate fields. In "int 3 bikeSelected" they are at 3 and 5, so
    // the number is "3" and the key starts at 6; later spaces belong to the key.
    const size_t numberEnd = kindEnd == line.npos ? line.npos : line.find(' ', kindEnd + 1);
    if (numberEnd == line.npos) {
      skip("expected \"int|float VALUE KEY\"");
      continue;
    }
    const std::string_view kind = line.substr(0, kindEnd);
    const std::string_view number = line.substr(kindEnd + 1, numberEnd - kindEnd - 1);
    const auto key = UnescapeKey(line.substr(numberEnd + 1));
    if (!key) {
      skip("bad % code in the key");
      continue;
    }
    if (kind == "int") {
      if (auto value = ParseNumber<int>(number))
        values_[*key] = *value;
      else
        skip("\"" + std::string(number) + "\" is not a whole number");
    } else if (kind == "float") {
      if (auto value = ParseNumber<float>(number))
        values_[*key] = *value;
      else
        skip("\"" + std::string(number) + "\" is not a number");
    } else {
      skip("unknown kind \"" + std::string(kind) + "\"");
    }
  }
  // The first bad line has its own log entry, so it is taken off the count: three bad lines report
  // "2 more bad lines".
  if (badLines > 1)
    Debug::Log("Preferences " + dir_.path().string() + "/" + fileName_ + ": " +
               std::to_string(badLines - 1) + " more bad line" + (badLines == 2 ? "" : "s") +
               " ignored");
}

}  // namespace motovia
