// A read of a data file that another program holds past the busy wait, or
// that the system or the disk refuses, fails as a failure of the file
// (which a window says in a box and goes on from), with the storage
// engine's own code kept and the file named; the same read goes through
// once the file is free.  Only what is the program's own fault fails as
// one, and a write still answers its status.

#include "faultyvfs.h"
#include "testfiles.h"
#include "testsupport/busywait.h"
#include "testsupport/heldfiles.h"
#include "vycommon/busyfiles.h"
#include "vycommon/datafile.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include <functional>
#include <memory>
#include <optional>

using namespace vytestfiles;

// Named, as the files of a unity build share their anonymous namespace.
namespace heldfilestest {

// The status of a first read of the people.
vyioStatus::Status FirstRead(const vyioDataFile& file) {
  vyioCursor cursor(file, kPeople, 0);
  Person person;
  person.Bind(cursor);
  return cursor.FetchFirst();
}

// The abort a first read of the people meets; a failure of the test when
// the read goes through.
std::optional<x_abort_exception> FailedRead(const vyioDataFile& file) {
  try {
    ADD_FAILURE() << "read through, status " << FirstRead(file);
  } catch (const x_abort_exception& failure) {
    return failure;
  }
  return std::nullopt;
}

// What stands between the reader and the file while it lasts.
using Hold = std::function<std::shared_ptr<void>(const QString& path, FaultyDisk& disk)>;

// The system or the disk answers every read of the file with `code`.
Hold Answering(int code) {
  return [code](const QString& path, FaultyDisk& disk) {
    disk.AnswerReadsOf(path, code);
    return std::shared_ptr<void>(nullptr, [&disk, path](void*) { disk.AnswerReadsOf(path, SQLITE_OK); });
  };
}

TEST(HeldFiles, AReadOfAFileHeldOrRefusedFailsAsTheFilesFailureAndGoesThroughOnceItIsFree) {
  const struct {
    const char* what;
    Hold hold;
    int engineCode;
    unsigned short abortCode;
  } cases[] = {
      {"another program's write transaction",
       [](const QString& path, FaultyDisk&) {
         auto write = std::make_shared<vytest::OtherProgramsHold>(path);
         EXPECT_TRUE(write->Holds());
         return std::shared_ptr<void>(write);
       },
       SQLITE_BUSY, X_ABORT_BUSY},
      {"a lock that another program kept winning", Answering(SQLITE_PROTOCOL), SQLITE_PROTOCOL, X_ABORT_BUSY},
      {"a write of another open of the file", Answering(SQLITE_LOCKED), SQLITE_LOCKED, X_ABORT_BUSY},
      {"a file made read-only", Answering(SQLITE_READONLY), SQLITE_READONLY, X_ABORT_READ_ONLY},
      {"a lock the system denies", Answering(SQLITE_PERM), SQLITE_PERM, X_ABORT_DENIED},
      {"a full disk", Answering(SQLITE_FULL), SQLITE_FULL, X_ABORT_DISK_FULL},
      // The program's own faults, never a file's.
      {"a fault of the storage engine's own", Answering(SQLITE_INTERNAL), SQLITE_INTERNAL, X_ABORT_STORAGE},
      {"an engine call misused", Answering(SQLITE_MISUSE), SQLITE_MISUSE, X_ABORT_STORAGE},
      {"a lack of memory", Answering(SQLITE_NOMEM), SQLITE_NOMEM, X_ABORT_MEMORY},
  };
  FaultyDisk disk;  // before the group's connection is made
  DataFolder folder;
  const vytest::NoBusyWait noWait;
  vyioDataFile file;
  ASSERT_EQ(file.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
  ASSERT_EQ(AddFivePeople(file), vyioStatus::Success);
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    {
      const auto held = each.hold(folder.FilePath(), disk);
      const auto failure = FailedRead(file);
      ASSERT_TRUE(failure);
      EXPECT_EQ(failure->Code(), each.abortCode) << failure->Text().toStdString();
      EXPECT_EQ(failure->EngineCode() & 0xFF, each.engineCode) << failure->Text().toStdString();
      EXPECT_EQ(failure->DataFile(), file.Path());
    }
    EXPECT_EQ(FirstRead(file), vyioStatus::Success);
  }
}

// A write that meets another program's write answers the status that says
// to try again, and goes through once the other lets go.
TEST(HeldFiles, AWriteOfAFileAnotherProgramWritesIsToldToTryAgain) {
  DataFolder folder;
  const vytest::NoBusyWait noWait;
  vyioDataFile file;
  ASSERT_EQ(file.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
  {
    const vytest::OtherProgramsHold other(folder.FilePath());
    ASSERT_TRUE(other.Holds());
    EXPECT_EQ(AddPeople(file, {{1, "Ann", "Oslo", 30}}), vyioStatus::TransactionActive);
  }
  EXPECT_EQ(AddPeople(file, {{1, "Ann", "Oslo", 30}}), vyioStatus::Success);
}

// An open of a file another program holds past the wait answers the
// status that says the file is busy and to try again (19), not that the
// file is someone else's to itself (16, an exclusive open of the layer's):
// a window says the two apart.  The open goes through once it lets go.
TEST(HeldFiles, AnOpenOfAFileAnotherProgramHoldsIsToldToTryAgain) {
  DataFolder folder;
  const vytest::NoBusyWait noWait;
  {
    vyioDataFile made;
    ASSERT_EQ(made.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
  }
  vyioDataFile file;
  {
    const vytest::OtherProgramsHold other(folder.FilePath());
    ASSERT_TRUE(other.Holds());
    EXPECT_EQ(file.OpenPrenamed("TST"), vyioStatus::TransactionActive);
  }
  EXPECT_EQ(file.OpenPrenamed("TST"), vyioStatus::Success);
}

QByteArray ContentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// After a write of several files answered "busy", the one another
// connection holds is the one named: whatever it holds the file with (a
// read, a write begun, a write that has it to itself), and none once it
// let go.  Asking changes no file, and a pipe at a name is passed over
// without waiting on it.
TEST(HeldFiles, TheFileAnotherConnectionHoldsIsTheOneNamedAmongSeveral) {
  DataFolder folder;
  vyioDataFile first;
  ASSERT_EQ(first.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
  ASSERT_EQ(AddPeople(first, {{1, "Ann", "Oslo", 30}}), vyioStatus::Success);
  vyioDataFile second;
  ASSERT_EQ(second.OpenOrCreatePrenamed(kSecondKind), vyioStatus::Success);
  const QString pipe = QDir(folder.Path()).filePath(QStringLiteral("pipe.ts2"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  const QStringList files = {pipe, first.Path(), second.Path()};
  const vytest::Hold holders[] = {vytest::Hold::Read, vytest::Hold::Immediate, vytest::Hold::Exclusive};
  EXPECT_EQ(vyioBusyFileAmong(files), QString()) << "named with none held";
  const QByteArray before = ContentOf(second.Path());
  for (const vytest::Hold each : holders) {
    SCOPED_TRACE(vytest::HoldWords(each));
    {
      const vytest::OtherProgramsHold other(second.Path(), each);
      ASSERT_TRUE(other.Holds());
      EXPECT_EQ(vyioBusyFileAmong(files), second.Path());
    }
    EXPECT_EQ(vyioBusyFileAmong(files), QString()) << "named once let go";
    EXPECT_EQ(ContentOf(second.Path()), before) << "written while asked";
  }
}

}  // namespace heldfilestest
