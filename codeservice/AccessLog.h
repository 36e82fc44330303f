// One line per request, written so an operator can follow a player's requests without the log
// ever holding a code someone could still claim: a code shows as a short keyed hash, made
// with a key drawn at start and never written anywhere, and every other byte a client sent is
// reduced to printable characters, so no request can forge a line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace motovia::codeservice {

class AccessLog {
 public:
  explicit AccessLog(std::FILE* out);
  // "#" and eight hex digits, the same for the same code within one run.
  std::string CodeTag(std::string_view code) const;
  // The request target as it may be logged: path and query keys as sent (made printable and
  // cut short), the value of "code" as its tag.
  std::string Redacted(std::string_view target) const;
  // `via` is the trusted front the request came through, if any.
  void Write(const std::string& address, const std::string& via, std::string_view method,
             std::string_view target, int status, size_t bytes, double milliseconds);

 private:
  std::FILE* out_;
  std::mutex mutex_;
  uint64_t key_[2];
};

// Splits "path?query" and percent-decodes the value of `key`; empty when it is absent.
std::string QueryValue(std::string_view target, std::string_view key, bool* present = nullptr);
std::string_view TargetPath(std::string_view target);

}  // namespace motovia::codeservice
