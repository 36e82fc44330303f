// The codebook behind the service: one small interface, kept in SQLite on a single host or in
// PostgreSQL when several service instances share it. Every form answers the same questions
// with the same rules, above all that a claim pays once: the code is marked used in one atomic
// step, and only the claim that made that step is told it was paid.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace motovia::codeservice {

struct CodeEntry {
  std::string code;
  double reward = 0;
  bool used = false;
  bool retired = false;
};

enum class ClaimOutcome {
  Paid,     // this claim marked the code used
  Used,     // the code was used (or retired) already
  Unknown,  // no such code
  Failed,   // the store could not answer; nothing is known to have changed
};

struct Claim {
  ClaimOutcome outcome = ClaimOutcome::Failed;
  double reward = 0;  // set when Paid
};

// What the store's writes report: false with a reason for the operator.
struct Done {
  bool ok = true;
  std::string error;
  static Done Fail(std::string why) { return {false, std::move(why)}; }
};

class Store {
 public:
  virtual ~Store() = default;

  // The code the game is offered: the first unused one in the order codes were added; when
  // none is left, the last one that was used, marked so. None when the book holds no code.
  // `failed` is set when the store could not be read.
  virtual std::optional<CodeEntry> Offer(bool* failed) = 0;
  virtual Claim ClaimCode(std::string_view code) = 0;
  virtual bool Healthy() = 0;

  virtual Done Add(const CodeEntry& entry) = 0;
  // Adds every entry in one transaction; codes already in the book are left as they are.
  // `added` counts the new ones.
  virtual Done Import(const std::vector<CodeEntry>& entries, int* added) = 0;
  // A retired code is never offered again and every claim of it reads as used.
  virtual Done Retire(std::string_view code) = 0;
  virtual Done List(std::vector<CodeEntry>* entries) = 0;
};

// Opens the store `db` names: a PostgreSQL connection URI ("postgresql://..." or
// "postgres://..."), otherwise the path of an SQLite file, created on first use. `serving`
// also takes the SQLite file's lock against a second service. None, with the reason, when the
// store cannot be opened or holds something other than a codebook.
std::unique_ptr<Store> OpenStore(const std::string& db, bool serving, std::string* error);

bool IsPostgresUri(std::string_view db);

// A code the game can type and a query can carry as it is: 1 to 64 letters, digits, '-' or
// '_' (never the '.' that separates the answer's fields).
bool IsValidCode(std::string_view code);
// The game refuses a web reward outside (0, 100000].
bool IsValidReward(double reward);
constexpr double kMostReward = 100000;

// A reward in its shortest decimal form, with no decimals for a whole value.
std::string RewardText(double reward);
// The answer to a read: "CODE.REWARD", with ".used" after a code that was used.
std::string OfferText(const CodeEntry& entry);

}  // namespace motovia::codeservice
