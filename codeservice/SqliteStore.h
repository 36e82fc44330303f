// The codebook in one SQLite file on the service's host: WAL mode so reads never wait for a
// claim, a full sync on every commit so an acknowledged claim survives a crash or a power cut,
// and one connection behind a mutex, since SQLite writes one transaction at a time anyway.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "codeservice/Store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace motovia::codeservice {

class SqliteStore final : public Store {
 public:
  // `serving` takes an exclusive lock on the file for as long as the store lives, so a
  // second service started on the same file refuses to run instead of serving beside this
  // one. The command line's verbs take no such lock: SQLite's own transactions keep them
  // apart from a running service.
  static std::unique_ptr<SqliteStore> Open(const std::string& path, bool serving,
                                           std::string* error);
  ~SqliteStore() override;

  std::optional<CodeEntry> Offer(bool* failed) override;
  Claim ClaimCode(std::string_view code) override;
  bool Healthy() override;
  Done Add(const CodeEntry& entry) override;
  Done Import(const std::vector<CodeEntry>& entries, int* added) override;
  Done Retire(std::string_view code) override;
  Done List(std::vector<CodeEntry>* entries) override;

 private:
  SqliteStore() = default;
  bool Exec(const char* sql);
  std::string LastError() const;

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  int lockFd_ = -1;
};

}  // namespace motovia::codeservice
