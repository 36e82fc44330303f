/*
 * Keeps the codebook in one SQLite file and settles each claim inside a write transaction. Open
 * checks the path, connects, takes the service lock if asked, then sets the journal mode and the
 * table, and hands the store out only when all of that has succeeded. The Store methods share that
 * one connection and hold `mutex_` from start to finish, so none of them may call another. Exec
 * and LastError take no lock themselves: they count on the calling method holding it, or on Open
 * having the store to itself.
 */
#include "codeservice/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace motovia::codeservice {

namespace {

// `id` grows as rows are added, so ordering by it gives the order of adding. Retire sets `used`
// along with `retired`, which lets Offer and ClaimCode test `used` alone.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS codes (
  id INTEGER PRIMARY KEY,
  code TEXT NOT NULL UNIQUE,
  reward REAL NOT NULL CHECK (reward > 0),
  used INTEGER NOT NULL DEFAULT 0 CHECK (used IN (0, 1)),
  retired INTEGER NOT NULL DEFAULT 0 CHECK (retired IN (0, 1)),
  claimed_at TEXT
))";

// A prepared statement that finalizes itself.
class Statement {
 public:
  // A failed prepare leaves the statement null, so test it with operator bool before binding or
  // stepping. The reason stays on the connection for LastError.
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  explicit operator bool() const { return stmt_ != nullptr; }
  void Bind(int index, std::string_view text) {
    // The length is passed because a string_view need not end in a null, and SQLITE_TRANSIENT
    // makes SQLite copy the text, so the caller's buffer may go away before Step. Parameters count
    // from 1, the columns read below from 0.
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  void Bind(int index, double value) { sqlite3_bind_double(stmt_, index, value); }
  void Bind(int index, int value) { sqlite3_bind_int(stmt_, index, value); }
  int Step() { return sqlite3_step(stmt_); }
  void Reset() { sqlite3_reset(stmt_); }
  // Steps to the end: a write's RETURNING row comes before the write is finished.
  int Finish() {
    int rc;
    while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
    }
    return rc;
  }
  std::string Text(int column) const {
    // The pointer is good only until the next step or finalize, hence the copy into a string. A
    // NULL column reads as "".
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    return text ? reinterpret_cast<const char*>(text) : "";
  }
  double Real(int column) const { return sqlite3_column_double(stmt_, column); }
  int Int(int column) const { return sqlite3_column_int(stmt_, column); }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& path, bool serving,
                                               std::string* error) {
  // A FIFO would hang the open and a directory or a device is no database: refuse anything
  // but a regular file (or nothing yet, to be created).
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) {
      *error = path + " is not a regular file";
      return nullptr;
    }
    // SQLite opens a file it may not write read-only, or fails later with a vaguer word.
    const int probe = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (probe < 0) {
      *error = "cannot write " + path + ": " + std::strerror(errno);
      return nullptr;
    }
    ::close(probe);
  } else if (errno != ENOENT) {
    *error = "cannot reach " + path + ": " + std::strerror(errno);
    return nullptr;
  } else {
    // A bare name such as "codes.sqlite" has an empty parent and means the current directory, so
    // there is no folder to check.
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) {
      *error = "cannot create " + path + ": " + parent.string() + " is not a folder";
      return nullptr;
    }
  }

  // From here on an early return destroys the store, which closes the connection and drops the
  // lock.
  std::unique_ptr<SqliteStore> store(new SqliteStore);
  // NOMUTEX turns off SQLite's own locking of the connection, so `mutex_` is what keeps threads
  // apart.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &store->db_, flags, nullptr) != SQLITE_OK) {
    *error = "cannot open " + path + ": " + store->LastError();
    return nullptr;
  }
  // SQLite quietly opens a file it may not write read-only; a codebook that cannot record a
  // claim must not serve.
  if (sqlite3_db_readonly(store->db_, "main") != 0) {
    *error = "cannot write " + path;
    return nullptr;
  }
  // Waits up to 5 seconds for a lock held by another process before a statement fails as busy. The
  // waiting method holds `mutex_` meanwhile, so other threads wait with it.
  sqlite3_busy_timeout(store->db_, 5000);
  // Add needs the extended codes to tell a repeated code from other broken constraints.
  sqlite3_extended_result_codes(store->db_, 1);

  if (serving) {
    // SQLite has created the file by now, so a plain read-only open finds it even on first use.
    // LOCK_NB makes a second service fail at once instead of waiting.
    store->lockFd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (store->lockFd_ < 0 || ::flock(store->lockFd_, LOCK_EX | LOCK_NB) != 0) {
      *error = path + " is in use by another running service";
      return nullptr;
    }
  }

  {
    Statement wal(store->db_, "PRAGMA journal_mode = WAL");
    if (!wal || wal.Step() != SQLITE_ROW || wal.Text(0) != "wal") {
      // Extended codes are on, so the low byte is taken to get the primary one:
      // SQLITE_READONLY_DIRECTORY is 1544, and 1544 & 0xff is 8, SQLITE_READONLY.
      const int code = sqlite3_errcode(store->db_) & 0xff;
      *error = (code == SQLITE_CANTOPEN || code == SQLITE_READONLY || code == SQLITE_PERM
                    ? "cannot write " + path + ": "
                    : path + " is not an SQLite codebook: ") +
               store->LastError();
      return nullptr;
    }
  }
  // WAL mode is remembered in the file, but `synchronous` belongs to the connection and has to be
  // set at every open.
  if (!store->Exec("PRAGMA synchronous = FULL") || !store->Exec(kSchema)) {
    *error = path + " is not an SQLite codebook: " + store->LastError();
    return nullptr;
  }
  // A table of that name made by something else would fail later, on a player's claim.
  Statement probe(store->db_, "SELECT code, reward, used, retired, claimed_at FROM codes LIMIT 0");
  // CREATE TABLE IF NOT EXISTS leaves an existing table as it is. Preparing the query is enough to
  // find a missing column, so it is never stepped.
  if (!probe) {
    *error = path + " holds a \"codes\" table of another shape: " + store->LastError();
    return nullptr;
  }
  return store;
}

