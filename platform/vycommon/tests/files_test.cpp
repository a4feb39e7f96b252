// Opening and creating data files, by path and by code; what a missing,
// foreign or damaged file answers; the pool, references and file manager.

#include "testfiles.h"
#include "vycommon/attachments.h"
#include "vycommon/dictionary.h"
#include "vycommon/openfile.h"
#include "vycommon/paths.h"
#include "vycommon/xio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <ctime>
#include <unistd.h>

using namespace vytestfiles;

namespace {

// A kind of a test's own, with one table (1, "FIRST") keyed by its FID.
vyioFileDecl KindWithOneTable(const char* code, const char* baseName) {
  vyioTableDecl first;
  first.number = 1;
  first.name = "FIRST";
  first.columns = {vyioColumnDecl::Long("FID")};
  first.indexes = {{0, {"FID"}, true}};
  vyioFileDecl kind;
  kind.code = code;
  kind.baseName = baseName;
  kind.tables = {first};
  return kind;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

void MakeForeignDatabase(const QString& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.toLocal8Bit().constData(), &db), SQLITE_OK);
  sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES(1);", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// How many files one SQLite connection can attach.
int MostAttachedFiles() {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  const int most = sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, -1);
  sqlite3_close(db);
  return most;
}

TEST(DataFiles, OpeningAnswersWhyAFileCannotBeUsed) {
  DataFolder folder;
  const QString dir = folder.Path();
  WriteFile(dir + "/text.tst", "This is a letter, not a database, and it is long enough to be read.");
  WriteFile(dir + "/empty.dat", "");
  MakeForeignDatabase(dir + "/foreign.db");
  {
    vyioDataFile other;
    ASSERT_EQ(other.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
  }
  QFile::copy(folder.FilePath(), dir + "/master.qzm");  // a test file under another kind's name
  vyioFileDecl masterKind;
  masterKind.code = "QZM";
  masterKind.baseName = "master";
  vyioFileKinds::Declare(masterKind);

  const struct {
    const char* path;
    vyioStatus::Status expected;
  } cases[] = {
      {"/missing.tst", vyioStatus::FileNotFound},
      {"/no-such-folder/tests.tst", vyioStatus::PathNotFound},
      {"/text.tst", vyioStatus::NotDataFile},
      {"/empty.dat", vyioStatus::NotDataFile},
      {"/foreign.db", vyioStatus::WrongFileKind},
      {"/master.qzm", vyioStatus::WrongFileKind},
      {"", vyioStatus::NotPlainFile},  // the folder itself: no file at all
      {"/TESTS.TST", vyioStatus::Success},  // names are found without regard to case
  };
  // A refused open leaves nothing attached to its group's connection: the
  // cases are tried, while an open keeps that connection, more times than it
  // can attach files.
  vyioDataFile held;
  ASSERT_EQ(held.Open(folder.FilePath()), vyioStatus::Success);
  const int rounds = MostAttachedFiles() + 2;
  for (int round = 0; round < rounds; ++round) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.path);
      vyioDataFile file;
      EXPECT_EQ(file.Open(dir + c.path), c.expected);
      EXPECT_EQ(file.IsOpen(), c.expected == vyioStatus::Success);
    }
  }
  QFile::copy(folder.FilePath(), dir + "/copy.tst");
  vyioDataFile another;
  EXPECT_EQ(another.Open(dir + "/copy.tst"), vyioStatus::Success);
  // Nothing was created or changed by the failed opens.
  EXPECT_FALSE(QFile::exists(dir + "/missing.tst"));
  QFile text(dir + "/text.tst");
  ASSERT_TRUE(text.open(QIODevice::ReadOnly));
  EXPECT_TRUE(text.readAll().startsWith("This is a letter"));
}

