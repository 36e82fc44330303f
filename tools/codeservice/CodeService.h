// The gift-code service behind the game's code popup: it offers one code at a time to the
// game ("CODE.REWARD", and "CODE.REWARD.used" once it has been taken) and retires the offered
// code when a game reports it used. Codes live in a JSON file that the service rewrites on
// every change:
//
//   { "codes": [ { "code": "ABC", "reward": 500, "used": false }, ... ] }
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace motovia::codeservice {

struct Code {
  std::string code;
  double reward = 0;
  bool used = false;
};

class CodeBook {
 public:
  // Reads the file; false with the reason when it is missing or not a code list.
  bool Load(const std::filesystem::path& file, std::string* error);
  // The answer to "/android-codes-return": the first unused code, else the last code marked
  // used; none when the book is empty.
  std::optional<std::string> Offer() const;
  // "/android-codes" with write=1: the offered code becomes used and the file is rewritten.
  // False (nothing changed) when no unused code is left or the file cannot be written.
  bool MarkOfferedUsed(std::string* error);

 private:
  bool Save(std::string* error) const;

  mutable std::mutex mutex_;
  std::filesystem::path file_;
  std::vector<Code> codes_;
};

// A reward in its shortest decimal form, with no decimals for a whole value.
std::string RewardText(double reward);

}  // namespace motovia::codeservice
