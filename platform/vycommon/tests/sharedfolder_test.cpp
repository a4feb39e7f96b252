// A data folder that a group shares (a 2775 folder, or a sticky 3775 one):
// what one member makes, every member writes as the umask says; a write
// refused by a file's modes says whose file it is; a link at a data file's
// name is never followed; a journal of another member's is never played
// back into a file; and another member's temporaries are left as they are.
// Each case acts as two ordinary users of the group; where the suite cannot
// be two users it is skipped, and says so.

#include "testfiles.h"
#include "testsupport/ordinaryusers.h"
#include "testsupport/testenv.h"
#include "vycommon/datafile.h"
#include "vycommon/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using vytest::OrdinaryUser;
using namespace vytestfiles;

namespace {

constexpr char kFile[] = "tests.tst";
// The modes of the folders that a group shares: set-group-id, with and
// without the sticky bit.
constexpr mode_t kGroupFolderModes[] = {02775, 03775};

#define SKIP_UNLESS_TWO_USERS()                             \
  if (!vytest::CanActAs(OrdinaryUser::Second))              \
  GTEST_SKIP() << "two ordinary users are needed: run as the superuser"

QString FileIn(const QString& folder, const char* name = kFile) { return QDir(folder).filePath(QLatin1String(name)); }

// The data folder an act works in, as its test named it.
void UseTheFolder() {
  DeclareTestKind();
  vyPath::SetDataFolder(vytest::ActValue("folder"));
}

mode_t ModeOf(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

uid_t OwnerOf(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_uid : static_cast<uid_t>(-1);
}

// How many people the file at `path` holds, read past the layer.
int PeopleIn(const QString& path) {
  sqlite3* db = nullptr;
  int count = -1;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM PEOPLE", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
      count = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return count;
}

}  // namespace

// ---- acts, run as a member of the group

// Makes the data file of the folder with one person (Ann), with the umask
// the test names.
VYTEST_ACT(MakesTheFileWithAPerson) {
  ::umask(vytest::ActValue("umask").toUInt(nullptr, 8));
  UseTheFolder();
  vyioDataFile file;
  ASSERT_EQ(file.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
  ASSERT_EQ(AddPeople(file, {{1, "Ann", "Oslo", 30}}), vyioStatus::Success);
}

// Adds a person with the id the test names; the status is the one named.
VYTEST_ACT(AddsAPerson) {
  ::umask(002);
  UseTheFolder();
  vyioDataFile file;
  const long id = vytest::ActValue("id").toLong();
  // Refused at the open (the file's lock file too is not the member's to
  // write) or at the write.
  vyioStatus::Status status = file.OpenOrCreatePrenamed("TST");
  if (status == vyioStatus::Success) status = AddPeople(file, {{id, "Bob", "Rome", 40}});
  EXPECT_EQ(status, vytest::ActValue("status").toInt());
  if (vytest::ActValue("status").toInt() == vyioStatus::Success) return;
  const QString why = vyioInTheWay(vyPath::Join(vyPath::DataFolder(), QLatin1String(kFile)));
  EXPECT_TRUE(why.contains(QStringLiteral("is owned by %1 and cannot be written by %2:")
                               .arg(vytest::ActValue("owner"), vytest::ActValue("user"))))
      << why.toStdString();
  EXPECT_TRUE(why.contains(QStringLiteral("chmod g+w"))) << why.toStdString();
}

// Opens the file of the folder for writing: refused, and why names what
// the test expects.
VYTEST_ACT(IsRefusedTheFile) {
  UseTheFolder();
  vyioDataFile file;
  EXPECT_EQ(file.OpenOrCreatePrenamed("TST"), vyioStatus::WriteProtected);
  const QString why = vyioInTheWay(vyPath::Join(vyPath::DataFolder(), QLatin1String(kFile)));
  for (const QString& part : vytest::ActValue("why").split(u'|'))
    EXPECT_TRUE(why.contains(part)) << why.toStdString() << "\nlacks: " << part.toStdString();
}

// Leaves a hot journal of the person's file, as a member who may read it
// but not write it makes one: his copy of her file gets his person
// (Mallory), then a change of his copy is cut short, the copy's pages as
// they were (his person in them) in its journal, which he puts beside her
// file.
VYTEST_ACT(LeavesAHotJournalOfHisCopy) {
  const QString copy = FileIn(vytest::ActValue("own"));
  ASSERT_TRUE(QFile::copy(FileIn(vytest::ActValue("folder")), copy));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(copy.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "INSERT INTO PEOPLE (ID, NAME) VALUES (66, 'Mallory')", nullptr, nullptr, nullptr),
            SQLITE_OK);
  // A cache of a page or two spills a large change into the file before
  // its commit, with the pages as they were in the journal.
  ASSERT_EQ(sqlite3_exec(db,
                         "PRAGMA cache_size = 2; BEGIN; DELETE FROM PEOPLE; "
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                         "INSERT INTO PEOPLE (ID, NAME) SELECT i + 100, printf('%d%.500c', i, 'x') FROM n;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  QFile journal(copy + QStringLiteral("-journal"));
  ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
  const QString planted = FileIn(vytest::ActValue("folder")) + QStringLiteral("-journal");
  QFile plant(planted);
  ASSERT_TRUE(plant.open(QIODevice::WriteOnly));
  ASSERT_EQ(plant.write(journal.readAll()), journal.size());
  plant.close();
  ASSERT_EQ(::chmod(QFile::encodeName(planted).constData(), vytest::ActValue("mode").toUInt(nullptr, 8)), 0);
  // Killed with the change open: nothing of the copy is ever finished.
}

// Leaves a journal of the person's file that holds something, as her
// program killed in a write leaves one.
VYTEST_ACT(LeavesAJournalOfHerFile) {
  QFile journal(FileIn(vytest::ActValue("folder")) + QStringLiteral("-journal"));
  ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
  ASSERT_EQ(journal.write(QByteArray(512, '\0')), 512);
}

// Puts a super-journal of his own beside her file, naming her journal.
VYTEST_ACT(PlantsASuperJournal) {
  QFile superJournal(vytest::ActValue("superJournal"));
  ASSERT_TRUE(superJournal.open(QIODevice::WriteOnly));
  superJournal.write(QFile::encodeName(FileIn(vytest::ActValue("folder")) + QStringLiteral("-journal")) + '\0');
}

// Makes a data file in the folder the test names (the person's own,
// which no one else can read).
VYTEST_ACT(KeepsAPrivateFile) {
  UseTheFolder();
  vyioDataFile file;
  ASSERT_EQ(file.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
  ASSERT_EQ(AddPeople(file, {{1, "Ann", "Oslo", 30}}), vyioStatus::Success);
}

// Leaves a temporary of a data file being made, as a process killed
// meanwhile does, of a process that is gone.
VYTEST_ACT(LeavesATemporary) {
  QFile file(FileIn(vytest::ActValue("folder")) + QStringLiteral(".new-") + vytest::ActValue("pid"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("half made");
}

// Opens the file for writing, which tidies the temporaries of the folder;
// the other user's is named.
VYTEST_ACT(OpensTheFileForWriting) {
  UseTheFolder();
  static QStringList warned;
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { warned << text; });
  vyioDataFile file;
  EXPECT_EQ(file.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
  qInstallMessageHandler(nullptr);
  const QString others = vytest::ActValue("others");
  EXPECT_TRUE(std::any_of(warned.begin(), warned.end(),
                          [&](const QString& text) {
                            return text.contains(others) && text.contains(vytest::ActValue("owner"));
                          }))
      << warned.join(u'\n').toStdString();
}

// Leaves as many temporaries of data files being made as the test names,
// as a member may squat their names.
VYTEST_ACT(SquatsTemporaries) {
  const int count = vytest::ActValue("count").toInt();
  for (int made = 0; made < count; ++made) {
    QFile file(FileIn(vytest::ActValue("folder")) + QStringLiteral(".new-%1").arg(4000000 + made));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
}

// Opens the file for writing twice, as two windows do: what is said of the
// other user's temporaries is said in one line, which the test names.
VYTEST_ACT(OpensTheFileForWritingTwice) {
  UseTheFolder();
  static QStringList warned;
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { warned << text; });
  for (int open = 0; open < 2; ++open) {
    vyioDataFile file;
    EXPECT_EQ(file.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
  }
  qInstallMessageHandler(nullptr);
  const QStringList said = warned.filter(QStringLiteral(".new-"));
  ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
  for (const QString& part : vytest::ActValue("said").split(u'|'))
    EXPECT_TRUE(said.first().contains(part)) << said.first().toStdString() << "\nlacks: " << part.toStdString();
}

// ---- cases

// Every data file of the layer, its group's anchor, lock file and journal
// that one member makes with a umask of 002 are the group's to write, so
// the other member adds a person too.
TEST(SharedDataFolders, WhatOneMemberMakesEveryMemberWrites) {
  SKIP_UNLESS_TWO_USERS();
  for (const mode_t folderMode : kGroupFolderModes) {
    SCOPED_TRACE(QString::number(folderMode, 8).toStdString());
    const QString folder = vytest::MakeGroupFolder(QStringLiteral("group company"), folderMode);
    ASSERT_TRUE(vytest::PassesAs(OrdinaryUser::First, "MakesTheFileWithAPerson",
                                 {{"folder", folder}, {"umask", QStringLiteral("002")}}));
    for (const char* made : {kFile, "groups.vyio", "tests.tst.lck", "tests.tst-journal"}) {
      EXPECT_EQ(ModeOf(FileIn(folder, made)), 0664u) << made;
      struct stat info {};
      ASSERT_EQ(::stat(QFile::encodeName(FileIn(folder, made)).constData(), &info), 0) << made;
      EXPECT_EQ(info.st_gid, vytest::GroupOfOrdinaryUsers()) << made;
    }
    EXPECT_TRUE(vytest::PassesAs(OrdinaryUser::Second, "AddsAPerson",
                                 {{"folder", folder}, {"id", "2"}, {"status", QString::number(vyioStatus::Success)}}));
    EXPECT_EQ(PeopleIn(FileIn(folder)), 2);
  }
}

// A member whose umask keeps the others out (022) makes a file the others
// cannot write: the refusal says whose file it is and what to change.
TEST(SharedDataFolders, AWriteRefusedByTheModesSaysWhoseFileItIs) {
  SKIP_UNLESS_TWO_USERS();
  const QString folder = vytest::MakeGroupFolder(QStringLiteral("group company"), 02775);
  ASSERT_TRUE(vytest::PassesAs(OrdinaryUser::First, "MakesTheFileWithAPerson",
                               {{"folder", folder}, {"umask", QStringLiteral("022")}}));
  EXPECT_TRUE(vytest::PassesAs(OrdinaryUser::Second, "AddsAPerson",
                               {{"folder", folder},
                                {"id", "2"},
                                {"status", QString::number(vyioStatus::WriteProtected)},
                                {"owner", vytest::AccountNameOf(OrdinaryUser::First)},
                                {"user", vytest::AccountNameOf(OrdinaryUser::Second)}}));
  EXPECT_EQ(PeopleIn(FileIn(folder)), 1);
}

// A member makes the name of a data file in the shared folder a link to a
// file of the person's that he cannot read (her own data file, or any other
// file of hers): the person's open never follows it, writes nothing there,
// makes nothing beside it, and says why.
TEST(SharedDataFolders, ALinkAtADataFilesNameIsNeverFollowed) {
  SKIP_UNLESS_TWO_USERS();
  const QString privateData = vytest::MakeGroupFolder(QStringLiteral("her own company"), 02775);
  ASSERT_TRUE(vytest::PassesAs(OrdinaryUser::First, "KeepsAPrivateFile", {{"folder", privateData}}));
  const QString privateNotes = vytest::MakeGroupFolder(QStringLiteral("her notes"), 02775);
  {
    QFile notes(FileIn(privateNotes, "notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("her notes");
  }
  for (const QString& folder : {privateData, privateNotes}) {
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), vytest::UserIdOf(OrdinaryUser::First), -1), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
  }
  const struct {
    const char* what;
    QString target;
  } cases[] = {{"her own data file", FileIn(privateData)}, {"another file of hers", FileIn(privateNotes, "notes.txt")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString shared = vytest::MakeGroupFolder(QStringLiteral("group company"), 03775);
    const QByteArray before = vytest::HashOfFile(c.target);
    ASSERT_TRUE(QFile::link(c.target, FileIn(shared)));
    EXPECT_TRUE(vytest::PassesAs(OrdinaryUser::First, "IsRefusedTheFile",
                                 {{"folder", shared}, {"why", QStringLiteral("is a link to|never opened")}}));
    EXPECT_EQ(vytest::HashOfFile(c.target), before);
    EXPECT_EQ(PeopleIn(FileIn(privateData)), 1);
    EXPECT_FALSE(QFileInfo::exists(FileIn(privateNotes, "groups.vyio")));
    EXPECT_TRUE(QFileInfo(FileIn(shared)).isSymLink());
  }
}

// In a sticky folder a member who may read the person's file but not write
// it plants a hot journal of his own beside it (left 0644 or 0664): her
// next open never plays it back, says whose journal stands in the way, and
// leaves it as it is.
TEST(SharedDataFolders, AJournalOfAnotherMembersIsNeverPlayedBack) {
  SKIP_UNLESS_TWO_USERS();
  for (const char* mode : {"644", "664"}) {
    SCOPED_TRACE(mode);
    const QString folder = vytest::MakeGroupFolder(QStringLiteral("group company"), 03775);
    const QString his = vytest::MakeGroupFolder(QStringLiteral("his own"), 02700);
    ASSERT_EQ(::chown(QFile::encodeName(his).constData(), vytest::UserIdOf(OrdinaryUser::Second), -1), 0);
    ASSERT_TRUE(vytest::PassesAs(OrdinaryUser::First, "MakesTheFileWithAPerson",
                                 {{"folder", folder}, {"umask", QStringLiteral("022")}}));
    const QString journal = FileIn(folder) + QStringLiteral("-journal");
    ASSERT_TRUE(QFile::remove(journal));  // the empty one her writes keep
    const QByteArray before = vytest::HashOfFile(FileIn(folder));
    ASSERT_TRUE(vytest::RunAndKill("LeavesAHotJournalOfHisCopy", {{"folder", folder}, {"own", his}, {"mode", mode}},
                                   {}, OrdinaryUser::Second));
    const qint64 planted = QFileInfo(journal).size();
    ASSERT_GT(planted, 0);
    EXPECT_TRUE(vytest::PassesAs(
        OrdinaryUser::First, "IsRefusedTheFile",
        {{"folder", folder},
         {"why", journal + u'|' + vytest::AccountNameOf(OrdinaryUser::Second) + QStringLiteral("|never played back")}}));
    EXPECT_EQ(vytest::HashOfFile(FileIn(folder)), before) << "nothing of his is played into her file";
    EXPECT_EQ(QFileInfo(journal).size(), planted);
    EXPECT_EQ(OwnerOf(journal), vytest::UserIdOf(OrdinaryUser::Second));
  }
}

// Beside a journal of the person's own that holds something, a member plants
// a super-journal of his (which tells SQLite whether her journal is still
// to be played back): her open is refused, names it, and leaves it.
TEST(SharedDataFolders, ASuperJournalOfAnotherMembersBesideAJournalIsRefused) {
  SKIP_UNLESS_TWO_USERS();
  const QString folder = vytest::MakeGroupFolder(QStringLiteral("group company"), 03775);
  ASSERT_TRUE(vytest::PassesAs(OrdinaryUser::First, "MakesTheFileWithAPerson",
                               {{"folder", folder}, {"umask", QStringLiteral("002")}}));
  ASSERT_TRUE(vytest::PassesAs(OrdinaryUser::First, "LeavesAJournalOfHerFile", {{"folder", folder}}));
  const QString superJournal = FileIn(folder, "groups.vyio-mj0123ABCD");
  ASSERT_TRUE(vytest::PassesAs(OrdinaryUser::Second, "PlantsASuperJournal",
                               {{"folder", folder}, {"superJournal", superJournal}}));
  EXPECT_TRUE(vytest::PassesAs(
      OrdinaryUser::First, "IsRefusedTheFile",
      {{"folder", folder}, {"why", superJournal + u'|' + vytest::AccountNameOf(OrdinaryUser::Second)}}));
  EXPECT_TRUE(QFileInfo::exists(superJournal));
  EXPECT_EQ(QFileInfo(FileIn(folder) + QStringLiteral("-journal")).size(), 512);
}

// A temporary of a data file that another member's killed process left is
// that member's: it is left, and named; the person's own is removed.
TEST(SharedDataFolders, OnlyTheRunningUsersOwnTemporariesAreRemoved) {
  SKIP_UNLESS_TWO_USERS();
  const QString folder = vytest::MakeGroupFolder(QStringLiteral("group company"), 02775);
  const auto gone = [] {  // the number of a process that has ended
    QProcess process;
    process.start(QStringLiteral("true"));
    process.waitForStarted(10000);
    const QString number = QString::number(process.processId());
    process.waitForFinished(10000);
    return number;
  };
  const QString hisPid = gone();
  const QString herPid = gone();
  ASSERT_TRUE(vytest::PassesAs(OrdinaryUser::Second, "LeavesATemporary", {{"folder", folder}, {"pid", hisPid}}));
  ASSERT_TRUE(vytest::PassesAs(OrdinaryUser::First, "LeavesATemporary", {{"folder", folder}, {"pid", herPid}}));
  const QString his = FileIn(folder) + QStringLiteral(".new-") + hisPid;
  const QString hers = FileIn(folder) + QStringLiteral(".new-") + herPid;
  ASSERT_TRUE(QFileInfo::exists(his) && QFileInfo::exists(hers));
  EXPECT_TRUE(vytest::PassesAs(
      OrdinaryUser::First, "OpensTheFileForWriting",
      {{"folder", folder}, {"others", his}, {"owner", vytest::AccountNameOf(OrdinaryUser::Second)}}));
  EXPECT_TRUE(QFileInfo::exists(his));
  EXPECT_FALSE(QFileInfo::exists(hers));
}

// Hundreds of names a member squats as temporaries of a data file are said
// in one line of each run, with their count, not a line each.
TEST(SharedDataFolders, AnotherMembersTemporariesAreSaidOnceWithTheirCount) {
  SKIP_UNLESS_TWO_USERS();
  const QString folder = vytest::MakeGroupFolder(QStringLiteral("group company"), 03775);
  ASSERT_TRUE(vytest::PassesAs(OrdinaryUser::Second, "SquatsTemporaries", {{"folder", folder}, {"count", "200"}}));
  EXPECT_TRUE(vytest::PassesAs(
      OrdinaryUser::First, "OpensTheFileForWritingTwice",
      {{"folder", folder},
       {"said", QStringLiteral("200 files named \"%1.new-...\"|%2's, not yours")
                    .arg(FileIn(folder), vytest::AccountNameOf(OrdinaryUser::Second))}}));
  EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.new-*")}, QDir::Files).size(), 200);
}
