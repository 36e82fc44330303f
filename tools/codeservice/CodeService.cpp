/*
 * Loads a JSON list of codes into memory, answers from it, and writes it back when a code is
 * retired. Load fills the list and remembers the path, so it has to succeed before the other calls
 * are useful. Offer and MarkOfferedUsed both scan from the front, so list order decides which code
 * is next. One mutex guards list and path.
 */
#include "tools/codeservice/CodeService.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace motovia::codeservice {

// Formats independently of the locale: 500 gives "500" and 2.5 gives "2.5".
std::string RewardText(double reward) {
  char text[64];
  auto [end, ec] = std::to_chars(text, text + sizeof text, reward);
  return ec == std::errc() ? std::string(text, end) : "0";
}

bool CodeBook::Load(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    *error = "cannot read " + file.string();
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions turned off, malformed text yields a discarded value, which fails the is_object
  // test below.
  const nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
  if (!json.is_object() || !json.contains("codes") || !json["codes"].is_array()) {
    *error = file.string() + " is not an object with a \"codes\" list";
    return false;
  }
  // Entries collect in a local list, so a bad entry leaves the current book untouched.
  std::vector<Code> codes;
  for (const auto& entry : json["codes"]) {
    Code code;
    if (!entry.is_object() || !entry.contains("code") || !entry["code"].is_string() ||
        !entry.contains("reward") || !entry["reward"].is_number()) {
      *error = file.string() + ": every entry needs a text \"code\" and a number \"reward\"";
      return false;
    }
    code.code = entry["code"].get<std::string>();
    code.reward = entry["reward"].get<double>();
    // An entry without "used" counts as unused.
    code.used = entry.value("used", false);
    // A code the game would split or refuse is a mistake in the file.
    if (code.code.empty() || code.code.find('.') != std::string::npos ||
        !std::isfinite(code.reward) || code.reward <= 0) {
      *error =
          file.string() + ": \"" + code.code + "\" needs a code without \".\" and a reward above 0";
      return false;
    }
    codes.push_back(std::move(code));
  }
  std::lock_guard lock(mutex_);
  file_ = file;
  codes_ = std::move(codes);
  return true;
}

std::optional<std::string> CodeBook::Offer() const {
  std::lock_guard lock(mutex_);
  for (const Code& code : codes_)
    if (!code.used) return code.code + "." + RewardText(code.reward);
  if (codes_.empty()) return std::nullopt;
  // With every code used, a last entry of ABC worth 500 gives "ABC.500.used".
  return codes_.back().code + "." + RewardText(codes_.back().reward) + ".used";
}

bool CodeBook::MarkOfferedUsed(std::string* error) {
  std::lock_guard lock(mutex_);
  for (Code& code : codes_)
    if (!code.used) {
      code.used = true;
      if (Save(error)) return true;
      // Undone so that memory still matches the file and the code stays on offer.
      code.used = false;
      return false;
    }
  *error = "no unused code is left";
  return false;
}

// The caller must already hold mutex_; locking it again here would deadlock.
bool CodeBook::Save(std::string* error) const {
  nlohmann::json json = {{"codes", nlohmann::json::array()}};
  for (const Code& code : codes_)
    json["codes"].push_back({{"code", code.code}, {"reward", code.reward}, {"used", code.used}});
  // Written aside and renamed, so a crash never leaves half a file.
  const std::filesystem::path temporary = file_.string() + ".tmp";
  {
    // The inner block closes the stream, flushing it before the rename.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << json.dump(2) << '\n';
    if (!out) {
      *error = "cannot write " + temporary.string();
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, file_, ec);
  if (ec) {
    *error = "cannot replace " + file_.string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace motovia::codeservice
