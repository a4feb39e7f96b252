// Transaction groups: one SQLite transaction over the group's files, which
// commits them all or none, also when the disk fails during the commit.

#include "faultyvfs.h"
#include "testfiles.h"
#include "vycommon/openfile.h"
#include "vycommon/xio.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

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

TEST(Transactions, AFileClosedInsideAGroupLeavesItsWritesToTheGroup) {
  DataFolder folder;
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "commit" : "rollback");
    {
      vyioDataFile file(0, 0, 0, 3);
      ASSERT_EQ(file.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
      ASSERT_EQ(xio_start_transaction(3), vyioStatus::Success);
      ASSERT_EQ(AddPeople(file, {{commit ? 2L : 1L, "Ann", "Oslo", 30}}), vyioStatus::Success);
    }
    // The group's other files may hold the rest of the same save: the
    // closed file's rows go or stay with them, never alone.
    EXPECT_EQ(commit ? xio_commit_transaction(3) : xio_rollback_transaction(3), vyioStatus::Success);
    vyioDataFile file;
    ASSERT_EQ(file.OpenPrenamed("TST"), vyioStatus::Success);
    EXPECT_EQ(CountPeople(file), commit ? 1 : 0);
  }
}

TEST(Transactions, FilesOpenedAfterTheGroupStartedTakePartInIt) {
  DataFolder folder;
  ASSERT_EQ(xio_start_transaction(9), vyioStatus::Success);
  {
    vyioDataFile file(0, 0, 0, 9);
    ASSERT_EQ(file.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
    EXPECT_TRUE(file.OpenFile()->InTransaction());
    ASSERT_EQ(AddPeople(file, {{1, "Ann", "Oslo", 30}}), vyioStatus::Success);
  }
  ASSERT_EQ(xio_rollback_transaction(9), vyioStatus::Success);
  vyioDataFile file;
  ASSERT_EQ(file.OpenPrenamed("TST"), vyioStatus::Success);
  EXPECT_EQ(CountPeople(file), 0);
}

// A group whose files went idle in a folder that is gone since commits two
// files of another folder as one: its transaction anchors where it opens.
TEST(Transactions, AGroupStartedAfterItsFolderWentAwayCommitsInTheNewFolder) {
  constexpr short kMoving = 14;
  {
    DataFolder gone;
    vyioDataFile file(0, 0, 0, kMoving);
    ASSERT_EQ(file.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
    ASSERT_EQ(AddPeople(file, {{1, "Ann", "Oslo", 30}}), vyioStatus::Success);
    file.Close();
    ASSERT_TRUE(QDir(gone.Path()).removeRecursively());
  }
  DataFolder folder;
  vyioDataFile first(0, 0, 0, kMoving);
  vyioDataFile second(0, 0, 0, kMoving);
  ASSERT_EQ(xio_start_transaction(kMoving), vyioStatus::Success);
  ASSERT_EQ(first.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
  ASSERT_EQ(second.OpenOrCreatePrenamed(kSecondKind), vyioStatus::Success);
  ASSERT_EQ(AddPeople(first, {{2, "Bob", "Bergen", 25}}), vyioStatus::Success);
  ASSERT_EQ(AddPeople(second, {{2, "Bob", "Bergen", 25}}), vyioStatus::Success);
  EXPECT_EQ(xio_commit_transaction(kMoving), vyioStatus::Success);
  EXPECT_EQ(CountPeople(first), 1);
  EXPECT_EQ(CountPeople(second), 1);
}

// A file that each transaction of a group reads (as every save reads the
// same look-up file beside the file it writes) stays attached from one
// transaction to the next, also when it was written in between; a row
// another connection commits in between is read by the next transaction all
// the same.
TEST(Transactions, AFileReadInEachTransactionOfItsGroupStaysAttachedBetweenThem) {
  DataFolder folder;
  {
    vyioDataFile file;
    ASSERT_EQ(file.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
    ASSERT_EQ(AddPeople(file, {{1, "Ann", "Oslo", 30}}), vyioStatus::Success);
  }
  const QByteArray path = folder.FilePath().toUtf8();
  QByteArray schema;
  for (long save = 1; save <= 4; ++save) {
    SCOPED_TRACE(save);
    ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), nullptr, 0), 0);  // written since the last save
    vyioDataFile written;
    ASSERT_EQ(written.OpenOrCreatePrenamed(kSecondKind), vyioStatus::Success);
    ASSERT_EQ(xio_start_transaction(0), vyioStatus::Success);
    const char* const names[] = {"Cid", "Dan", "Eve", "Fay"};
    ASSERT_EQ(AddPeople(written, {{save, names[save - 1], "Oslo", 41}}), vyioStatus::Success);
    vyioDataFile read(1);
    ASSERT_EQ(read.OpenPrenamed("TST"), vyioStatus::Success);
    EXPECT_EQ(CountPeople(read), save < 4 ? 1 : 2);
    ASSERT_EQ(xio_commit_transaction(0), vyioStatus::Success);
    if (save == 1) schema = read.OpenFile()->Schema();
    if (save < 4) EXPECT_EQ(read.OpenFile()->Schema(), schema);  // not attached again
    read.Close();
    if (save == 3) {
      vyioDataFile other(0, 0, 0, 16);  // another connection
      ASSERT_EQ(other.OpenPrenamed("TST"), vyioStatus::Success);
      ASSERT_EQ(AddPeople(other, {{2, "Bob", "Bergen", 25}}), vyioStatus::Success);
    }
  }
}

// ---- a group over two files

constexpr short kGroup = 12;

class TwoFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(first_.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
    ASSERT_EQ(second_.OpenOrCreatePrenamed(kSecondKind), vyioStatus::Success);
  }

  // Rows of each file as read by a fresh open outside the group.
  std::pair<long, long> StoredCounts() const {
    vyioDataFile first;
    vyioDataFile second;
    if (first.OpenPrenamed("TST") != vyioStatus::Success || second.OpenPrenamed(kSecondKind) != vyioStatus::Success)
      return {-1, -1};
    return {CountPeople(first), CountPeople(second)};
  }

  vyioStatus::Status SaveBoth(long id) {
    if (const auto status = AddPeople(first_, {{id, "Ann", "Oslo", 30}})) return status;
    return AddPeople(second_, {{id, "Ann", "Oslo", 30}});
  }

  DataFolder folder_;
  vyioDataFile first_{0, 0, 0, kGroup};
  vyioDataFile second_{0, 0, 0, kGroup};
};

