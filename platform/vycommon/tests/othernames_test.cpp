// A company's own data files may have names elsewhere as well: a name a
// member keeps in his home, a copy of the whole folder made with `cp -al`.
// They open where they stand, for reading and writing, with the group's
// anchor; the names the layer makes and writes beside them (journals, lock
// files) keep to one file: the running user's own empty ones are made
// anew, and another member's are refused, saying where the other names may
// be and what to do, until that member's next use makes them anew.

#include "faultyvfs.h"
#include "testfiles.h"
#include "testsupport/ordinaryusers.h"
#include "testsupport/plantings.h"
#include "testsupport/testenv.h"
#include "vycommon/datafile.h"
#include "vycommon/paths.h"
#include "vycommon/xio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using vytest::OrdinaryUser;
using namespace vytestfiles;

// Named, as the files of a unity build share their anonymous namespace.
namespace othernamestest {

constexpr short kGroup = 3;
const char* const kDataFiles[] = {"tests.tst", "second.ts2", "groups.vyio"};
const char* const kMadeBeside[] = {"tests.tst-journal", "tests.tst.lck", "second.ts2-journal", "second.ts2.lck"};

QString In(const QString& folder, const char* name) { return QDir(folder).filePath(QLatin1String(name)); }

nlink_t NamesOf(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_nlink : 0;
}

// Who has the people of the file at `path`, read past the layer.
QStringList PeopleIn(const QString& path) {
  sqlite3* db = nullptr;
  QStringList people;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT NAME FROM PEOPLE ORDER BY ID", -1, &statement, nullptr) == SQLITE_OK)
      while (sqlite3_step(statement) == SQLITE_ROW)
        people << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return people;
}

// Adds the person to both files of the folder in one commit of their
// group (which writes the anchor's super-journal); the first failing status.
vyioStatus::Status AddToBoth(long id, const char* name) {
  vyioDataFile first(0, 0, 0, kGroup);
  vyioDataFile second(0, 0, 0, kGroup);
  if (const auto status = first.OpenOrCreatePrenamed("TST")) return status;
  if (const auto status = second.OpenOrCreatePrenamed(kSecondKind)) return status;
  if (const auto started = static_cast<vyioStatus::Status>(xio_start_transaction(kGroup))) return started;
  auto status = AddPeople(first, {{id, name, "Oslo", 30}});
  if (status == vyioStatus::Success) status = AddPeople(second, {{id, name, "Oslo", 30}});
  if (status == vyioStatus::Success) return static_cast<vyioStatus::Status>(xio_commit_transaction(kGroup));
  (void)xio_rollback_transaction(kGroup);
  return status;
}

// A company of two files with Ann in both, every file of it written once.
QString MakeCompany(const QString& folder) {
  DeclareTestKind();
  vyPath::SetDataFolder(folder);
  EXPECT_EQ(AddToBoth(1, "Ann"), vyioStatus::Success);
  for (const char* name : kMadeBeside) EXPECT_TRUE(QFileInfo::exists(In(folder, name))) << name;
  return folder;
}

// ---- the company's own user

TEST(NamesElsewhere, TheDataFilesOpenReadAndSaveWhereverTheirOtherNamesAre) {
  const struct {
    const char* how;
    bool wholeFolder;  // the names made beside the files as well
  } cases[] = {{"a name of each data file kept in a member's home", false},
               {"a copy of the whole folder made with cp -al", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const QString folder = MakeCompany(vytest::MakeTestFolder(QStringLiteral("company")));
    const QString elsewhere = QDir(vytest::MakeTestFolder(QStringLiteral("home"))).filePath(QStringLiteral("kept"));
    if (c.wholeFolder) {
      ASSERT_TRUE(vytest::CopyWithLinks(folder, elsewhere));
    } else {
      ASSERT_TRUE(QDir().mkdir(elsewhere));
      for (const char* name : kDataFiles)
        ASSERT_EQ(::link(QFile::encodeName(In(folder, name)).constData(), QFile::encodeName(In(elsewhere, name)).constData()),
                  0);
    }
    for (const char* name : kDataFiles) ASSERT_EQ(NamesOf(In(folder, name)), 2u) << name;

    EXPECT_EQ(NameOf(1, 0), QStringLiteral("Ann")) << "read";
    EXPECT_EQ(AddToBoth(2, "Bob"), vyioStatus::Success) << vyioInTheWay(In(folder, "tests.tst")).toStdString();
    EXPECT_EQ(NameOf(2, 0), QStringLiteral("Bob"));
    EXPECT_EQ(PeopleIn(In(elsewhere, "tests.tst")), QStringList({"Ann", "Bob"})) << "one file under both names";
    for (const char* name : kDataFiles) EXPECT_EQ(NamesOf(In(folder, name)), 2u) << name;
    // What the layer writes beside them is its own again, the other names
    // keep what they held.
    for (const char* name : kMadeBeside) {
      EXPECT_EQ(NamesOf(In(folder, name)), 1u) << name;
      if (c.wholeFolder) EXPECT_EQ(NamesOf(In(elsewhere, name)), 1u) << name;
    }
  }
}

// A new data file is built under a temporary name that keeps to one file:
// a hard link to a third member's file (an empty one, which the storage
// engine would take for a database to build) put there after the layer
// made it, just before the engine opens it, is refused and nothing is
// written through; the next try makes the file.
TEST(NamesElsewhere, ANewDataFileIsBuiltOnlyInAFileOfItsOwn) {
  DeclareTestKind();
  vytest::ThirdMembersFile hers{QDir(vytest::MakeTestFolder(QStringLiteral("her folder"))).filePath("hers.db"), {}};
  ASSERT_TRUE(QFile(hers.path).open(QIODevice::WriteOnly));
  const QString folder = QFileInfo(vytest::MakeTestFolder(QStringLiteral("company"))).canonicalFilePath();
  vyPath::SetDataFolder(folder);
  FaultyDisk disk;
  QString planted;
  disk.PlantAtOpenOf(In(folder, "tests.tst.new-"), [&](const QString& at) {
    planted = at;
    EXPECT_TRUE(vytest::PlantAt(at, vytest::kPlantings[4], hers));
  });
  {
    vyioDataFile file;
    EXPECT_NE(file.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
  }
  disk.Heal();
  ASSERT_FALSE(planted.isEmpty()) << "no temporary was opened";
  EXPECT_EQ(vytest::ContentOf(hers.path), hers.content) << "written through";
  EXPECT_FALSE(QFileInfo::exists(In(folder, "tests.tst")));
  vyioDataFile file;
  EXPECT_EQ(file.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
}

// ---- two members of a group

// Adds the person the test names to both files of the folder it names;
// the status is the one named, and a refusal says what the test names.
VYTEST_ACT(AddsAPersonToBoth) {
  ::umask(002);
  DeclareTestKind();
  vyPath::SetDataFolder(vytest::ActValue("folder"));
  const QByteArray name = vytest::ActValue("name").toUtf8();
  EXPECT_EQ(AddToBoth(vytest::ActValue("id").toLong(), name.constData()), vytest::ActValue("status").toInt());
  if (vytest::ActValue("why").isEmpty()) return;
  const QString why = vyioInTheWay(In(vyPath::DataFolder(), "tests.tst"));
  for (const QString& part : vytest::ActValue("why").split(u'|'))
    EXPECT_TRUE(why.contains(part)) << why.toStdString() << "\nlacks: " << part.toStdString();
}

::testing::AssertionResult Adds(OrdinaryUser member, const QString& folder, long id, const char* name,
                                vyioStatus::Status status = vyioStatus::Success, const QString& why = {}) {
  return vytest::PassesAs(member, "AddsAPersonToBoth",
                          {{"folder", folder},
                           {"id", QString::number(id)},
                           {"name", QString::fromUtf8(name)},
                           {"status", QString::number(status)},
                           {"why", why}});
}

// Her journal or lock file with a name elsewhere is hers to make anew: his
// writes are refused, saying where the other names may be, and go through
// once her next use has made it anew.  Her data files themselves, of other
// names as well, he writes all along.
TEST(NamesElsewhere, AnotherMembersJournalOrLockFileOfOtherNamesIsRefusedUntilHerNextUse) {
  if (!vytest::CanActAs(OrdinaryUser::Second)) GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  const char* const named[] = {"tests.tst.lck", "tests.tst-journal"};
  for (const char* name : named) {
    SCOPED_TRACE(name);
    const QString folder = vytest::MakeGroupFolder(QStringLiteral("group company"), 03775);
    ASSERT_TRUE(Adds(OrdinaryUser::First, folder, 1, "Ann"));
    const QString kept = vytest::MakeGroupFolder(QStringLiteral("her home"), 02775);
    for (const char* linked : {"tests.tst", "second.ts2", "groups.vyio", name})
      ASSERT_EQ(::link(QFile::encodeName(In(folder, linked)).constData(), QFile::encodeName(In(kept, linked)).constData()),
                0);
    const QString path = In(folder, name);
    const QString her = vytest::AccountNameOf(OrdinaryUser::First);
    EXPECT_TRUE(Adds(OrdinaryUser::Second, folder, 2, "Bob",
                     name == named[0] ? vyioStatus::WriteProtected : vyioStatus::NotPlainFile,
                     QStringLiteral("\"%1\" is a hard link (a file of 2 names) of %2's|anywhere on the file system|"
                                    "move it away")
                         .arg(path, her)));
    EXPECT_EQ(NamesOf(path), 2u) << "his program leaves her file as it is";
    EXPECT_EQ(PeopleIn(In(folder, "tests.tst")), QStringList({"Ann"}));

    ASSERT_TRUE(Adds(OrdinaryUser::First, folder, 2, "Bob"));
    EXPECT_TRUE(Adds(OrdinaryUser::Second, folder, 3, "Cid"));
    EXPECT_EQ(PeopleIn(In(kept, "tests.tst")), QStringList({"Ann", "Bob", "Cid"}));
    EXPECT_EQ(PeopleIn(In(kept, "second.ts2")), QStringList({"Ann", "Bob", "Cid"}));
  }
}

}  // namespace othernamestest
