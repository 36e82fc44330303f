// The codebook in PostgreSQL, for several service instances behind one load balancer. A claim
// is one conditional UPDATE ... RETURNING, so the database itself decides which instance's
// claim pays. Connections are pooled; a broken one is reset before its next use, and a claim
// is never sent twice: when its answer is lost, the claim fails and the player is told so.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "codeservice/Store.h"

struct pg_conn;

namespace motovia::codeservice {

class PostgresStore final : public Store {
 public:
  static constexpr int kConnections = 4;
  static std::unique_ptr<PostgresStore> Open(const std::string& uri, std::string* error);
  ~PostgresStore() override;

  std::optional<CodeEntry> Offer(bool* failed) override;
  Claim ClaimCode(std::string_view code) override;
  bool Healthy() override;
  Done Add(const CodeEntry& entry) override;
  Done Import(const std::vector<CodeEntry>& entries, int* added) override;
  Done Retire(std::string_view code) override;
  Done List(std::vector<CodeEntry>* entries) override;

 private:
  class Lease;
  PostgresStore() = default;
  pg_conn* Acquire();
  void Release(pg_conn* connection);

  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<pg_conn*> all_;
  std::vector<pg_conn*> idle_;
};

}  // namespace motovia::codeservice