TEST_F(TwoFiles, TheGroupCommitsAndRollsBackBothFilesAsOne) {
  ASSERT_EQ(xio_start_transaction(kGroup), vyioStatus::Success);
  ASSERT_EQ(SaveBoth(1), vyioStatus::Success);
  EXPECT_EQ(StoredCounts(), std::make_pair(0L, 0L));
  ASSERT_EQ(xio_rollback_transaction(kGroup), vyioStatus::Success);
  EXPECT_EQ(CountPeople(first_), 0);
  EXPECT_EQ(CountPeople(second_), 0);

  ASSERT_EQ(xio_start_transaction(kGroup), vyioStatus::Success);
  ASSERT_EQ(SaveBoth(2), vyioStatus::Success);
  ASSERT_EQ(xio_commit_transaction(kGroup), vyioStatus::Success);
  EXPECT_EQ(StoredCounts(), std::make_pair(1L, 1L));
}

TEST_F(TwoFiles, OpensOfOneFileInOneGroupShareItsTransaction) {
  vyioDataFile again(0, 0, 0, kGroup);
  ASSERT_EQ(again.OpenPrenamed("TST"), vyioStatus::Success);
  ASSERT_EQ(xio_start_transaction(kGroup), vyioStatus::Success);
  ASSERT_EQ(AddPeople(first_, {{1, "Ann", "Oslo", 30}}), vyioStatus::Success);
  // The second open neither waits for the first nor misses its rows.
  ASSERT_EQ(AddPeople(again, {{2, "Bob", "Bergen", 25}}), vyioStatus::Success);
  EXPECT_EQ(CountPeople(again), 2);
  ASSERT_EQ(xio_rollback_transaction(kGroup), vyioStatus::Success);
  EXPECT_EQ(CountPeople(again), 0);
  EXPECT_EQ(StoredCounts(), std::make_pair(0L, 0L));
}