TEST(DataFiles, ADamagedFileGivesAnErrorNotACrash) {
  DataFolder folder;
  {
    vyioDataFile file;
    ASSERT_EQ(file.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
    std::vector<std::tuple<long, const char*, const char*, short>> rows;
    vyioCursor cursor(file, kPeople, 0);
    Person person;
    person.Bind(cursor);
    for (long id = 1; id <= 400; ++id) {
      cursor.Initialize();
      person.id = id;
      person.name = QString("Person %1 with a long enough name to fill pages").arg(id);
      ASSERT_EQ(cursor.Insert(), vyioStatus::Success);
    }
  }
  // Scribble over the middle of the file, where the table's pages lie.
  QFile raw(folder.FilePath());
  ASSERT_TRUE(raw.open(QIODevice::ReadWrite));
  const qint64 size = raw.size();
  ASSERT_GT(size, 40000);
  for (qint64 offset = 8192; offset < size - 4096; offset += 4096) {
    raw.seek(offset + 100);
    raw.write(QByteArray(200, '\xEE'));
  }
  raw.close();

  vyioDataFile file;
  const auto status = file.Open(folder.FilePath());
  if (status != vyioStatus::Success) {
    EXPECT_EQ(status, vyioStatus::NotDataFile);
    return;
  }
  vyioCursor cursor(file, kPeople, 0);
  bool failed = false;
  try {
    for (auto s = cursor.FetchFirst(); s == vyioStatus::Success; s = cursor.FetchNext()) {
    }
  } catch (const x_abort_exception& e) {
    failed = true;
    EXPECT_EQ(e.Code(), X_ABORT_DAMAGED);
    EXPECT_FALSE(e.Text().isEmpty());
  }
  EXPECT_TRUE(failed);
}

TEST(DataFiles, CreatedFilesHoldTheDeclaredTablesAndLaterDeclarationsAreAdded) {
  DataFolder folder;
  vyioDataFile plain;
  EXPECT_EQ(plain.OpenPrenamed("TST"), vyioStatus::FileNotFound);
  EXPECT_FALSE(xio_file_exists("TST"));
  ASSERT_EQ(plain.OpenOrCreatePrenamed("tst"), vyioStatus::Success);
  EXPECT_TRUE(xio_file_exists("TST"));
  EXPECT_EQ(plain.Code(), "TST");
  EXPECT_TRUE(plain.Path().endsWith("/tests.tst"));
  plain.Close();
  EXPECT_FALSE(plain.IsOpen());

  // A kind of this test's own: the tables declared later stay declared for
  // the rest of the process.
  vyioFileDecl kind = KindWithOneTable("LTR", "later");
  ASSERT_TRUE(vyioFileKinds::Declare(kind));
  vyNum<long> id(5);
  {
    vyioDataFile made;
    ASSERT_EQ(made.OpenOrCreatePrenamed("LTR"), vyioStatus::Success);
    vyioCursor rows(made, 1, 0);
    rows.AttachColumn("FID", id);
    ASSERT_EQ(rows.Insert(), vyioStatus::Success);
  }

  vyioTableDecl extra;
  extra.number = 9;
  extra.name = "LATER";
  extra.columns = {vyioColumnDecl::Long("LID"), vyioColumnDecl::Alpha("LNAME")};
  extra.indexes = {{0, {"LID"}, true}};
  kind.tables = {extra};
  ASSERT_TRUE(vyioFileKinds::Declare(kind));

  vyioDataFile again;
  ASSERT_EQ(again.OpenPrenamed("LTR"), vyioStatus::Success);
  vyioCursor later(again, 9, 0);
  later.AttachColumn("LID", id);
  EXPECT_EQ(later.Insert(), vyioStatus::Success);
  vyioCursor rows(again, 1, 0);
  EXPECT_EQ(rows.FetchFirst(), vyioStatus::Success);  // the old rows are kept
}

// A writer that opens a file again, idle in its group, still brings it up to
// its kind when tables were declared since, however often it was opened
// while it held all its kind declared.
TEST(DataFiles, AWriterBringsAnIdleFileUpToTablesDeclaredSinceItsLastOpen) {
  DataFolder folder;
  vyioFileDecl kind = KindWithOneTable("LTI", "idle");
  ASSERT_TRUE(vyioFileKinds::Declare(kind));
  vyNum<long> id(5);
  for (const short added : {7, 8}) {
    SCOPED_TRACE(added);
    for (int open = 0; open < 3; ++open) {
      vyioDataFile file;
      ASSERT_EQ(file.OpenOrCreatePrenamed("LTI"), vyioStatus::Success);
      EXPECT_FALSE(file.OpenFile()->Dictionary().Table(added));
    }
    vyioTableDecl extra;
    extra.number = added;
    extra.name = QStringLiteral("ADDED%1").arg(added);
    extra.columns = {vyioColumnDecl::Long("AID")};
    extra.indexes = {{0, {"AID"}, true}};
    kind.tables = {extra};
    ASSERT_TRUE(vyioFileKinds::Declare(kind));
    vyioDataFile again;
    ASSERT_EQ(again.OpenPrenamed("LTI"), vyioStatus::Success);
    vyioCursor rows(again, added, 0);
    rows.AttachColumn("AID", id);
    EXPECT_EQ(rows.Insert(), vyioStatus::Success);
  }
}

// A file that is closed stays attached to its group for the next open; one
// replaced in between, or made again in a folder made again, is read anew.
TEST(DataFiles, AFileReplacedBetweenOpensIsReadAnew) {
  constexpr short kReaders = 7;
  for (const bool wholeFolder : {false, true}) {
    SCOPED_TRACE(wholeFolder ? "folder made again" : "file replaced");
    DataFolder folder;
    {
      vyioDataFile file;
      ASSERT_EQ(file.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
      ASSERT_EQ(AddPeople(file, {{1, "Ann", "Oslo", 30}}), vyioStatus::Success);
    }
    const QString copy = folder.Path() + QStringLiteral(".copy");
    QFile::remove(copy);
    ASSERT_TRUE(QFile::copy(folder.FilePath(), copy));
    {
      vyioDataFile file;
      ASSERT_EQ(file.OpenPrenamed("TST"), vyioStatus::Success);
      ASSERT_EQ(AddPeople(file, {{2, "Bob", "Bergen", 25}}), vyioStatus::Success);
    }
    EXPECT_EQ(NameOf(2, kReaders), "Bob");
    EXPECT_EQ(NameOf(2, kReaders), "Bob");
    if (wholeFolder) {
      ASSERT_TRUE(QDir(folder.Path()).removeRecursively());
      ASSERT_TRUE(QDir().mkpath(folder.Path()));
    }
    ASSERT_EQ(std::rename(copy.toUtf8().constData(), folder.FilePath().toUtf8().constData()), 0);
    EXPECT_EQ(NameOf(1, kReaders), "Ann");
    EXPECT_EQ(NameOf(2, kReaders), QString());
  }
}

// A file left alone for long keeps its read pages while it is idle, so that
// opening it again reads little; a write that passed SQLite by changes its
// times, and the next open reads the file again.
TEST(DataFiles, BytesWrittenPastSQLiteAreReadWhenAnIdleFileIsOpenedAgain) {
  constexpr short kReaders = 6;
  DataFolder folder;
  {
    vyioDataFile file;
    ASSERT_EQ(file.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
    ASSERT_EQ(AddPeople(file, {{1, "Kestrel", "Oslo", 30}}), vyioStatus::Success);
  }
  const QByteArray path = folder.FilePath().toUtf8();
  const timespec lastChanged[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), lastChanged, 0), 0);
  EXPECT_EQ(NameOf(1, kReaders), "Kestrel");  // read, then left idle

  QFile raw(folder.FilePath());
  ASSERT_TRUE(raw.open(QIODevice::ReadWrite));
  QByteArray bytes = raw.readAll();
  ASSERT_TRUE(bytes.contains("Kestrel"));
  bytes.replace("Kestrel", "Kastrel");
  ASSERT_TRUE(raw.seek(0));
  ASSERT_EQ(raw.write(bytes), bytes.size());
  raw.close();
  EXPECT_EQ(NameOf(1, kReaders), "Kastrel");
}

// Groups that each read a file once keep only a few of their connections
// (and the files attached to them) open.
TEST(DataFiles, GroupsUsedOnceKeepFewFilesOpen) {
  DataFolder folder;
  {
    vyioDataFile file;
    ASSERT_EQ(file.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
    ASSERT_EQ(AddPeople(file, {{1, "Ann", "Oslo", 30}}), vyioStatus::Success);
  }
  auto openDescriptors = [] { return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(); };
  const auto before = openDescriptors();
  for (short group = 100; group < 160; ++group) ASSERT_EQ(NameOf(1, group), "Ann");
  EXPECT_LT(openDescriptors() - before, 20);
}

// What a process killed while it made a data file left is removed; a name
// that the layer never gives, a living maker's file and a link are left,
// though their names begin as its temporaries' do.
TEST(DataFiles, TheTemporaryFilesOfDeadProcessesAreRemovedWhenTheFolderIsOpened) {
  DataFolder folder;
  QProcess gone;
  gone.start(QStringLiteral("true"));
  ASSERT_TRUE(gone.waitForStarted(10000));
  const QString dead = QString::number(gone.processId());
  ASSERT_TRUE(gone.waitForFinished(10000));
  const QString outside = QDir(folder.Path()).filePath(QStringLiteral("elsewhere.txt"));
  WriteFile(outside, "a person's");
  enum Kind { File, Link };
  const struct {
    QString name;
    Kind kind;
    bool removed;
  } cases[] = {
      {folder.FilePath() + ".new-" + dead, File, true},
      {folder.FilePath() + ".new-" + dead + "-journal", File, true},
      {folder.FilePath() + ".new-" + dead + "-designs", File, true},
      {folder.FilePath() + ".new-" + dead + "-designs-journal", File, true},
      {folder.FilePath() + ".new-" + dead + "-designs.lck", File, true},
      {folder.FilePath() + ".new-" + dead + "-designs.new-" + dead, File, true},
      {folder.FilePath() + ".new-1", File, false},  // the init process never ends: still at work
      {QDir(folder.Path()).filePath(QStringLiteral("notes.txt.new-1")), File, false},  // not a data file's
      {folder.FilePath() + ".new-" + dead + "-backup", File, false},                // a person's names
      {folder.FilePath() + ".new-" + dead + "-01-05", File, false},
      {folder.FilePath() + ".new-" + dead + "-designs.new-" + dead + "-journal", Link, false},
      {folder.FilePath() + ".new-" + dead + "-designs.new-" + dead + ".lck", File, false},
  };
  for (const auto& c : cases) {
    if (c.kind == File) WriteFile(c.name, "half made");
    if (c.kind == Link) ASSERT_TRUE(QFile::link(outside, c.name));
  }
  vyioDataFile file;
  ASSERT_EQ(file.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
  for (const auto& c : cases)
    EXPECT_EQ(QFileInfo(c.name).isSymLink() || QFileInfo::exists(c.name), !c.removed) << c.name.toStdString();
  QFile kept(outside);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "a person's");
}

// A new data file goes in place in one step: once there it has one name,
// and no name of its temporary is left (a program killed right after
// leaves none); a file that another program put there first is kept.
TEST(DataFiles, ANewFileIsPutInPlaceUnderItsNameAlone) {
  DataFolder folder;
  const QString path = QDir(folder.Path()).filePath(QStringLiteral("new.tst"));
  const auto temporaryWith = [&](const QByteArray& content) {
    static int made = 0;
    const QString temporary = path + QStringLiteral(".new-%1-%2").arg(::getpid()).arg(++made);
    QFile file(temporary);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    return temporary;
  };
  const QString temporary = temporaryWith("made here");
  ASSERT_EQ(vyioPutInPlace(temporary, path), vyioStatus::Success);
  struct stat placed {};
  ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &placed), 0);
  EXPECT_EQ(placed.st_nlink, 1u);
  EXPECT_FALSE(QFileInfo::exists(temporary));

  const QString later = temporaryWith("made later");
  EXPECT_EQ(vyioPutInPlace(later, path), vyioStatus::Success);
  QFile kept(path);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "made here");
}

