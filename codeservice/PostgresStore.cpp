/*
 * Keeps the codebook in one PostgreSQL table, reached through a fixed pool of connections. Open
 * makes the connections, sets their timeouts, creates the table if need be and checks its columns
 * before handing out the store. From then on an operation takes a Lease, which waits for an idle
 * connection and gives it back at the end of the scope, and reads the answers through Result. The
 * mutex guards the idle list alone; SQL runs outside it, and races between claims are settled by
 * the database.
 */
#include "codeservice/PostgresStore.h"

#include <libpq-fe.h>

#include <charconv>

namespace motovia::codeservice {

namespace {

// Two instances starting together must not both create the table: the first takes this
// lock, the second waits and then finds the table there.
constexpr const char* kSchema = R"(
BEGIN;
SELECT pg_advisory_xact_lock(7291);
CREATE TABLE IF NOT EXISTS codes (
  id BIGSERIAL PRIMARY KEY,
  code TEXT NOT NULL UNIQUE,
  reward DOUBLE PRECISION NOT NULL CHECK (reward > 0),
  used BOOLEAN NOT NULL DEFAULT false,
  retired BOOLEAN NOT NULL DEFAULT false,
  claimed_at TIMESTAMPTZ
);
COMMIT;
)";

// A result that clears itself.
class Result {
 public:
  // Takes ownership. libpq may return null when it cannot make a result; its accessors read that
  // as a failed one, and PQclear ignores it.
  explicit Result(PGresult* result) : result_(result) {}
  ~Result() { PQclear(result_); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;

  // Statements that return rows end in TUPLES_OK, even with none; the others end in COMMAND_OK.
  bool Ok() const {
    const ExecStatusType status = PQresultStatus(result_);
    return status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
  }
  bool UniqueViolation() const {
    const char* state = PQresultErrorField(result_, PG_DIAG_SQLSTATE);
    return state && std::string_view(state) == "23505";
  }
  int Rows() const { return PQntuples(result_); }
  std::string Text(int row, int column) const { return PQgetvalue(result_, row, column); }
  double Real(int row, int column) const {
    const char* text = PQgetvalue(result_, row, column);
    double value = 0;
    std::from_chars(text, text + std::char_traits<char>::length(text), value);
    return value;
  }
  bool Bool(int row, int column) const { return Text(row, column) == "t"; }
  // PQcmdTuples gives the count as text, and an empty string for commands without one, which
  // leaves 0.
  int Changed() const {
    int changed = 0;
    const char* text = PQcmdTuples(result_);
    std::from_chars(text, text + std::char_traits<char>::length(text), changed);
    return changed;
  }
  std::string Error() const { return PQresultErrorMessage(result_); }

 private:
  PGresult* result_;
};

// Only bound parameters reach the server: a code never becomes part of the SQL text.
PGresult* Run(pg_conn* connection, const char* sql, std::initializer_list<std::string> params) {
  // The pointers lead into params, which lives until the caller's full expression ends;
  // PQexecParams has finished by then. The final 0 asks for results as text, the form Real and
  // Bool parse.
  std::vector<const char*> values;
  for (const std::string& param : params) values.push_back(param.c_str());
  return PQexecParams(connection, sql, static_cast<int>(values.size()), nullptr, values.data(),
                      nullptr, nullptr, 0);
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// A claim stuck behind a lock answers "unavailable" instead of holding a player forever.
bool SetTimeouts(pg_conn* connection, std::string* error) {
  // The limit is in milliseconds and holds for one statement, not for a whole import. Raising the
  // message level silences the notice that the table exists already.
  Result timeout(
      PQexec(connection, "SET statement_timeout = 5000; SET client_min_messages = warning"));
  if (!timeout.Ok() && error) *error = "PostgreSQL: " + Trimmed(timeout.Error());
  return timeout.Ok();
}

pg_conn* Connect(const std::string& uri) {
  // The address may name its own connect_timeout; without one, a server that never answers
  // does not hold the service's start for ever.
  const char* keywords[] = {"connect_timeout", "dbname", nullptr};
  // Order matters: the final 1 makes libpq expand the address in dbname, and later settings
  // override earlier ones. With "?connect_timeout=3" in the address, 3 replaces the 10.
  const char* values[] = {"10", uri.c_str(), nullptr};
  return PQconnectdbParams(keywords, values, 1);
}

}  // namespace

// Holds one pooled connection for a scope. Take one per operation: threads that each held one and
// waited for another could wait for ever.
class PostgresStore::Lease {
 public:
  explicit Lease(PostgresStore& store) : store_(store), connection_(store.Acquire()) {}
  ~Lease() { store_.Release(connection_); }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  pg_conn* get() const { return connection_; }

