// Small settings the game keeps between runs (sound on, last bike, best scores), ints and
// floats by key. Changes live in memory until Save, which rewrites the store's file in the
// data directory as a whole. A damaged file costs only its damaged lines: the first is
// logged, the others counted in one more line, and their keys read as the caller's default.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "platform/storage/DataDirectory.h"

namespace motovia {

class PreferenceStore {
 public:
  static constexpr std::string_view kDefaultFileName = "preferences.txt";
  // The store holds a few dozen short lines; a larger file is not read (logged) and the
  // store starts empty.
  static constexpr std::uintmax_t kMaxBytes = 1 << 20;

  // Loads fileName from dir at once; a missing file is an empty store.
  explicit PreferenceStore(DataDirectory dir, std::string fileName = std::string(kDefaultFileName));

  // The stored value, or fallback when the key is missing or holds the other kind of number.
  int GetInt(std::string_view key, int fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0) const;
  void SetInt(std::string_view key, int value) { values_[std::string(key)] = value; }
  void SetFloat(std::string_view key, float value) { values_[std::string(key)] = value; }
  bool HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }
  void DeleteKey(std::string_view key);
  void DeleteAll() { values_.clear(); }

  // Writes every key to the file; false when the file could not be replaced, with the
  // reason in *error (a log line when error is null) and its kind in *failure.
  bool Save(std::string* error = nullptr, WriteFailure* failure = nullptr) const;

  // The file's text for these values, and adding the values read from such text; exposed so
  // the format can be checked without a disk.
  std::string ToText() const;
  void LoadText(std::string_view text);

  const DataDirectory& directory() const { return dir_; }
  const std::string& fileName() const { return fileName_; }

 private:
  using Value = std::variant<int, float>;
  DataDirectory dir_;
  std::string fileName_;
  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace motovia
