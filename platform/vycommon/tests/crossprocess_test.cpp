// Two processes on one data file: what one writes the other reads, a record
// lock holds against the other process and ends when its holder dies, a
// process killed inside a transaction group leaves nothing of the group,
// and one killed at any moment while it saves to two files of a group
// leaves both files with the save or both without it.

#include "testsupport/killcount.h"
#include "testsupport/testenv.h"
#include "peerprocess.h"
#include "testfiles.h"
#include "vycommon/xio.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <cstdio>
#include <functional>
#include <random>

using namespace vytestfiles;

namespace {

class CrossProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(file_.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
    ASSERT_EQ(AddPeople(file_, {{1, "Ann", "Oslo", 30}, {2, "Bob", "Bergen", 25}}), vyioStatus::Success);
    ASSERT_TRUE(peer_.Started());
    ASSERT_EQ(peer_.Ask("open " + folder_.Path() + " 4"), "ok 0");
    cursor_ = std::make_unique<vyioCursor>(file_, kPeople, 0);
    person_.Bind(*cursor_);
  }

  vyioStatus::Status FetchWithLock(long id) {
    person_.id = id;
    const auto status = cursor_->FetchEQ(true);
    cursor_->Unlock(vyioCursor::UnlockAll);
    return status;
  }

  DataFolder folder_;
  vyioDataFile file_;
  Peer peer_;
  std::unique_ptr<vyioCursor> cursor_;
  Person person_;
};

TEST_F(CrossProcess, WhatOneProcessWritesTheOtherReads) {
  ASSERT_EQ(peer_.Ask("insert 10 Peer"), "ok 0");
  person_.id = 10;
  ASSERT_EQ(cursor_->FetchEQ(), vyioStatus::Success);
  EXPECT_EQ(person_.name.Format(), "Peer");

  ASSERT_EQ(AddPeople(file_, {{11, "Mine", "Kiel", 40}}), vyioStatus::Success);
  EXPECT_EQ(peer_.Ask("read 11"), "row 11 Mine");
  EXPECT_EQ(peer_.Ask("read 12"), "ok 13");
  EXPECT_EQ(peer_.Ask("insert 11 Again"), "ok 8");
}

// A reader's file stays attached to its group between opens; what others
// commit meanwhile, in another process or another group, is read.
TEST_F(CrossProcess, AFileOpenedAgainSeesWhatOthersWroteMeanwhile) {
  constexpr short kReaders = 7;
  EXPECT_EQ(NameOf(1, kReaders), "Ann");
  ASSERT_EQ(peer_.Ask("insert 12 Later"), "ok 0");
  EXPECT_EQ(NameOf(12, kReaders), "Later");
  ASSERT_EQ(AddPeople(file_, {{13, "Mine", "Kiel", 40}}), vyioStatus::Success);
  EXPECT_EQ(NameOf(13, kReaders), "Mine");
  EXPECT_EQ(NameOf(14, kReaders), QString());
}

// The same for a file left alone for a while, which an open takes again
// without looking at it while its times and size stand: a write by another
// process or another group of this one, or a file put in its place, shows
// in them.
TEST_F(CrossProcess, AFileLeftAloneAndOpenedAgainSeesWhatOthersWroteMeanwhile) {
  constexpr short kReaders = 8;
  const QString copy = folder_.Path() + QStringLiteral(".copy");  // without 12 and 13
  QFile::remove(copy);
  ASSERT_TRUE(QFile::copy(folder_.FilePath(), copy));
  const struct {
    const char* writer;
    std::function<void()> write;
    long id;
    const char* name;
  } writes[] = {
      {"another process", [&] { ASSERT_EQ(peer_.Ask("insert 12 Later"), "ok 0"); }, 12, "Later"},
      {"another group", [&] { ASSERT_EQ(AddPeople(file_, {{13, "Mine", "Kiel", 40}}), vyioStatus::Success); }, 13,
       "Mine"},
      {"a file put in its place",
       [&] { ASSERT_EQ(std::rename(copy.toUtf8().constData(), folder_.FilePath().toUtf8().constData()), 0); }, 12,
       ""},
  };
  for (const auto& each : writes) {
    SCOPED_TRACE(each.writer);
    QThread::msleep(1100);  // left alone: its stamp is taken from now on
    EXPECT_EQ(NameOf(1, kReaders), "Ann");
    EXPECT_EQ(NameOf(1, kReaders), "Ann");  // taken as it stands
    each.write();
    EXPECT_EQ(NameOf(each.id, kReaders), each.name);
  }
}

