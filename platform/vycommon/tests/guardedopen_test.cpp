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

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace vytestfiles;

// Named, as the files of a unity build share their anonymous namespace.
namespace guardedopentest {

// A third member's file elsewhere, which nothing may write through.
struct Hers {
  QString path;
  QByteArray content = QByteArrayLiteral("her own figures\n");
};

Hers MakeHers() {
  Hers hers{QDir(vytest::MakeTestFolder(QStringLiteral("her folder"))).filePath(QStringLiteral("hers.txt"))};
  QFile file(hers.path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  EXPECT_EQ(file.write(hers.content), hers.content.size());
  return hers;
}

QByteArray ContentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// What a member puts at a name, as the refusal says it.
struct Planting {
  const char* what;
  std::function<bool(const QString& path, const Hers& hers)> plant;
};

const Planting kPlantings[] = {
    {"a named pipe",
     [](const QString& path, const Hers&) { return ::mkfifo(QFile::encodeName(path).constData(), 0666) == 0; }},
    {"a socket", [](const QString& path, const Hers&) { return MakeSocket(path); }},
    {"a folder", [](const QString& path, const Hers&) { return QDir().mkdir(path); }},
    {"a link", [](const QString& path, const Hers& hers) { return QFile::link(hers.path, path); }},
    {"a hard link",
     [](const QString& path, const Hers& hers) {
       return ::link(QFile::encodeName(hers.path).constData(), QFile::encodeName(path).constData()) == 0;
     }},
};

// Takes away what was planted at `path`.
void Clear(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  if (::unlink(name.constData()) != 0) ASSERT_EQ(::rmdir(name.constData()), 0) << name.constData();
}

// Puts the planting at `path` in place of what is there: the journal that
// a file keeps between its writes is its first writer's, who may replace it.
void PlantAt(const QString& path, const Planting& planting, const Hers& hers) {
  (void)::unlink(QFile::encodeName(path).constData());
  ASSERT_TRUE(planting.plant(path, hers)) << planting.what << " at " << path.toStdString();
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
      PlantAt(path, planting, hers);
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

// The layer's own files beside a data file, and the suite's log, go
// through the same open.
VYTEST_ACT(OpensTheLayersFilesOverEachPlanting) {
  const Hers hers = MakeHers();
  for (const Planting& planting : kPlantings) {
    SCOPED_TRACE(planting.what);
    const QString folder = vytest::MakeTestFolder(QStringLiteral("company"));
    PlantAt(QDir(folder).filePath(QStringLiteral("tests.tst.lck")), planting, hers);
    EXPECT_FALSE(vyioLockFile(QDir(folder).filePath(QStringLiteral("tests.tst"))).IsOpen()) << "the lock file";
    vyPath::SetDataFolder(folder);
    PlantAt(x_log_path(), planting, hers);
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
        PlantAt(at, planting, hers);
      });
      vyioStatus::Status refused = vyioStatus::Success;
      EXPECT_NO_THROW(refused = save(2, "Bob"));
      disk.Heal();
      ASSERT_FALSE(planted.isEmpty()) << "the save opened no such name";
      EXPECT_NE(refused, vyioStatus::Success);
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

}  // namespace guardedopentest
