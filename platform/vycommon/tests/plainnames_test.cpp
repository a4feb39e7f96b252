// Nothing a member of a group puts at a name that opening a data file opens
// keeps another member's open waiting: a named pipe, a folder or a link at
// the file's own name, its journal's, its lock file's, its group's
// anchor's or the anchor's journal's, or a name that its journal's
// unfinished commit names (the super-journal, and the journals that one
// lists), is refused at once, for
// reading as for writing, and the refusal names it, what stands there and
// whose it is.  Each open runs as a member in a process of its own, which
// the test ends when it never ends by itself (a hang fails the test).

#include "testfiles.h"
#include "testsupport/ordinaryusers.h"
#include "vycommon/datafile.h"
#include "vycommon/journals.h"
#include "vycommon/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using vytest::OrdinaryUser;
using namespace vytestfiles;

// Named, as the files of a unity build share their anonymous namespace.
namespace plainnamestest {

constexpr char kFile[] = "tests.tst";
// A super-journal's name as SQLite gives them, beside the group's anchor.
constexpr char kSuperJournal[] = "groups.vyio-mj0BAD1DEA";
// A journal of another file of the same commit.
constexpr char kOtherJournal[] = "second.ts2-journal";

QString In(const QString& folder, const char* name) { return QDir(folder).filePath(QLatin1String(name)); }

QByteArray BigEndian(quint32 value) {
  QByteArray bytes(4, '\0');
  qToBigEndian(value, bytes.data());
  return bytes;
}

// A journal of the data file at `dataFile` as a commit of several files
// that was stopped midway leaves it: its header (the file's size and page
// size as they were, no page kept), then, at its end, the name of the
// commit's super-journal with its length, the sum of its bytes and the
// journal's magic number.
QByteArray JournalNaming(const QString& dataFile, const QString& superJournal) {
  const QByteArray magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
  QFile file(dataFile);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray header = file.read(100);
  const quint32 pageSize = qFromBigEndian<quint16>(header.constData() + 16);
  const quint32 pages = static_cast<quint32>(file.size() / pageSize);
  QByteArray journal =
      magic + BigEndian(0) + BigEndian(0x5eed) + BigEndian(pages) + BigEndian(512) + BigEndian(pageSize);
  journal.resize(512, '\0');
  const QByteArray name = QFile::encodeName(superJournal);
  quint32 sum = 0;
  for (const char byte : name) sum += static_cast<quint32>(static_cast<signed char>(byte));
  const quint32 lockingPage = 0x40000000u / pageSize + 1;
  return journal + BigEndian(lockingPage) + name + BigEndian(static_cast<quint32>(name.size())) + BigEndian(sum) +
         magic;
}

void Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// What a member puts at a name.
struct Planting {
  const char* what;  // as the refusal says it
  std::function<bool(const QString& path, const QString& elsewhere)> plant;
  vyioStatus::Status status;
};

const Planting kPlantings[] = {
    {"a named pipe",
     [](const QString& path, const QString&) { return ::mkfifo(QFile::encodeName(path).constData(), 0666) == 0; },
     vyioStatus::NotPlainFile},
    {"a folder", [](const QString& path, const QString&) { return QDir().mkdir(path); }, vyioStatus::NotPlainFile},
    {"a link",
     [](const QString& path, const QString& elsewhere) {
       const QString pipe = QDir(elsewhere).filePath(QStringLiteral("pipe"));
       return (QFileInfo::exists(pipe) || ::mkfifo(QFile::encodeName(pipe).constData(), 0666) == 0) &&
              QFile::link(pipe, path);
     },
     vyioStatus::WriteProtected},
};

// A name that an open of the file opens, made ready for a planting (what
// stands there moved away, or what leads to it put in place).
struct Name {
  const char* role;
  const char* name;
  std::function<void(const QString& folder)> prepare;
};

const Name kNames[] = {
    {"the data file's own name", kFile, [](const QString& folder) { ASSERT_TRUE(QFile::remove(In(folder, kFile))); }},
    {"its journal", "tests.tst-journal",
     [](const QString& folder) { ASSERT_TRUE(QFile::remove(In(folder, "tests.tst-journal"))); }},
    {"its lock file", "tests.tst.lck",
     [](const QString& folder) { ASSERT_TRUE(QFile::remove(In(folder, "tests.tst.lck"))); }},
    {"its group's anchor", "groups.vyio",
     [](const QString& folder) { ASSERT_TRUE(QFile::remove(In(folder, "groups.vyio"))); }},
    // A name free even in a sticky folder; the anchor, which the group may
    // write, written, as a member may, so that its journal is looked at.
    {"the anchor's journal", "groups.vyio-journal",
     [](const QString& folder) { Write(In(folder, "groups.vyio"), QByteArray(4096, '\0')); }},
    {"the super-journal its journal names", kSuperJournal,
     [](const QString& folder) {
       Write(In(folder, "tests.tst-journal"), JournalNaming(In(folder, kFile), In(folder, kSuperJournal)));
     }},
    {"a journal that super-journal lists", kOtherJournal,
     [](const QString& folder) {
       Write(In(folder, "tests.tst-journal"), JournalNaming(In(folder, kFile), In(folder, kSuperJournal)));
       Write(In(folder, kSuperJournal), QFile::encodeName(In(folder, "tests.tst-journal")) + '\0' +
                                            QFile::encodeName(In(folder, kOtherJournal)) + '\0');
     }},
};

// The other member opens the folder's file for reading, then for writing:
// each open answers the status the test names, at once, and the refusal
// names each part the test names.
VYTEST_ACT(IsRefusedForWhatStandsAtAName) {
  DeclareTestKind();
  vyPath::SetDataFolder(vytest::ActValue("folder"));
  for (const short mode : {1, 0}) {
    SCOPED_TRACE(mode == 1 ? "reading" : "writing");
    vyioDataFile file(mode);
    EXPECT_EQ(file.OpenPrenamed(QStringLiteral("TST")), vytest::ActValue("status").toInt());
    const QString why = vyioInTheWay(vyPath::Join(vyPath::DataFolder(), QLatin1String(kFile)));
    for (const QString& part : vytest::ActValue("why").split(u'|'))
      EXPECT_TRUE(why.contains(part)) << why.toStdString() << "\nlacks: " << part.toStdString();
  }
}

TEST(PlainNames, NothingAMemberPutsAtANameTheOpenOpensKeepsItWaiting) {
  if (!vytest::CanActAs(OrdinaryUser::Second)) GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  const QString elsewhere = vytest::MakeSharedTestFolder(QStringLiteral("his pipes"));
  for (const Name& name : kNames) {
    for (const Planting& planting : kPlantings) {
      SCOPED_TRACE(std::string(planting.what) + " at " + name.role);
      const QString folder =
          QFileInfo(vytest::MakeGroupFolder(QStringLiteral("group company"), 02775)).canonicalFilePath();
      // The member who made the file (and so its journal is his too) puts
      // something at one of its names.
      ASSERT_TRUE(vytest::PassesAs(OrdinaryUser::Second, "MakesTheFileWithAPerson",
                                   {{"folder", folder}, {"umask", QStringLiteral("002")}}));
      name.prepare(folder);
      if (HasFatalFailure()) return;
      const QString path = In(folder, name.name);
      ASSERT_TRUE(planting.plant(path, elsewhere));
      for (const char* his : {"tests.tst-journal", kSuperJournal, kOtherJournal, name.name})
        if (QFileInfo(In(folder, his)).exists() || QFileInfo(In(folder, his)).isSymLink())
          ASSERT_TRUE(vytest::GiveTo(OrdinaryUser::Second, In(folder, his)));

      EXPECT_TRUE(vytest::PassesAs(
          OrdinaryUser::First, "IsRefusedForWhatStandsAtAName",
          {{"folder", folder},
           {"status", QString::number(planting.status)},
           {"why", QStringLiteral("\"%1\"|%2|%3's")
                       .arg(path, QLatin1String(planting.what), vytest::AccountNameOf(OrdinaryUser::Second))}}));
    }
  }
}

// A super-journal larger than any commit writes is never read: the storage
// engine would read it whole, every journal it lists opened.
TEST(PlainNames, ASuperJournalTooLargeToBeOneIsNeverRead) {
  if (!vytest::CanActAs(OrdinaryUser::Second)) GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  const QString folder = QFileInfo(vytest::MakeGroupFolder(QStringLiteral("group company"), 02775)).canonicalFilePath();
  ASSERT_TRUE(vytest::PassesAs(OrdinaryUser::Second, "MakesTheFileWithAPerson",
                               {{"folder", folder}, {"umask", QStringLiteral("002")}}));
  Write(In(folder, "tests.tst-journal"), JournalNaming(In(folder, kFile), In(folder, kSuperJournal)));
  QByteArray listed = QFile::encodeName(In(folder, "tests.tst-journal")) + '\0';
  listed.resize(vyioJournals::kLargestSuperJournal + 1, '\0');
  Write(In(folder, kSuperJournal), listed);
  for (const char* his : {"tests.tst-journal", kSuperJournal})
    ASSERT_TRUE(vytest::GiveTo(OrdinaryUser::Second, In(folder, his)));
  EXPECT_TRUE(
      vytest::PassesAs(OrdinaryUser::First, "IsRefusedForWhatStandsAtAName",
                       {{"folder", folder},
                        {"status", QString::number(vyioStatus::NotPlainFile)},
                        {"why", QStringLiteral("\"%1\"|more than a super-journal holds|%2's")
                                    .arg(In(folder, kSuperJournal), vytest::AccountNameOf(OrdinaryUser::Second))}}));
}

}  // namespace plainnamestest