TEST_F(CrossProcess, ALockHeldByAnotherProcessAnswers9UntilItIsGivenBack) {
  ASSERT_EQ(peer_.Ask("lock 1"), "ok 0");
  EXPECT_EQ(FetchWithLock(1), vyioStatus::RecordLocked);
  EXPECT_EQ(FetchWithLock(2), vyioStatus::Success);
  person_.id = 1;
  ASSERT_EQ(cursor_->FetchEQ(false), vyioStatus::Success);  // reading is never held up
  EXPECT_EQ(cursor_->Locked(), vyioStatus::RecordLocked);
  person_.name = "Changed";
  EXPECT_EQ(cursor_->Update(), vyioStatus::RecordLocked);
  ASSERT_EQ(peer_.Ask("unlock"), "ok 0");
  EXPECT_EQ(FetchWithLock(1), vyioStatus::Success);

  // And the other way round.
  person_.id = 2;
  ASSERT_EQ(cursor_->FetchEQ(true), vyioStatus::Success);
  EXPECT_EQ(peer_.Ask("lock 2"), "ok 9");
}

TEST_F(CrossProcess, ALockIsFreeOnceItsHolderIsKilled) {
  ASSERT_EQ(peer_.Ask("lock 2"), "ok 0");
  ASSERT_EQ(FetchWithLock(2), vyioStatus::RecordLocked);
  peer_.Kill();
  EXPECT_EQ(FetchWithLock(2), vyioStatus::Success);
}

TEST_F(CrossProcess, AProcessKilledInsideATransactionGroupLeavesNothingOfIt) {
  ASSERT_EQ(peer_.Ask("begin 4"), "ok 0");
  ASSERT_EQ(peer_.Ask("insert 20 Half"), "ok 0");
  ASSERT_EQ(peer_.Ask("insert 21 Done"), "ok 0");
  EXPECT_EQ(peer_.Ask("read 20"), "row 20 Half");  // inside the group the peer sees its rows
  peer_.Kill();

  vyioDataFile fresh;
  ASSERT_EQ(fresh.OpenPrenamed("TST"), vyioStatus::Success);
  vyioCursor cursor(fresh, kPeople, 0);
  vyNum<long> id;
  cursor.AttachColumn("ID", id);
  std::vector<long> ids;
  for (auto s = cursor.FetchFirst(); s == vyioStatus::Success; s = cursor.FetchNext()) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<long>{1, 2}));
  // The file is not left held: a new group can write at once.
  ASSERT_EQ(AddPeople(fresh, {{20, "Again", "Oslo", 1}}), vyioStatus::Success);
}

TEST_F(CrossProcess, ACommittedGroupIsSeenWhole) {
  ASSERT_EQ(peer_.Ask("begin 4"), "ok 0");
  ASSERT_EQ(peer_.Ask("insert 30 One"), "ok 0");
  ASSERT_EQ(peer_.Ask("insert 31 Two"), "ok 0");
  person_.id = 30;
  EXPECT_EQ(cursor_->FetchEQ(), vyioStatus::NotFound);
  ASSERT_EQ(peer_.Ask("commit 4"), "ok 0");
  peer_.Kill();
  EXPECT_EQ(cursor_->FetchEQ(), vyioStatus::Success);
  person_.id = 31;
  EXPECT_EQ(cursor_->FetchEQ(), vyioStatus::Success);
}

