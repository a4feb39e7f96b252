// Record locks between users of one data file: two opens in one process
// (and in two threads) are two users; the cross-process tests show the same
// between processes.

#include "testfiles.h"

#include <gtest/gtest.h>
#include <thread>

using namespace vytestfiles;

namespace {

class LockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mine_.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
    ASSERT_EQ(theirs_.OpenPrenamed("TST"), vyioStatus::Success);
    ASSERT_EQ(AddPeople(mine_, {{1, "Ann", "Oslo", 30}, {2, "Bob", "Bergen", 25}, {3, "Cid", "Oslo", 41}}),
              vyioStatus::Success);
  }

  // A cursor of one user, standing on a person.
  struct User {
    User(const vyioDataFile& file, long id) : cursor(file, kPeople, 0) {
      person.Bind(cursor);
      person.id = id;
    }
    vyioCursor cursor;
    Person person;
  };

  DataFolder folder_;
  vyioDataFile mine_;
  vyioDataFile theirs_;
};

TEST_F(LockTest, ALockedRecordAnswers9ToAnotherUserButNotToReaders) {
  User me(mine_, 2);
  User other(theirs_, 2);
  ASSERT_EQ(me.cursor.FetchEQ(true), vyioStatus::Success);
  EXPECT_EQ(me.cursor.Locked(), vyioStatus::RecordLocked);

  const struct {
    const char* what;
    std::function<vyioStatus::Status()> call;
    vyioStatus::Status expected;
  } cases[] = {
      {"plain read", [&] { return other.cursor.FetchEQ(false); }, vyioStatus::Success},
      {"locked read", [&] { return other.cursor.FetchEQ(true); }, vyioStatus::RecordLocked},
      {"Locked", [&] { return other.cursor.Locked(); }, vyioStatus::RecordLocked},
      {"Lock", [&] { return other.cursor.Lock(); }, vyioStatus::RecordLocked},
      {"Update", [&] { return other.cursor.Update(); }, vyioStatus::RecordLocked},
      {"Delete", [&] { return other.cursor.Delete(); }, vyioStatus::RecordLocked},
      {"scan with lock", [&] { return other.cursor.FetchPrev(true); }, vyioStatus::Success},  // 1 is free
      {"next with lock", [&] { return other.cursor.FetchNext(true); }, vyioStatus::RecordLocked},
  };
  for (const auto& c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;
  EXPECT_EQ(other.person.id.Value(), 1);  // the refused fetch left the buffer on 1

  // Another cursor of the same open is the same user.
  User sameUser(mine_, 2);
  EXPECT_EQ(sameUser.cursor.FetchEQ(true), vyioStatus::Success);
  sameUser.cursor.Unlock(vyioCursor::UnlockAll);
  other.person.id = 2;
  EXPECT_EQ(other.cursor.FetchEQ(true), vyioStatus::RecordLocked);  // the first cursor still holds it

  me.cursor.Unlock(vyioCursor::UnlockCurrent);
  EXPECT_EQ(me.cursor.Locked(), vyioStatus::Success);
  EXPECT_EQ(other.cursor.FetchEQ(true), vyioStatus::Success);
  other.person.name = "Bobby";
  EXPECT_EQ(other.cursor.Update(), vyioStatus::Success);
  EXPECT_EQ(me.cursor.FetchEQ(true), vyioStatus::RecordLocked);
}

TEST_F(LockTest, LocksEndWithTheCursorAndWithTheFile) {
  {
    User me(mine_, 1);
    ASSERT_EQ(me.cursor.FetchEQ(true), vyioStatus::Success);
    User other(theirs_, 1);
    EXPECT_EQ(other.cursor.FetchEQ(true), vyioStatus::RecordLocked);
  }
  User other(theirs_, 1);
  EXPECT_EQ(other.cursor.FetchEQ(true), vyioStatus::Success);

  User me(mine_, 1);
  EXPECT_EQ(me.cursor.FetchEQ(true), vyioStatus::RecordLocked);
  theirs_.Close();  // the cursor outlives its file: its lock is gone all the same
  EXPECT_EQ(me.cursor.FetchEQ(true), vyioStatus::Success);
  EXPECT_EQ(other.cursor.Unlock(vyioCursor::UnlockAll), vyioStatus::Success);
}

TEST_F(LockTest, OneLockPerCursorUnlessTableLockModeGathersThem) {
  User me(mine_, 1);
  User other(theirs_, 1);
  ASSERT_EQ(me.cursor.FetchEQ(true), vyioStatus::Success);
  ASSERT_EQ(me.cursor.FetchNext(true), vyioStatus::Success);  // 2 locked, 1 given up
  EXPECT_EQ(other.cursor.FetchEQ(true), vyioStatus::Success);
  other.cursor.Unlock();

  ASSERT_EQ(me.cursor.TableLockMode(1), vyioStatus::Success);
  ASSERT_EQ(me.cursor.FetchNext(true), vyioStatus::Success);  // 3 locked, 2 kept
  other.person.id = 2;
  EXPECT_EQ(other.cursor.FetchEQ(true), vyioStatus::RecordLocked);
  other.person.id = 3;
  EXPECT_EQ(other.cursor.FetchEQ(true), vyioStatus::RecordLocked);
  me.cursor.Unlock(vyioCursor::UnlockCurrent);  // 3 only
  EXPECT_EQ(other.cursor.FetchEQ(true), vyioStatus::Success);
  other.cursor.Unlock();
  me.cursor.Unlock(vyioCursor::UnlockAll);
  other.person.id = 2;
  EXPECT_EQ(other.cursor.FetchEQ(true), vyioStatus::Success);
}

TEST_F(LockTest, UsersInTwoThreadsExcludeEachOther) {
  User me(mine_, 3);
  ASSERT_EQ(me.cursor.FetchEQ(true), vyioStatus::Success);
  vyioStatus::Status whileHeld = vyioStatus::Success;
  vyioStatus::Status afterRelease = vyioStatus::Failed;
  std::thread worker([&] {
    vyioDataFile own;
    if (own.OpenPrenamed("TST") != vyioStatus::Success) return;
    User other(own, 3);
    whileHeld = other.cursor.FetchEQ(true);
  });
  worker.join();
  me.cursor.Unlock();
  std::thread second([&] {
    vyioDataFile own;
    if (own.OpenPrenamed("TST") != vyioStatus::Success) return;
    User other(own, 3);
    afterRelease = other.cursor.FetchEQ(true);
  });
  second.join();
  EXPECT_EQ(whileHeld, vyioStatus::RecordLocked);
  EXPECT_EQ(afterRelease, vyioStatus::Success);
}

TEST_F(LockTest, ALockedFetchReadsTheRecordAsItIsOnceLocked) {
  User me(mine_, 2);
  ASSERT_EQ(me.cursor.FetchEQ(false), vyioStatus::Success);
  User other(theirs_, 2);
  ASSERT_EQ(other.cursor.FetchEQ(true), vyioStatus::Success);
  other.person.name = "Changed";
  ASSERT_EQ(other.cursor.Update(), vyioStatus::Success);
  other.cursor.Unlock();
  ASSERT_EQ(me.cursor.FetchCurrent(true), vyioStatus::Success);
  EXPECT_EQ(me.person.name.Format(), "Changed");
}

// Locking a record this user holds does not read it back; it still keeps
// other users out, and a removal through the same open since is seen.
TEST_F(LockTest, LockingAHeldRecordAgainKeepsItAndSeesItsRemoval) {
  User me(mine_, 2);
  ASSERT_EQ(me.cursor.FetchEQ(true), vyioStatus::Success);
  ASSERT_EQ(me.cursor.FetchEQ(false), vyioStatus::Success);
  EXPECT_EQ(me.cursor.Lock(), vyioStatus::Success);
  User other(theirs_, 2);
  ASSERT_EQ(other.cursor.FetchEQ(false), vyioStatus::Success);
  EXPECT_EQ(other.cursor.Update(), vyioStatus::RecordLocked);
  EXPECT_EQ(other.cursor.Lock(), vyioStatus::RecordLocked);

  // Another cursor of the same open is the same user: it takes the lock
  // without reading, and its removal of the record is seen.
  User sameUser(mine_, 2);
  ASSERT_EQ(sameUser.cursor.FetchEQ(false), vyioStatus::Success);
  EXPECT_EQ(sameUser.cursor.Lock(), vyioStatus::Success);
  ASSERT_EQ(sameUser.cursor.Delete(), vyioStatus::Success);
  EXPECT_EQ(me.cursor.Lock(), vyioStatus::NotFound);
}

}  // namespace
