// The codebook's rules, the same for both forms of the store.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Books.h"
#include "codeservice/Store.h"

namespace codeservice_test {
namespace {

using namespace motovia::codeservice;

std::unique_ptr<Store> Open(const std::string& db) {
  std::string error;
  std::unique_ptr<Store> store = OpenStore(db, false, &error);
  EXPECT_TRUE(store) << error;
  return store;
}

std::string Offered(Store& store) {
  bool failed = true;
  const std::optional<CodeEntry> offer = store.Offer(&failed);
  EXPECT_FALSE(failed);
  return offer ? OfferText(*offer) : "(none)";
}

using StoreTest = BookTest;

TEST_P(StoreTest, OffersClaimsAndRetiresInTheBooksOrder) {
  std::unique_ptr<Store> store = Open(NewBook());
  ASSERT_TRUE(store);
  EXPECT_EQ(Offered(*store), "(none)");
  ASSERT_TRUE(store->Add({"FIRST", 500}).ok);
  ASSERT_TRUE(store->Add({"second_2", 250.5}).ok);
  const Done again = store->Add({"FIRST", 10});
  EXPECT_FALSE(again.ok);
  EXPECT_NE(again.error.find("already"), std::string::npos) << again.error;
  EXPECT_EQ(Offered(*store), "FIRST.500");

  struct Step {
    const char* code;
    ClaimOutcome outcome;
    double reward;
    const char* offeredAfter;
  };
  const Step steps[] = {
      {"FIRST", ClaimOutcome::Paid, 500, "second_2.250.5"},
      {"FIRST", ClaimOutcome::Used, 0, "second_2.250.5"},
      {"first", ClaimOutcome::Unknown, 0, "second_2.250.5"},
      {"NOPE", ClaimOutcome::Unknown, 0, "second_2.250.5"},
      {"second_2", ClaimOutcome::Paid, 250.5, "second_2.250.5.used"},
  };
  for (const Step& step : steps) {
    const Claim claim = store->ClaimCode(step.code);
    EXPECT_EQ(claim.outcome, step.outcome) << step.code;
    if (step.outcome == ClaimOutcome::Paid) {
      EXPECT_EQ(claim.reward, step.reward) << step.code;
    }
    EXPECT_EQ(Offered(*store), step.offeredAfter) << "after " << step.code;
  }

  // A retired code is neither offered nor paid.
  ASSERT_TRUE(store->Add({"THIRD", 75}).ok);
  EXPECT_EQ(Offered(*store), "THIRD.75");
  ASSERT_TRUE(store->Retire("THIRD").ok);
  EXPECT_EQ(store->ClaimCode("THIRD").outcome, ClaimOutcome::Used);
  EXPECT_EQ(Offered(*store), "THIRD.75.used");
  EXPECT_FALSE(store->Retire("NOPE").ok);

  std::vector<CodeEntry> listed;
  ASSERT_TRUE(store->List(&listed).ok);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_TRUE(listed[0].used && !listed[0].retired);
  EXPECT_TRUE(listed[1].used && !listed[1].retired);
  EXPECT_TRUE(listed[2].used && listed[2].retired);
  EXPECT_TRUE(store->Healthy());
}

TEST_P(StoreTest, ManyClaimsOfOneCodeFromTwoConnectionsPayOnce) {
  const std::string db = NewBook();
  // Two stores on one book stand for two service instances (for SQLite, a service and an
  // operator's verb in another process would meet the same way).
  std::unique_ptr<Store> first = Open(db);
  std::unique_ptr<Store> second = Open(db);
  ASSERT_TRUE(first && second);
  for (int round = 0; round < 3; ++round) {
    const std::string code = "RACE" + std::to_string(round);
    ASSERT_TRUE(first->Add({code, 100}).ok);
    std::atomic<int> paid = 0, used = 0, other = 0;
    std::vector<std::thread> claimers;
    for (int i = 0; i < 50; ++i)
      claimers.emplace_back([&, i] {
        switch ((i % 2 ? *first : *second).ClaimCode(code).outcome) {
          case ClaimOutcome::Paid:
            ++paid;
            break;
          case ClaimOutcome::Used:
            ++used;
            break;
          default:
            ++other;
        }
      });
    for (std::thread& claimer : claimers) claimer.join();
    EXPECT_EQ(paid, 1) << code;
    EXPECT_EQ(used, 49) << code;
    EXPECT_EQ(other, 0) << code;
  }
}

TEST_P(StoreTest, ImportAddsOnlyNewCodesAndKeepsWhatTheBookSays) {
  const std::string db = NewBook();
  {
    std::unique_ptr<Store> store = Open(db);
    ASSERT_TRUE(store);
    int added = -1;
    ASSERT_TRUE(store->Import({{"A", 500}, {"B", 20, true}}, &added).ok);
    EXPECT_EQ(added, 2);
    ASSERT_EQ(store->ClaimCode("A").outcome, ClaimOutcome::Paid);
    // The same file again, with one new code and "A" unused in it: the book's own word on
    // "A" stands, or the import would pay a claimed code a second time.
    ASSERT_TRUE(store->Import({{"A", 500}, {"C", 30}}, &added).ok);
    EXPECT_EQ(added, 1);
  }
  // Everything is on disk (or in the server) for the next start.
  std::unique_ptr<Store> reopened = Open(db);
  ASSERT_TRUE(reopened);
  std::vector<CodeEntry> listed;
  ASSERT_TRUE(reopened->List(&listed).ok);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].code, "A");
  EXPECT_TRUE(listed[0].used);
  EXPECT_TRUE(listed[1].used);
  EXPECT_FALSE(listed[2].used);
  EXPECT_EQ(reopened->ClaimCode("B").outcome, ClaimOutcome::Used);
}

INSTANTIATE_TEST_SUITE_P(Both, StoreTest, ::testing::Values(Kind::Sqlite, Kind::Postgres),
                         KindName);

}  // namespace
}  // namespace codeservice_test