TEST(DataFiles, TextThatCannotBeStoredAsItIsIsRefusedAndNothingIsWritten) {
  DataFolder folder;
  vyioDataFile file;
  ASSERT_EQ(file.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
  vyioCursor cursor(file, kPeople, 0);
  Person person;
  person.Bind(cursor);
  person.id = 1;
  person.name = QStringLiteral("Ann") + QChar(0xD800);  // a lone surrogate would be stored as "?"
  EXPECT_EQ(cursor.Insert(), vyioStatus::Failed);
  EXPECT_EQ(cursor.FetchFirst(), vyioStatus::EndOfFile);

  person.name = QStringLiteral("Ann \U0001F600");  // a whole pair is kept
  ASSERT_EQ(cursor.Insert(), vyioStatus::Success);
  person.name = QString(QChar(0xDC00));
  EXPECT_EQ(cursor.Update(), vyioStatus::Failed);
  vyioNotes notes(cursor);
  notes.SetText(QString(QChar(0xD83D)));
  EXPECT_EQ(notes.Write(), vyioStatus::Failed);
  ASSERT_EQ(cursor.FetchFirst(), vyioStatus::Success);
  EXPECT_EQ(person.name.Format(), QStringLiteral("Ann \U0001F600"));
  EXPECT_EQ(vyioNotes(cursor).Fetch(), vyioStatus::NotFound);
}

TEST(DataFiles, UnsafeNamesCannotBeDeclared) {
  vyioFileDecl bad;
  bad.code = "BAD";
  bad.baseName = "bad";
  vyioTableDecl table;
  table.number = 1;
  table.name = "T\"; DROP TABLE x; --";
  table.columns = {vyioColumnDecl::Long("ID")};
  bad.tables = {table};
  EXPECT_FALSE(vyioFileKinds::Declare(bad));
  bad.tables[0].name = "GOOD";
  bad.tables[0].columns = {vyioColumnDecl::Long("ID) --")};
  EXPECT_FALSE(vyioFileKinds::Declare(bad));
  bad.tables[0].columns = {vyioColumnDecl::Long("ID")};
  bad.tables[0].indexes = {{0, {"MISSING"}, true}};
  EXPECT_FALSE(vyioFileKinds::Declare(bad));
  EXPECT_FALSE(vyioFileKinds::Find("BAD").has_value());
}

TEST(DataFiles, PoolSharesOneOpenUntilTheLastShareCloses) {
  DataFolder folder;
  {
    vyioDataFile create;
    ASSERT_EQ(create.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
  }
  vyioDataFilePoolReference first(0);
  vyioDataFilePoolReference second(0);
  vyioDataFilePoolReference otherGroup(0);
  vyioDataFilePoolReference missingTable(0);
  ASSERT_EQ(first.OpenPrenamed("TST", 0, 0, 0, 7), vyioStatus::Success);
  ASSERT_EQ(second.OpenPrenamedByTable("TST", kItems, 0, 0, 0, 7), vyioStatus::Success);
  ASSERT_EQ(otherGroup.OpenPrenamed("TST", 0, 0, 0, 8), vyioStatus::Success);
  EXPECT_EQ(missingTable.OpenPrenamedByTable("TST", 99, 0, 0, 0, 7), vyioStatus::Failed);
  EXPECT_EQ(first.FileNum(), second.FileNum());
  EXPECT_NE(first.FileNum(), otherGroup.FileNum());
  EXPECT_EQ(first.TransactionGroup(), 7);

  vyioDataFilePoolReference missing(0);
  EXPECT_EQ(missing.OpenPrenamed("QZV-NOT-DECLARED", 0, 0, 0, 0), vyioStatus::FileNotFound);

  const short number = first.FileNum();
  first.Close();
  EXPECT_TRUE(second.IsOpen());
  vyioDataFileReference byNumber(number);
  EXPECT_TRUE(byNumber.IsOpen());
  second.Close();
  EXPECT_FALSE(byNumber.IsOpen());
}

TEST(DataFiles, FileManagerOpensCreatesAndRemovesBySpecification) {
  DataFolder folder;
  const vyioFileSpec spec("TST", 1, 1301, RLS_AUTH_NONE);
  vyioFileManager manager(nullptr, 0);
  EXPECT_FALSE(manager.File(spec).IsOpen());
  EXPECT_EQ(manager.Open(spec, 0, 0, 0, 0, 0, false), vyioStatus::FileNotFound);
  EXPECT_EQ(manager.Open(spec, 1, 0, 0, 0, 0, false), vyioStatus::Success);
  EXPECT_TRUE(manager.File(spec).IsOpen());
  EXPECT_EQ(manager.Open(spec, 1, 0, 0, 0, 0, false), vyioStatus::Success);
  EXPECT_EQ(manager.Remove(spec), vyioStatus::Success);
  EXPECT_FALSE(manager.IsOpen(spec));
  EXPECT_EQ(manager.Open(spec, 0, 0, 0, 0, 0, false), vyioStatus::Success);  // now it exists
}

TEST(DataFiles, ExclusiveOpenKeepsOthersOutAndReadOnlyRefusesWrites) {
  DataFolder folder;
  vyioDataFile exclusive(0, 1, 0, 0);
  ASSERT_EQ(exclusive.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
  vyioDataFile shared;
  EXPECT_EQ(shared.OpenPrenamed("TST"), vyioStatus::FileInUse);
  exclusive.Close();
  ASSERT_EQ(shared.OpenPrenamed("TST"), vyioStatus::Success);
  EXPECT_EQ(exclusive.OpenPrenamed("TST"), vyioStatus::FileInUse);

  vyioDataFile reader(1, 0, 0, 0);
  ASSERT_EQ(reader.OpenPrenamed("TST"), vyioStatus::Success);
  EXPECT_EQ(AddPeople(reader, {{1, "Ann", "Oslo", 30}}), vyioStatus::ReadOnly);
}

TEST(DataFiles, NameFileGivesTheFileOfACode) {
  DataFolder folder;
  xa_vy_nam_info info;
  EXPECT_EQ(xa_get_vy_nam(1, info, "tst"), 1);
  EXPECT_EQ(info.fileName, "tests");
  EXPECT_EQ(info.path, vyPath::Join(folder.Path(), "tests.tst"));
  EXPECT_EQ(xa_get_vy_nam(1, info, "nothing"), 0);
  EXPECT_EQ(vyPath::Join("C:\\data\\", "\\master.qzm"), "C:/data/master.qzm");
}

TEST(DataFiles, FilesOpenedByNumberCloseByNumber) {
  DataFolder folder;
  short number = 0;
  EXPECT_EQ(xio_open_prenamed_file("TST", 1, 0, 0, 0, false, &number), vyioStatus::FileNotFound);
  ASSERT_EQ(xio_open_prenamed_file("TST", 1, 0, 0, 0, true, &number), vyioStatus::Success);
  ASSERT_NE(number, 0);
  EXPECT_TRUE(vyioDataFileReference(number).IsOpen());
  EXPECT_EQ(xio_close_file(number), vyioStatus::Success);
  EXPECT_FALSE(vyioDataFileReference(number).IsOpen());
  EXPECT_EQ(xio_close_file(number), vyioStatus::FileNotOpen);
}

}  // namespace