 private:
  PostgresStore& store_;
  pg_conn* connection_;
};

std::unique_ptr<PostgresStore> PostgresStore::Open(const std::string& uri, std::string* error) {
  std::unique_ptr<PostgresStore> store(new PostgresStore);
  for (int i = 0; i < kConnections; ++i) {
    pg_conn* connection = Connect(uri);
    if (!connection) {
      *error = "cannot reach the PostgreSQL server: out of memory";
      return nullptr;
    }
    // Listed before its status is checked, so that a connection that failed is still closed by the
    // store's destructor on the early return.
    store->all_.push_back(connection);
    store->idle_.push_back(connection);
    // The address may hold a password: only the server's own words are repeated.
    if (PQstatus(connection) != CONNECTION_OK) {
      *error = "cannot reach the PostgreSQL server: " + Trimmed(PQerrorMessage(connection));
      return nullptr;
    }
    if (!SetTimeouts(connection, error)) return nullptr;
  }
  // PQexec, because the schema is several statements in one string, which PQexecParams refuses. An
  // error stops the string and becomes the result.
  Result schema(PQexec(store->all_[0], kSchema));
  if (!schema.Ok()) {
    *error = "PostgreSQL: cannot make the codes table: " + Trimmed(schema.Error());
    return nullptr;
  }
  // CREATE TABLE IF NOT EXISTS accepts a table with other columns; naming them here finds that at
  // the start. No rows are fetched.
  Result probe(
      PQexec(store->all_[0], "SELECT code, reward, used, retired, claimed_at FROM codes LIMIT 0"));
  if (!probe.Ok()) {
    *error = "PostgreSQL holds a \"codes\" table of another shape: " + Trimmed(probe.Error());
    return nullptr;
  }
  return store;
}

PostgresStore::~PostgresStore() {
  for (pg_conn* connection : all_) PQfinish(connection);
}

pg_conn* PostgresStore::Acquire() {
  std::unique_lock lock(mutex_);
  freed_.wait(lock, [this] { return !idle_.empty(); });
  pg_conn* connection = idle_.back();
  idle_.pop_back();
  // Unlocked before any reset, so a slow reconnect does not hold up threads that could use another
  // connection.
  lock.unlock();
  // A server restart or a dropped link leaves the connection bad; it is made anew here, and
  // a failed reset just fails this request.
  if (PQstatus(connection) != CONNECTION_OK) {
    // The status is what libpq last saw: a link that broke while idle can still look good, so one
    // request fails on it and a later lease resets it. The timeouts belong to the session and must
    // be set again.
    PQreset(connection);
    if (PQstatus(connection) == CONNECTION_OK) SetTimeouts(connection, nullptr);
  }
  return connection;
}

void PostgresStore::Release(pg_conn* connection) {
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(connection);
  }
  freed_.notify_one();
}

// Offers the oldest unused code, or, when none is left, the newest one with its used flag set.
// With A used and B and C free it gives B; with all used, C. Nothing is reserved, so several
// callers may see the same code. An empty table gives nullopt with failed false.
std::optional<CodeEntry> PostgresStore::Offer(bool* failed) {
  Lease lease(*this);
  *failed = false;
  for (const char* sql :
       {"SELECT code, reward, used FROM codes WHERE used = false ORDER BY id LIMIT 1",
        "SELECT code, reward, used FROM codes ORDER BY id DESC LIMIT 1"}) {
    Result select(Run(lease.get(), sql, {}));
    if (!select.Ok()) {
      *failed = true;
      return std::nullopt;
    }
    if (select.Rows() > 0)
      return CodeEntry{select.Text(0, 0), select.Real(0, 1), select.Bool(0, 2)};
  }
  return std::nullopt;
}

Claim PostgresStore::ClaimCode(std::string_view code) {
  Lease lease(*this);
  const std::string text(code);
  // Of two claims at once, the second waits on the row lock, then finds used already true and
  // changes no row, so one is paid.
  Result mark(Run(lease.get(),
                  "UPDATE codes SET used = true, claimed_at = now() "
                  "WHERE code = $1 AND used = false RETURNING reward",
                  {text}));
  // The update may have been committed even though its answer was lost, so this failure does not
  // prove the code unspent.
  if (!mark.Ok()) return {};
  if (mark.Rows() == 1) return {ClaimOutcome::Paid, mark.Real(0, 0)};
  // Reached when no row changed; it only tells a spent code from an unknown one. A retired code
  // counts as used.
  Result known(Run(lease.get(), "SELECT 1 FROM codes WHERE code = $1", {text}));
  if (!known.Ok()) return {};
  return {known.Rows() > 0 ? ClaimOutcome::Used : ClaimOutcome::Unknown, 0};
}

bool PostgresStore::Healthy() {
  Lease lease(*this);
  // Reads the table itself, so a live link to a server without a readable table is not healthy.
  Result probe(Run(lease.get(), "SELECT count(*) FROM codes", {}));
  return probe.Ok();
}

Done PostgresStore::Add(const CodeEntry& entry) {
  Lease lease(*this);
  Result insert(Run(lease.get(),
                    "INSERT INTO codes (code, reward, used) VALUES ($1, $2::double precision, $3)",
                    {entry.code, RewardText(entry.reward), entry.used ? "true" : "false"}));
  // The UNIQUE constraint finds the duplicate, with no earlier look that another instance could
  // overtake.
  if (insert.UniqueViolation()) return Done::Fail("that code is in the book already");
  if (!insert.Ok()) return Done::Fail(Trimmed(insert.Error()));
  return {};
}

// All or nothing. Codes already in the table keep their reward and state and are not counted:
// three entries with one known give 2. Of duplicates within the list, the first wins.
Done PostgresStore::Import(const std::vector<CodeEntry>& entries, int* added) {
  Lease lease(*this);
  *added = 0;
  Result begin(PQexec(lease.get(), "BEGIN"));
  if (!begin.Ok()) return Done::Fail(Trimmed(begin.Error()));
  for (const CodeEntry& entry : entries) {
    Result insert(
        Run(lease.get(),
            "INSERT INTO codes (code, reward, used) VALUES ($1, $2::double precision, $3) "
            "ON CONFLICT (code) DO NOTHING",
            {entry.code, RewardText(entry.reward), entry.used ? "true" : "false"}));
    if (!insert.Ok()) {
      const std::string why = Trimmed(insert.Error());
      // The connection goes back to the pool, and left in the failed transaction it would refuse
      // the next user's statements.
      Result rollback(PQexec(lease.get(), "ROLLBACK"));
      *added = 0;
      return Done::Fail(why);
    }
    *added += insert.Changed();
  }
  Result commit(PQexec(lease.get(), "COMMIT"));
  if (!commit.Ok()) {
    *added = 0;
    return Done::Fail(Trimmed(commit.Error()));
  }
  return {};
}

Done PostgresStore::Retire(std::string_view code) {
  Lease lease(*this);
  // Offer and ClaimCode look at used alone, so setting it is what takes the code out of play;
  // retired is for the listing. Retiring twice matches the row again and succeeds.
  Result retire(Run(lease.get(), "UPDATE codes SET used = true, retired = true WHERE code = $1",
                    {std::string(code)}));
  if (!retire.Ok()) return Done::Fail(Trimmed(retire.Error()));
  if (retire.Changed() == 0) return Done::Fail("that code is not in the book");
  return {};
}

// Appends to the list without clearing it, in the order of the ids.
Done PostgresStore::List(std::vector<CodeEntry>* entries) {
  Lease lease(*this);
  Result select(Run(lease.get(), "SELECT code, reward, used, retired FROM codes ORDER BY id", {}));
  if (!select.Ok()) return Done::Fail(Trimmed(select.Error()));
  for (int row = 0; row < select.Rows(); ++row)
    entries->push_back(
        {select.Text(row, 0), select.Real(row, 1), select.Bool(row, 2), select.Bool(row, 3)});
  return {};
}

}  // namespace motovia::codeservice