TEST(Transactions, ACommitFailingOnOneFileLeavesEveryFileAsItWasAndTheNextGroupStarts) {
  FaultyDisk disk;  // before the group's connection is made
  DataFolder folder;
  vyioDataFile first(0, 0, 0, kGroup);
  vyioDataFile second(0, 0, 0, kGroup);
  ASSERT_EQ(first.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
  ASSERT_EQ(second.OpenOrCreatePrenamed(kSecondKind), vyioStatus::Success);
  auto saveBoth = [&](long id) {
    const QByteArray name = "Name " + QByteArray::number(id);  // names are a unique key
    ASSERT_EQ(xio_start_transaction(kGroup), vyioStatus::Success);
    ASSERT_EQ(AddPeople(first, {{id, name.constData(), "Oslo", 30}}), vyioStatus::Success);
    ASSERT_EQ(AddPeople(second, {{id, name.constData(), "Oslo", 30}}), vyioStatus::Success);
  };
  saveBoth(1);
  ASSERT_EQ(xio_commit_transaction(kGroup), vyioStatus::Success);

  saveBoth(2);
  disk.FailWritesTo(second.Path());  // the first file is written before the second
  QString error;
  try {
    (void)xio_commit_transaction(kGroup);
  } catch (const x_abort_exception& e) {
    error = e.Text();
  }
  disk.Heal();
  EXPECT_GT(disk.Failures(), 0);
  // The real cause is reported, not a complaint of the rollback after it.
  EXPECT_TRUE(error.contains("disk I/O error")) << error.toStdString();
  EXPECT_FALSE(first.OpenFile()->InTransaction());
  EXPECT_FALSE(second.OpenFile()->InTransaction());
  EXPECT_EQ(CountPeople(first), 1);
  EXPECT_EQ(CountPeople(second), 1);
  {
    vyioDataFile outsider;
    ASSERT_EQ(outsider.OpenPrenamed("TST"), vyioStatus::Success);
    EXPECT_EQ(CountPeople(outsider), 1);
    // No write lock is left behind.
    EXPECT_EQ(AddPeople(outsider, {{9, "Out", "Side", 1}}), vyioStatus::Success);
  }

  saveBoth(3);
  ASSERT_EQ(xio_commit_transaction(kGroup), vyioStatus::Success);
  EXPECT_EQ(CountPeople(first), 3);
  EXPECT_EQ(CountPeople(second), 2);
}

// A data file as the earlier build left it: in WAL mode, with rows still in
// its log (as after a crash).
TEST(Transactions, AFileLeftInWalModeIsSwitchedOverWithNothingLost) {
  DataFolder folder;
  {
    vyioDataFile made;
    ASSERT_EQ(made.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
  }
  const QString earlier = QDir(folder.Path()).filePath("earlier");
  QDir().mkpath(earlier);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(folder.FilePath().toUtf8().constData(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                         "INSERT INTO PEOPLE(ID, NAME) VALUES(1, 'Ann'), (2, 'Bob'), (3, 'Cid');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // A copy taken while the log holds the rows is the file of a killed process.
  for (const char* suffix : {"", "-wal"})
    ASSERT_TRUE(QFile::copy(folder.FilePath() + suffix, earlier + "/tests.tst" + suffix));
  sqlite3_close(db);

  const QString path = earlier + "/tests.tst";
  {
    // A reader of another group that has closed the file holds nothing up.
    vyioDataFile reader(1, 0, 0, kGroup + 1);
    ASSERT_EQ(reader.Open(path), vyioStatus::Success);
    EXPECT_EQ(CountPeople(reader), 3);
  }
  {
    vyioDataFile file(0, 0, 0, kGroup);
    ASSERT_EQ(file.Open(path), vyioStatus::Success);
    EXPECT_EQ(CountPeople(file), 3);
    ASSERT_EQ(xio_start_transaction(kGroup), vyioStatus::Success);
    ASSERT_EQ(AddPeople(file, {{4, "Dan", "Aalborg", 25}}), vyioStatus::Success);
    ASSERT_EQ(xio_commit_transaction(kGroup), vyioStatus::Success);
  }
  EXPECT_FALSE(QFile::exists(path + "-wal"));
  ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_STRNE(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
  sqlite3_finalize(stmt);
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM PEOPLE", -1, &stmt, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(stmt, 0), 4);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

}  // namespace
