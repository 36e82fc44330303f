// A fresh, empty codebook of either form, for tests that run the same case against both.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Support.h"

namespace codeservice_test {

enum class Kind { Sqlite, Postgres };

inline std::string KindName(const ::testing::TestParamInfo<Kind>& info) {
  return info.param == Kind::Sqlite ? "Sqlite" : "Postgres";
}

// One server for the whole test process, started on first use.
PostgresServer& SharedPostgres();

// Each test gets `--db` values of new, empty books from NewBook(). The PostgreSQL cases skip,
// saying why, only where the server binaries are not installed, and never under CI (which
// installs them).
class BookTest : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override;
  std::string NewBook();
  ScratchDir scratch;
};

}  // namespace codeservice_test
