// Nothing a member of a group puts at a name that another member's program
// opens in their company is opened in a file's place: not a named pipe or
// a socket (which would keep the program waiting for ever), a folder, a
// link (which could lead its writes anywhere) or a hard link to a third
// member's file (which its writes would empty).  The check is made on the
// descriptor the open gave, so the cases put each thing there after every
// look at the name: the storage engine's own opens of a journal, at every
// transaction, included.  Each case runs in a process of its own, which the
// test ends when it never ends by itself: an open that waits fails the test.

#include "faultyvfs.h"
#include "testfiles.h"
#include "testsupport/ordinaryusers.h"
#include "testsupport/plantings.h"
#include "testsupport/testenv.h"
#include "vycommon/datafile.h"
#include "vycommon/filemodes.h"
#include "vycommon/guardedopen.h"
#include "vycommon/locks.h"
#include "vycommon/paths.h"
#include "vycommon/suitelog.h"
#include "vycommon/xio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace vytestfiles;

// Named, as the files of a unity build share their anonymous namespace.
namespace guardedopentest {

using vytest::ContentOf;
using vytest::kPlantings;
using vytest::Planting;
using Hers = vytest::ThirdMembersFile;

Hers MakeHers() {
  Hers hers = vytest::MakeThirdMembersFile();
  EXPECT_FALSE(hers.path.isEmpty());
  return hers;
}

void Clear(const QString& path) { ASSERT_TRUE(vytest::ClearPlanting(path)) << path.toStdString(); }

void Plant(const QString& path, const Planting& planting, const Hers& hers) {
  ASSERT_TRUE(vytest::PlantAt(path, planting, hers)) << planting.what << " at " << path.toStdString();
}

VYTEST_ACT(OpensEachPlanting) {
  const struct {
    const char* how;
    int flags;
  } opens[] = {
      {"to read", O_RDONLY},
      {"to append, made when missing", O_WRONLY | O_CREAT | O_APPEND},
      {"to read and write, emptied", O_RDWR | O_CREAT | O_TRUNC},
  };
  const Hers hers = MakeHers();
  for (const auto& open : opens) {
    for (const Planting& planting : kPlantings) {
      SCOPED_TRACE(std::string(planting.what) + ", opened " + open.how);
      const QString path = QDir(vytest::MakeTestFolder(QStringLiteral("company"))).filePath(QStringLiteral("x.lck"));
      Plant(path, planting, hers);
      vyGuardedOpen::Refusal refusal;
      const vyDescriptor file = vyGuardedOpen::Open(path, open.flags, 0666, &refusal);
      EXPECT_FALSE(file.Valid());
      const QString why = refusal.Why();
      EXPECT_TRUE(why.contains(QStringLiteral("\"%1\"").arg(path)) && why.contains(QLatin1String(planting.what)) &&
                  why.contains(vyioModes::RunningUserName() + QStringLiteral("'s")))
          << why.toStdString();
      EXPECT_EQ(ContentOf(hers.path), hers.content);
    }
    SCOPED_TRACE(std::string("a plain file, opened ") + open.how);
    const QString path = QDir(vytest::MakeTestFolder(QStringLiteral("company"))).filePath(QStringLiteral("x.lck"));
    QFile plain(path);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const vyDescriptor file = vyGuardedOpen::Open(path, open.flags);
    ASSERT_TRUE(file.Valid());
    EXPECT_EQ(::fcntl(file.Get(), F_GETFL) & O_NONBLOCK, 0) << "left not waiting as files do";
  }
}

TEST(GuardedOpen, OnlyAPlainFileOfOneNameIsOpenedAndWhatElseStandsThereIsNamed) {
  EXPECT_TRUE(vytest::PassesAs(std::nullopt, "OpensEachPlanting"));
}

// A company's own file opened where it stands may have a name elsewhere
// too (a backup made with `cp -al`): it opens, and what is written reaches
// it; a name the program makes or empties stays the file's only one, and
// nothing but a plain file opens either way.
VYTEST_ACT(OpensAFileOfOtherNamesOnlyWhereAskedTo) {
  const Hers hers = MakeHers();
  for (const Planting& planting : kPlantings) {
    SCOPED_TRACE(planting.what);
    const QString path = QDir(vytest::MakeTestFolder(QStringLiteral("company"))).filePath(QStringLiteral("x.qzm"));
    Plant(path, planting, hers);
    const bool hardLink = std::string_view(planting.what) == "a hard link";
    vyGuardedOpen::Refusal refusal;
    vyDescriptor file = vyGuardedOpen::Open(path, O_RDWR, 0666, &refusal, vyGuardedOpen::Names::Any);
    EXPECT_EQ(file.Valid(), hardLink) << refusal.Why().toStdString();
    if (!hardLink) continue;
    ASSERT_EQ(::pwrite(file.Get(), "ours", 4, 0), 4);
    EXPECT_TRUE(ContentOf(hers.path).startsWith("ours")) << "written where it stands, whatever its other names";
    EXPECT_FALSE(vyGuardedOpen::Open(path, O_RDWR | O_CREAT | O_TRUNC).Valid()) << "emptied only as one name";
    EXPECT_EQ(errno, EMLINK);
  }
}

TEST(GuardedOpen, AFileOfOtherNamesOpensOnlyWhereAskedToAndNothingButAPlainFileEver) {
  EXPECT_TRUE(vytest::PassesAs(std::nullopt, "OpensAFileOfOtherNamesOnlyWhereAskedTo"));
}

// The layer's own files beside a data file, and the suite's log, go
// through the same open.
VYTEST_ACT(OpensTheLayersFilesOverEachPlanting) {
  const Hers hers = MakeHers();
  for (const Planting& planting : kPlantings) {
    SCOPED_TRACE(planting.what);
    const QString folder = vytest::MakeTestFolder(QStringLiteral("company"));
    Plant(QDir(folder).filePath(QStringLiteral("tests.tst.lck")), planting, hers);
    EXPECT_FALSE(vyioLockFile(QDir(folder).filePath(QStringLiteral("tests.tst"))).IsOpen()) << "the lock file";
    vyPath::SetDataFolder(folder);
    Plant(x_log_path(), planting, hers);
    EXPECT_FALSE(x_log(QStringLiteral("a line"), 1)) << "the suite's log";
    EXPECT_EQ(ContentOf(hers.path), hers.content);
  }
}

TEST(GuardedOpen, TheLockFilesAndTheLogAreOpenedThroughIt) {
  EXPECT_TRUE(vytest::PassesAs(std::nullopt, "OpensTheLayersFilesOverEachPlanting"));
}

// A save whose journal, or whose commit's super-journal, meets each
// planting: refused with a status (never an abort, never a wait), nothing
// written through, and the refusal says what stood where; once it is gone
// the same save goes through.
VYTEST_ACT(SavesOverEachPlantingAtAJournal) {
  DeclareTestKind();
  const Hers hers = MakeHers();
  FaultyDisk disk;
  const struct {
    const char* name;
    bool twoFiles;  // a commit of a group over two files writes a super-journal
  } names[] = {{"tests.tst-journal", false}, {"groups.vyio-mj", true}};
  for (const auto& name : names) {
    for (const Planting& planting : kPlantings) {
      SCOPED_TRACE(std::string(planting.what) + " at " + name.name);
      const QString folder =
          QFileInfo(vytest::MakeTestFolder(QStringLiteral("company"))).canonicalFilePath();
      vyPath::SetDataFolder(folder);
      vyioDataFile first(0, 0, 0, 3);
      vyioDataFile second(0, 0, 0, 3);
      ASSERT_EQ(first.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
      ASSERT_EQ(second.OpenOrCreatePrenamed(kSecondKind), vyioStatus::Success);
      // Names are unique in the file.
      const auto save = [&](long id, const char* person) {
        if (!name.twoFiles) return AddPeople(first, {{id, person, "Oslo", 30}});
        if (const auto started = static_cast<vyioStatus::Status>(xio_start_transaction(3))) return started;
        auto status = AddPeople(first, {{id, person, "Oslo", 30}});
        if (status == vyioStatus::Success) status = AddPeople(second, {{id, person, "Oslo", 30}});
        if (status == vyioStatus::Success) return static_cast<vyioStatus::Status>(xio_commit_transaction(3));
        (void)xio_rollback_transaction(3);
        return status;
      };
      ASSERT_EQ(save(1, "Ann"), vyioStatus::Success);

      QString planted;
      disk.PlantAtOpenOf(QDir(folder).filePath(QLatin1String(name.name)), [&](const QString& at) {
        planted = at;
        Plant(at, planting, hers);
      });
      vyioStatus::Status refused = vyioStatus::Success;
      EXPECT_NO_THROW(refused = save(2, "Bob"));
      disk.Heal();
      ASSERT_FALSE(planted.isEmpty()) << "the save opened no such name";
      // Refused as a file not opened for what stands there, which the
      // window's box says, never as a file not found.
      EXPECT_EQ(refused, std::string_view(planting.what) == "a link" ? vyioStatus::WriteProtected
                                                                      : vyioStatus::NotPlainFile)
          << vyioStatus::Describe(refused).toStdString();
      EXPECT_EQ(ContentOf(hers.path), hers.content);
      const QString why = vyioInTheWay(QDir(folder).filePath(QStringLiteral("tests.tst")));
      EXPECT_TRUE(why.contains(planted)) << why.toStdString();

      Clear(planted);
      EXPECT_EQ(save(2, "Bob"), vyioStatus::Success);
      EXPECT_EQ(NameOf(2, 0), QStringLiteral("Bob"));
    }
  }
}

TEST(GuardedOpen, AJournalPlantedAfterEveryLookAtItsNameIsRefusedAndTheSaveGoesThroughOnceItIsGone) {
  EXPECT_TRUE(vytest::PassesAs(std::nullopt, "SavesOverEachPlantingAtAJournal"));
}

// A read whose journal meets each planting (the engine opens a journal
// that stands beside the file at every read, to see whether a writer left
// it half done): never a wait, nothing written through, and a failure that
// says a file could not be opened, not that the data file is damaged, so
// that a window goes on from it.
VYTEST_ACT(ReadsOverEachPlantingAtAJournal) {
  DeclareTestKind();
  const Hers hers = MakeHers();
  for (const Planting& planting : kPlantings) {
    SCOPED_TRACE(planting.what);
    const QString folder = QFileInfo(vytest::MakeTestFolder(QStringLiteral("company"))).canonicalFilePath();
    vyPath::SetDataFolder(folder);
    vyioDataFile file(0, 0, 0, 0);
    ASSERT_EQ(file.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
    ASSERT_EQ(AddPeople(file, {{1, "Ann", "Oslo", 30}}), vyioStatus::Success);
    const QString journal = QDir(folder).filePath(QStringLiteral("tests.tst-journal"));
    Plant(journal, planting, hers);
    Person person;
    vyioCursor cursor(file, kPeople, 0);
    person.Bind(cursor);
    try {
      (void)cursor.FetchFirst();
      ADD_FAILURE() << "read through what stands at the journal";
    } catch (const x_abort_exception& failure) {
      EXPECT_EQ(failure.Code(), X_ABORT_CANNOT_OPEN) << failure.Text().toStdString();
      EXPECT_TRUE(failure.Text().contains(journal)) << failure.Text().toStdString();
    }
    EXPECT_EQ(ContentOf(hers.path), hers.content);
    Clear(journal);
    EXPECT_EQ(cursor.FetchFirst(), vyioStatus::Success);
    EXPECT_EQ(person.name.Format(), QStringLiteral("Ann"));
  }
}

TEST(GuardedOpen, AReadWhoseJournalIsPlantedFailsAsAFileNotOpenedNeverAsDamage) {
  EXPECT_TRUE(vytest::PassesAs(std::nullopt, "ReadsOverEachPlantingAtAJournal"));
}

// Another member's program that keeps putting a planting at the journal's
// name (a pipe, a link, a hard link to a third member's file, in turn) for
// 2 ms of every 52, and taking it away, until it is killed.
VYTEST_ACT(SwapsThingsAtTheJournal) {
  const QString journal = vytest::ActValue("journal");
  const Hers hers{vytest::ActValue("hers")};
  std::thread([journal, hers] {
    const Planting* swapped[] = {&kPlantings[0], &kPlantings[3], &kPlantings[4]};
    for (unsigned turn = 0;; ++turn) {
      (void)vytest::PlantAt(journal, *swapped[turn % 3], hers);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      (void)vytest::ClearPlanting(journal);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }).detach();
}

// 20 saves beside that program: each ends, stored or refused with a
// status; what was refused is not stored, nothing is written through.
VYTEST_ACT(SavesBesideASwapLoop) {
  DeclareTestKind();
  const Hers hers = MakeHers();
  const QString folder = QFileInfo(vytest::MakeTestFolder(QStringLiteral("company"))).canonicalFilePath();
  vyPath::SetDataFolder(folder);
  vyioDataFile file(0, 0, 0, 0);
  ASSERT_EQ(file.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
  const QString journal = QDir(folder).filePath(QStringLiteral("tests.tst-journal"));
  std::vector<vyioStatus::Status> saves;
  EXPECT_TRUE(vytest::RunAndKill("SwapsThingsAtTheJournal", {{"journal", journal}, {"hers", hers.path}}, [&] {
    for (long id = 1; id <= 20; ++id) {
      const QByteArray name = "Person " + QByteArray::number(id);
      vyioStatus::Status status = vyioStatus::Failed;
      EXPECT_NO_THROW(status = AddPeople(file, {{id, name.constData(), "Oslo", 30}})) << "save " << id;
      saves.push_back(status);
    }
  }));
  (void)vytest::ClearPlanting(journal);
  ASSERT_EQ(saves.size(), 20u);
  for (long id = 1; id <= 20; ++id) {
    const auto status = saves[static_cast<size_t>(id - 1)];
    EXPECT_EQ(NameOf(id, 0), status == vyioStatus::Success ? QStringLiteral("Person %1").arg(id) : QString())
        << "save " << id << ": " << vyioStatus::Describe(status).toStdString();
  }
  EXPECT_EQ(ContentOf(hers.path), hers.content);
}

TEST(GuardedOpen, NoSaveBesideAProgramThatKeepsSwappingThingsAtTheJournalWaits) {
  EXPECT_TRUE(vytest::PassesAs(std::nullopt, "SavesBesideASwapLoop"));
}

}  // namespace guardedopentest
