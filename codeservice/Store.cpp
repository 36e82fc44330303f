/*
 * Picks the database from the form of its name, and holds the rules and texts shared by both
 * kinds. OpenStore passes `serving` to SQLite alone, and OfferText builds its answer on
 * RewardText.
 */
#include "codeservice/Store.h"

#include <charconv>
#include <cmath>

#include "codeservice/PostgresStore.h"
#include "codeservice/SqliteStore.h"

namespace motovia::codeservice {

bool IsPostgresUri(std::string_view db) {
  return db.starts_with("postgresql://") || db.starts_with("postgres://");
}

std::unique_ptr<Store> OpenStore(const std::string& db, bool serving, std::string* error) {
  if (IsPostgresUri(db)) return PostgresStore::Open(db, error);
  return SqliteStore::Open(db, serving, error);
}

bool IsValidCode(std::string_view code) {
  if (code.empty() || code.size() > 64) return false;
  for (char c : code) {
    // Plain ASCII ranges, so the locale has no say in what counts as a letter.
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

bool IsValidReward(double reward) {
  return std::isfinite(reward) && reward > 0 && reward <= kMostReward;
}

std::string RewardText(double reward) {
  char text[64];
  auto [end, ec] = std::to_chars(text, text + sizeof text, reward, std::chars_format::fixed);
  return ec == std::errc() ? std::string(text, end) : "0";
}

std::string OfferText(const CodeEntry& entry) {
  // A used ABC worth 12.5 gives "ABC.12.5.used": the reward may hold a dot, the code may not.
  std::string text = entry.code + "." + RewardText(entry.reward);
  if (entry.used) text += ".used";
  return text;
}

}  // namespace motovia::codeservice