// ---- killed while saving to two files of a group

// The journals a writer leaves when it is killed in a commit: a rollback
// journal that is not empty, or the super-journal of a group's commit.
QStringList JournalsLeft(const QString& folder) {
  QStringList left;
  const QDir dir(folder);
  for (const QFileInfo& info : dir.entryInfoList({"*-journal", "*-mj*"}, QDir::Files | QDir::Hidden))
    if (info.size() > 0 || info.fileName().contains("-mj")) left << info.fileName();
  return left;
}

std::vector<long> SavedIds(const vyioDataFile& file) {
  vyioCursor cursor(file, kPeople, 0);
  vyNum<long> id;
  cursor.AttachColumn("ID", id);
  std::vector<long> ids;
  for (auto s = cursor.FetchFirst(); s == vyioStatus::Success; s = cursor.FetchNext()) ids.push_back(id);
  return ids;
}

// Whether the saver commits a group within a minute (it commits many a
// second on an idle machine), read through a group of its own.
bool SomeGroupIsSaved() {
  constexpr short kWatchGroup = 10;
  vyioDataFile file(0, 0, 0, kWatchGroup);
  if (file.OpenPrenamed("TST") != vyioStatus::Success) return false;
  const QDeadlineTimer patience(60000);
  while (SavedIds(file).empty()) {
    if (patience.hasExpired()) return false;
    QThread::msleep(20);
  }
  return true;
}

TEST(KilledWhileSaving, NoGroupIsLeftHalfWrittenAndNoLockIsLeft) {
  const int kills = vytest::KillCount(200);
  constexpr short kSaverGroup = 8;
  constexpr short kCheckGroup = 9;
  DataFolder folder;
  std::mt19937 random(20261212);
  std::uniform_int_distribution<int> pauseMs(0, 50);
  int halfWritten = 0;
  int locksLeft = 0;
  int journalsLeft = 0;
  size_t saved = 0;
  for (int kill = 0; kill < kills; ++kill) {
    {
      Peer saver;
      ASSERT_TRUE(saver.Started());
      ASSERT_EQ(saver.Ask(QStringLiteral("saveloop %1 %2 %3").arg(folder.Path()).arg(kSaverGroup).arg(kill * 100000L)),
                "ok 0");
      QThread::msleep(static_cast<unsigned long>(pauseMs(random)));
      // A loaded machine may have let no commit through in all the rounds
      // before: the last one waits for one, so a saver at work is killed.
      if (kill == kills - 1 && saved == 0) ASSERT_TRUE(SomeGroupIsSaved());
      saver.Kill();
    }
    vyioDataFile first(0, 0, 0, kCheckGroup);
    vyioDataFile second(0, 0, 0, kCheckGroup);
    ASSERT_EQ(first.OpenPrenamed("TST"), vyioStatus::Success);
    ASSERT_EQ(second.OpenPrenamed(kSecondKind), vyioStatus::Success);
    // A dead writer's journals are rolled back and gone once its files are open.
    const QStringList journals = JournalsLeft(folder.Path());
    if (!journals.isEmpty() && ++journalsLeft <= 3)
      ADD_FAILURE() << "left after kill " << kill << ": " << journals.join(", ").toStdString();
    const auto ids = SavedIds(first);
    if (ids != SavedIds(second)) ++halfWritten;
    saved = ids.size();
    vyioSetBusyTimeout(0);  // a lock left behind answers at once
    if (xio_start_transaction(kCheckGroup) != vyioStatus::Success) ++locksLeft;
    (void)xio_rollback_transaction(kCheckGroup);
    vyioSetBusyTimeout(5000);
  }
  EXPECT_EQ(halfWritten, 0);
  EXPECT_EQ(locksLeft, 0);
  EXPECT_EQ(journalsLeft, 0);
  // The saver got on with its work between kills (a loaded machine with a
  // slow disk commits a group in tens of milliseconds, so not once a kill).
  EXPECT_GT(saved, 0u);
}

}  // namespace
