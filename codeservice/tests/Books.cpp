/*
 * Supplies the two kinds of empty book, starting the shared PostgreSQL server only when a test of
 * that kind first asks for it.
 */
#include "Books.h"

#include <cstdlib>

namespace codeservice_test {

PostgresServer& SharedPostgres() {
  static PostgresServer server;
  return server;
}

void BookTest::SetUp() {
  if (GetParam() != Kind::Postgres) return;
  PostgresServer& server = SharedPostgres();
  if (!server.uri().empty()) return;
  if (server.absent() && !std::getenv("CI")) GTEST_SKIP() << server.why();
  FAIL() << server.why();
}

std::string BookTest::NewBook() {
  // Counts across tests, so databases on the shared server get different names.
  static int made = 0;
  ++made;
  if (GetParam() == Kind::Sqlite)
    return (scratch.path() / ("book" + std::to_string(made) + ".sqlite")).string();
  return SharedPostgres().NewDatabase("book" + std::to_string(made));
}

}  // namespace codeservice_test
