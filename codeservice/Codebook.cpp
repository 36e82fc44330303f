/*
 * Reads a codebook in two stages: the bytes from a size-limited regular file, then the JSON
 * entries, checked one at a time in file order. The first fault ends the work with a message in
 * `error`. Entries gather in a local list that replaces the caller's only after the last one has
 * passed.
 */
#include "codeservice/Codebook.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <set>

namespace motovia::codeservice {

namespace {

// Far above any real codebook, and a bound on what a mistaken path can make the tool read.
constexpr off_t kMostBytes = 64 << 20;

}  // namespace

// `entries` and `error` must not be null. On failure `entries` keeps what it held.
bool ReadCodebook(const std::string& path, std::vector<CodeEntry>* entries, std::string* error) {
  // Opened without blocking and checked through the open descriptor: a FIFO named here would
  // otherwise wait for a writer for ever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat info {};
  std::string text;
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (!ok) {
    *error = path + " is not a regular file";
  } else if (info.st_size > kMostBytes) {
    *error = path + " is larger than a codebook can be (64 MiB)";
    ok = false;
  } else {
    char buffer[65536];
    ssize_t got;
    // The size is tested again here because the file can grow after fstat. The text can pass the
    // limit by at most one buffer.
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0 &&
           text.size() <= static_cast<size_t>(kMostBytes))
      text.append(buffer, static_cast<size_t>(got));
    if (got < 0) {
      *error = "cannot read " + path + ": " + std::strerror(errno);
      ok = false;
    }
  }
  ::close(fd);
  if (!ok) return false;

  // With exceptions off, malformed JSON gives a discarded value, which is not an object, so the
  // check below catches it as well.
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object() || !json.contains("codes") || !json["codes"].is_array()) {
    *error = path + " is not an object with a \"codes\" list";
    return false;
  }
  std::set<std::string> seen;
  std::vector<CodeEntry> read;
  size_t index = 0;
  for (const nlohmann::json& entry : json["codes"]) {
    // Counted before use, so messages number entries from 1.
    ++index;
    const std::string where = path + ": entry " + std::to_string(index);
    if (!entry.is_object() || !entry.contains("code") || !entry["code"].is_string()) {
      *error = where + " needs a text \"code\"";
      return false;
    }
    const std::string code = entry["code"].get<std::string>();
    if (!IsValidCode(code)) {
      *error = where + ": a code is 1 to 64 letters, digits, '-' or '_'";
      return false;
    }
    // The type is tested before get<double>(), which throws on a value that is not a number.
    if (!entry.contains("reward") || !entry["reward"].is_number() ||
        !IsValidReward(entry["reward"].get<double>())) {
      *error = where + " needs a number \"reward\" above 0 and at most " + RewardText(kMostReward);
      return false;
    }
    // "used" may be left out and then counts as false. One of another type must be refused here,
    // because value() below would throw on it.
    if (entry.contains("used") && !entry["used"].is_boolean()) {
      *error = where + ": \"used\" is true or false";
      return false;
    }
    // Codes are compared exactly, so "abc" and "ABC" are two codes.
    if (!seen.insert(code).second) {
      *error = where + " repeats the code of an earlier entry";
      return false;
    }
    read.push_back({code, entry["reward"].get<double>(), entry.value("used", false), false});
  }
  *entries = std::move(read);
  return true;
}

}  // namespace motovia::codeservice