SqliteStore::~SqliteStore() {
  sqlite3_close(db_);
  // Closed only after SQLite's own handle: closing any descriptor of the file drops the
  // process's POSIX locks on it, SQLite's included.
  if (lockFd_ >= 0) ::close(lockFd_);
}

bool SqliteStore::Exec(const char* sql) {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string SqliteStore::LastError() const { return db_ ? sqlite3_errmsg(db_) : "out of memory"; }

std::optional<CodeEntry> SqliteStore::Offer(bool* failed) {
  std::lock_guard lock(mutex_);
  *failed = false;
  // The second query runs only when the first finds no unused code. With ids 1 and 2 both used it
  // gives 2, marked used; an empty book gets SQLITE_DONE from both and returns none with `failed`
  // still false.
  for (const char* sql : {"SELECT code, reward, used FROM codes WHERE used = 0 ORDER BY id LIMIT 1",
                          "SELECT code, reward, used FROM codes ORDER BY id DESC LIMIT 1"}) {
    Statement select(db_, sql);
    const int rc = select ? select.Step() : SQLITE_ERROR;
    if (rc == SQLITE_ROW) return CodeEntry{select.Text(0), select.Real(1), select.Int(2) != 0};
    if (rc != SQLITE_DONE) {
      *failed = true;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

Claim SqliteStore::ClaimCode(std::string_view code) {
  std::lock_guard lock(mutex_);
  // IMMEDIATE takes the write lock first, so the check and the mark are one step even against
  // an operator's verb in another process.
  if (!Exec("BEGIN IMMEDIATE")) return {};
  // Starts as Failed, so any path below that does not reach a clear answer ends in the rollback.
  Claim claim;
  {
    // The UPDATE itself decides who is paid. The first claim of an unused ABC worth 500 changes
    // its row and gets 500 back; a second one matches no row, and the SELECT below then tells a
    // used code from an unknown one.
    Statement mark(db_,
                   "UPDATE codes SET used = 1, claimed_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') "
                   "WHERE code = ?1 AND used = 0 RETURNING reward");
    if (mark) {
      mark.Bind(1, code);
      int rc = mark.Step();
      if (rc == SQLITE_ROW) {
        // Read before Finish, whose next step leaves the row behind.
        claim.reward = mark.Real(0);
        rc = mark.Finish();
        if (rc == SQLITE_DONE) claim.outcome = ClaimOutcome::Paid;
      } else if (rc == SQLITE_DONE) {
        Statement known(db_, "SELECT 1 FROM codes WHERE code = ?1");
        if (known) {
          known.Bind(1, code);
          const int found = known.Step();
          if (found == SQLITE_ROW) claim.outcome = ClaimOutcome::Used;
          if (found == SQLITE_DONE) claim.outcome = ClaimOutcome::Unknown;
        }
      }
    }
  }
  // Paid is reported only once COMMIT has succeeded. If it fails, the fresh Claim returned here
  // also discards the reward already read.
  if (claim.outcome == ClaimOutcome::Failed || !Exec("COMMIT")) {
    Exec("ROLLBACK");
    return {};
  }
  return claim;
}

bool SqliteStore::Healthy() {
  std::lock_guard lock(mutex_);
  // Counting makes SQLite read the table, so a damaged or unreadable file shows up here.
  Statement probe(db_, "SELECT count(*) FROM codes");
  return probe && probe.Step() == SQLITE_ROW;
}

Done SqliteStore::Add(const CodeEntry& entry) {
  std::lock_guard lock(mutex_);
  Statement insert(db_, "INSERT INTO codes (code, reward, used, retired) VALUES (?1, ?2, ?3, 0)");
  if (!insert) return Done::Fail(LastError());
  insert.Bind(1, entry.code);
  insert.Bind(2, entry.reward);
  insert.Bind(3, entry.used ? 1 : 0);
  const int rc = insert.Step();
  if (rc == SQLITE_CONSTRAINT_UNIQUE) return Done::Fail("that code is in the book already");
  if (rc != SQLITE_DONE) return Done::Fail(LastError());
  return {};
}

Done SqliteStore::Import(const std::vector<CodeEntry>& entries, int* added) {
  std::lock_guard lock(mutex_);
  *added = 0;
  if (!Exec("BEGIN IMMEDIATE")) return Done::Fail(LastError());
  Statement insert(db_,
                   "INSERT INTO codes (code, reward, used, retired) VALUES (?1, ?2, ?3, 0) "
                   "ON CONFLICT (code) DO NOTHING");
  bool ok = static_cast<bool>(insert);
  for (const CodeEntry& entry : entries) {
    if (!ok) break;
    // A statement that has been stepped must be reset before it takes new values. Reset keeps the
    // old bindings, so all three are bound again for each entry.
    insert.Reset();
    insert.Bind(1, entry.code);
    insert.Bind(2, entry.reward);
    insert.Bind(3, entry.used ? 1 : 0);
    ok = insert.Step() == SQLITE_DONE;
    *added += sqlite3_changes(db_);
  }
  // Taken before ROLLBACK, which would replace the connection's error message.
  std::string why = ok ? "" : LastError();
  if (!ok || !Exec("COMMIT")) {
    if (why.empty()) why = LastError();
    Exec("ROLLBACK");
    *added = 0;
    return Done::Fail(why);
  }
  return {};
}

Done SqliteStore::Retire(std::string_view code) {
  std::lock_guard lock(mutex_);
  Statement retire(db_, "UPDATE codes SET used = 1, retired = 1 WHERE code = ?1");
  if (!retire) return Done::Fail(LastError());
  retire.Bind(1, code);
  if (retire.Step() != SQLITE_DONE) return Done::Fail(LastError());
  // Counts matched rows, even those whose values stay the same, so retiring a code twice succeeds
  // and 0 means there is no such code.
  if (sqlite3_changes(db_) == 0) return Done::Fail("that code is not in the book");
  return {};
}

Done SqliteStore::List(std::vector<CodeEntry>* entries) {
  std::lock_guard lock(mutex_);
  Statement select(db_, "SELECT code, reward, used, retired FROM codes ORDER BY id");
  if (!select) return Done::Fail(LastError());
  int rc;
  // Rows are appended to what the caller passed in, and those read before a failure stay there.
  while ((rc = select.Step()) == SQLITE_ROW)
    entries->push_back({select.Text(0), select.Real(1), select.Int(2) != 0, select.Int(3) != 0});
  if (rc != SQLITE_DONE) return Done::Fail(LastError());
  return {};
}

}  // namespace motovia::codeservice
