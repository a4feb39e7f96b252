// Transaction groups: one SQLite transaction over the group's files.

#include "testfiles.h"
#include "vycommon/xio.h"

#include <gtest/gtest.h>

using namespace vytestfiles;

namespace {

long CountPeople(const vyioDataFile& file) {
  vyioCursor cursor(file, kPeople, 0);
  long n = 0;
  for (auto s = cursor.FetchFirst(); s == vyioStatus::Success; s = cursor.FetchNext()) ++n;
  return n;
}

TEST(Transactions, CommitKeepsAndRollbackUndoesEveryWriteOfTheGroup) {
  DataFolder folder;
  vyioDataFile file(0, 0, 0, 5);
  ASSERT_EQ(file.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
  vyioDataFile outsider;  // group 0
  ASSERT_EQ(outsider.OpenPrenamed("TST"), vyioStatus::Success);

  EXPECT_EQ(xio_commit_transaction(5), vyioStatus::NoTransaction);
  EXPECT_EQ(xio_rollback_transaction(5), vyioStatus::NoTransaction);
  ASSERT_EQ(xio_start_transaction(5), vyioStatus::Success);
  EXPECT_EQ(xio_start_transaction(5), vyioStatus::TransactionActive);
  ASSERT_EQ(AddPeople(file, {{1, "Ann", "Oslo", 30}, {2, "Bob", "Bergen", 25}}), vyioStatus::Success);
  EXPECT_EQ(CountPeople(file), 2);      // the group sees its own writes
  EXPECT_EQ(CountPeople(outsider), 0);  // others do not, and are not held up reading
  ASSERT_EQ(xio_rollback_transaction(5), vyioStatus::Success);
  EXPECT_EQ(CountPeople(file), 0);

  ASSERT_EQ(xio_start_transaction(5), vyioStatus::Success);
  ASSERT_EQ(AddPeople(file, {{3, "Cid", "Oslo", 41}}), vyioStatus::Success);
  {
    // A delete (record, notes and links) inside the group is part of it.
    vyioCursor cursor(file, kPeople, 0);
    vyNum<long> id(3);
    cursor.AttachColumn("ID", id);
    ASSERT_EQ(cursor.FetchEQ(), vyioStatus::Success);
    ASSERT_EQ(cursor.Delete(), vyioStatus::Success);
  }
  ASSERT_EQ(AddPeople(file, {{4, "Dan", "Aalborg", 25}}), vyioStatus::Success);
  ASSERT_EQ(xio_commit_transaction(5), vyioStatus::Success);
  EXPECT_EQ(CountPeople(outsider), 1);
}

TEST(Transactions, AnotherWriterWaitsForTheGroupAndIsToldToTryAgain) {
  DataFolder folder;
  vyioSetBusyTimeout(200);
  vyioDataFile file(0, 0, 0, 6);
  ASSERT_EQ(file.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
  vyioDataFile other(0, 0, 0, 7);
  ASSERT_EQ(other.OpenPrenamed("TST"), vyioStatus::Success);
  ASSERT_EQ(xio_start_transaction(6), vyioStatus::Success);
  ASSERT_EQ(AddPeople(file, {{1, "Ann", "Oslo", 30}}), vyioStatus::Success);
  // The other group cannot start while this one writes (after the busy wait).
  EXPECT_EQ(xio_start_transaction(7), vyioStatus::TransactionActive);
  ASSERT_EQ(xio_commit_transaction(6), vyioStatus::Success);
  ASSERT_EQ(xio_start_transaction(7), vyioStatus::Success);
  ASSERT_EQ(AddPeople(other, {{2, "Bob", "Bergen", 25}}), vyioStatus::Success);
  ASSERT_EQ(xio_commit_transaction(7), vyioStatus::Success);
  EXPECT_EQ(CountPeople(file), 2);
}

TEST(Transactions, ClosingAFileInsideAGroupRollsItsWritesBack) {
  DataFolder folder;
  {
    vyioDataFile file(0, 0, 0, 3);
    ASSERT_EQ(file.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
    ASSERT_EQ(xio_start_transaction(3), vyioStatus::Success);
    ASSERT_EQ(AddPeople(file, {{1, "Ann", "Oslo", 30}}), vyioStatus::Success);
  }
  EXPECT_EQ(xio_commit_transaction(3), vyioStatus::Success);  // nothing of the closed file is left to commit
  vyioDataFile file;
  ASSERT_EQ(file.OpenPrenamed("TST"), vyioStatus::Success);
  EXPECT_EQ(CountPeople(file), 0);
}

}  // namespace
