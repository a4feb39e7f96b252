// A data file replaced at its name while it is open (a copy renamed over
// it, a backup put back): the open's next read and write reach the file now
// at the name, as an open of the name would, and never the file replaced;
// something other than a plain file put there is refused as at an open.

#include "testfiles.h"
#include "testsupport/hangbound.h"
#include "testsupport/replacedfiles.h"
#include "testsupport/testenv.h"
#include "vycommon/bookmark.h"
#include "vycommon/datafile.h"
#include "vycommon/groupconnection.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sys/stat.h>

using namespace vytestfiles;

// Named, for the tests built as one unit with others of this folder.
namespace replacedfiletest {

constexpr short kGroup = 4;
// Another member's program, which opens the file at its name anew.
constexpr short kOthersGroup = 5;

QString ReadName(const vyioDataFile& file, long id) {
  vyioCursor cursor(file, kPeople, 0);
  Person person;
  person.Bind(cursor);
  person.id = id;
  return cursor.FetchEQ() == vyioStatus::Success ? person.name.Format() : QString();
}

// The test file in a folder of its own, open for writing in kGroup, with
// Ann in it once Made.
struct AnnsFile {
  DataFolder folder;
  vyioDataFile file{0, 0, 0, kGroup};
  bool Made() {
    return file.OpenOrCreatePrenamed("TST") == vyioStatus::Success &&
           AddPeople(file, {{1, "Ann", "Oslo", 30}}) == vyioStatus::Success;
  }
};

vyioStatus::Status AddInTransaction(const vyioDataFile& file, long id, const char* name) {
  if (const auto started = vyioGroups::Start(kGroup)) return started;
  const auto added = AddPeople(file, {{id, name, "Oslo", 40}});
  if (added != vyioStatus::Success) {
    (void)vyioGroups::Rollback(kGroup);
    return added;
  }
  return vyioGroups::Commit(kGroup);
}

TEST(ReplacedFiles, AnOpenReadsAndWritesTheFileNowAtItsName) {
  const struct {
    const char* how;
    std::function<vyioStatus::Status(const vyioDataFile&, long, const char*)> add;
    bool readFirst;
  } writes[] = {
      {"a write of its own", [](const vyioDataFile& file, long id, const char* name) {
         return AddPeople(file, {{id, name, "Oslo", 40}});
       }, true},
      {"a transaction of its group", AddInTransaction, false},
  };
  for (const auto& write : writes) {
    SCOPED_TRACE(write.how);
    AnnsFile ann;
    ASSERT_TRUE(ann.Made());
    vyioDataFile& file = ann.file;
    // A reader of the same group shares the writer's attachment.
    vyioDataFile reader(1, 0, 0, kGroup);
    ASSERT_EQ(reader.OpenPrenamed("TST"), vyioStatus::Success);
    EXPECT_EQ(ReadName(reader, 1), "Ann");

    const vytest::ReplacedFile replaced(ann.folder.FilePath());
    ASSERT_TRUE(replaced.Done());
    {
      vyioDataFile others(0, 0, 0, kOthersGroup);
      ASSERT_EQ(others.OpenPrenamed("TST"), vyioStatus::Success);
      ASSERT_EQ(AddPeople(others, {{3, "Cid", "Oslo", 41}}), vyioStatus::Success);
    }
    // The transaction's start meets the file replaced; the write of its own
    // is made after a read of the file did.
    if (write.readFirst) EXPECT_EQ(ReadName(reader, 3), "Cid") << "read from the file replaced";
    EXPECT_EQ(write.add(file, 2, "Bob"), vyioStatus::Success);
    EXPECT_EQ(ReadName(reader, 3), "Cid") << "read from the file replaced";
    EXPECT_EQ(ReadName(file, 1), "Ann");
    EXPECT_EQ(ReadName(reader, 2), "Bob");
    EXPECT_EQ(NameOf(2, kOthersGroup), "Bob") << "not in the file at the name";
    EXPECT_TRUE(replaced.Untouched()) << "written into the file replaced";
    // The same again: the open stays on the file it follows now.
    EXPECT_EQ(write.add(file, 4, "Dan"), vyioStatus::Success);
    EXPECT_EQ(NameOf(4, kOthersGroup), "Dan");
  }
}

// The name is looked at as a write begins, not only as a read does: a
// cursor that stood on a record before the file was replaced writes into the
// file now at the name with nothing read in between, whether the write is a
// statement of its own or a unit of several (a delete with its notes).
TEST(ReplacedFiles, AWriteWithNoReadBeforeItGoesIntoTheFileNowAtItsName) {
  const struct {
    const char* how;
    std::function<vyioStatus::Status(vyioCursor&, Person&)> write;  // on the cursor standing on Ann
    long id;
    const char* found;  // the name the write leaves for `id` at the file's name
  } writes[] = {
      {"an insert", [](vyioCursor& cursor, Person& person) {
         cursor.Initialize();
         person.id = 2;
         person.name = QStringLiteral("Bob");
         return cursor.Insert();
       }, 2, "Bob"},
      {"an update", [](vyioCursor& cursor, Person& person) {
         person.name = QStringLiteral("Ann B");
         return cursor.Update();
       }, 1, "Ann B"},
      {"a delete", [](vyioCursor& cursor, Person&) { return cursor.Delete(); }, 1, ""},
  };
  for (const auto& write : writes) {
    SCOPED_TRACE(write.how);
    AnnsFile ann;
    ASSERT_TRUE(ann.Made());
    vyioDataFile& file = ann.file;
    vyioCursor cursor(file, kPeople, 0);
    Person person;
    person.Bind(cursor);
    person.id = 1;
    ASSERT_EQ(cursor.FetchEQ(), vyioStatus::Success);

    const vytest::ReplacedFile replaced(ann.folder.FilePath());
    ASSERT_TRUE(replaced.Done());
    EXPECT_EQ(write.write(cursor, person), vyioStatus::Success);
    EXPECT_EQ(NameOf(write.id, kOthersGroup), write.found) << "not in the file at the name";
    EXPECT_TRUE(replaced.Untouched()) << "written into the file replaced";
  }
}

// Another member's program changes the file now at the name: Ann renamed,
// Bob removed, Cid added.
void ChangedByAnother() {
  vyioDataFile others(0, 0, 0, kOthersGroup);
  ASSERT_EQ(others.OpenPrenamed("TST"), vyioStatus::Success);
  vyioCursor cursor(others, kPeople, 0);
  Person person;
  person.Bind(cursor);
  person.id = 1;
  ASSERT_EQ(cursor.FetchEQ(), vyioStatus::Success);
  person.name = QStringLiteral("Ann B");
  ASSERT_EQ(cursor.Update(), vyioStatus::Success);
  person.id = 2;
  ASSERT_EQ(cursor.FetchEQ(), vyioStatus::Success);
  ASSERT_EQ(cursor.Delete(), vyioStatus::Success);
  ASSERT_EQ(AddPeople(others, {{3, "Cid", "Oslo", 41}}), vyioStatus::Success);
}

// The calls that read one record of their own, with nothing read before
// them since the file was replaced, answer from the file now at the name:
// a window that shows its row again, goes back to a row it marked, looks
// whether a record is there, or locks its row for a save, shows and keeps
// what the file holds now, never what the file replaced held.
// A cursor that may look whether a record is there, as the cursors of the
// records' relations do.
struct LookingCursor : vyioCursor {
  using vyioCursor::vyioCursor;
  using vyioCursor::ExistsWhere;
};

TEST(ReplacedFiles, AReadOfOneRecordWithNoReadBeforeItAnswersFromTheFileNowAtItsName) {
  using Ask = std::function<QString(LookingCursor&, const Person&, const vyioBookmark& standingOn)>;
  const struct {
    const char* how;
    long standsOn;
    Ask ask;
    const char* answer;  // the file now at the name's
  } reads[] = {
      {"the current record read again", 1, [](LookingCursor& cursor, const Person& person, const vyioBookmark&) {
         return cursor.FetchCurrent() == vyioStatus::Success ? person.name.Format() : QStringLiteral("none");
       }, "Ann B"},
      {"a mark gone back to", 1, [](LookingCursor&, const Person& person, const vyioBookmark& mark) {
         return mark.GoTo() == vyioStatus::Success ? person.name.Format() : QStringLiteral("none");
       }, "Ann B"},
      {"a look whether a record is there", 1, [](LookingCursor& cursor, const Person&, const vyioBookmark&) {
         const bool there = cursor.ExistsWhere({{cursor.PositionOf(QStringLiteral("ID")), vyioValue::FromInteger(3)}});
         return there ? QStringLiteral("Cid there") : QStringLiteral("no Cid");
       }, "Cid there"},
      {"a lock of the current record", 2, [](LookingCursor& cursor, const Person&, const vyioBookmark&) {
         return cursor.Lock() == vyioStatus::NotFound ? QStringLiteral("Bob gone") : QStringLiteral("Bob locked");
       }, "Bob gone"},
  };
  for (const auto& read : reads) {
    SCOPED_TRACE(read.how);
    AnnsFile ann;
    ASSERT_TRUE(ann.Made());
    ASSERT_EQ(AddPeople(ann.file, {{2, "Bob", "Bergen", 25}}), vyioStatus::Success);
    LookingCursor cursor(ann.file, kPeople, 0);
    Person person;
    person.Bind(cursor);
    person.id = read.standsOn;
    ASSERT_EQ(cursor.FetchEQ(), vyioStatus::Success);
    const vyioBookmark standingOn(cursor);

    const vytest::ReplacedFile replaced(ann.folder.FilePath());
    ASSERT_TRUE(replaced.Done());
    ChangedByAnother();
    EXPECT_EQ(read.ask(cursor, person, standingOn), QString::fromLatin1(read.answer)) << "read from the file replaced";
  }
}

// Puts `make`'s thing at a name beside `path` and renames it over `path`.
bool PutOver(const QString& path, const std::function<bool(const QByteArray& at)>& make) {
  const QByteArray beside = QFile::encodeName(path + QStringLiteral(".put"));
  QFile::remove(QFile::decodeName(beside));
  return make(beside) && std::rename(beside.constData(), QFile::encodeName(path).constData()) == 0;
}

TEST(ReplacedFiles, ALinkOrAPipePutAtTheNameIsRefusedUntilAFileIsThereAgain) {
  const struct {
    const char* what;
    vyioStatus::Status refused;
  } things[] = {{"link", vyioStatus::WriteProtected}, {"named pipe", vyioStatus::NotPlainFile}};
  for (const auto& thing : things) {
    SCOPED_TRACE(thing.what);
    const vytest::HangBound bound(std::string("a write with a ") + thing.what + " at the file's name");
    AnnsFile ann;
    ASSERT_TRUE(ann.Made());
    vyioDataFile& file = ann.file;
    // A data file of a third member's, which a link would lead the writes into.
    const QString hers = QDir(vytest::MakeTestFolder(QStringLiteral("her company"))).filePath("tests.tst");
    ASSERT_TRUE(QFile::copy(ann.folder.FilePath(), hers));
    const QByteArray hersBefore = vytest::HashOfFile(hers);

    const bool put = PutOver(ann.folder.FilePath(), [&](const QByteArray& at) {
      return thing.refused == vyioStatus::WriteProtected ? QFile::link(hers, QFile::decodeName(at))
                                                         : ::mkfifo(at.constData(), 0600) == 0;
    });
    ASSERT_TRUE(put);
    EXPECT_EQ(AddPeople(file, {{2, "Bob", "Oslo", 25}}), thing.refused);
    EXPECT_TRUE(vyioInTheWay(ann.folder.FilePath()).contains(QLatin1String(thing.what)))
        << vyioInTheWay(ann.folder.FilePath()).toStdString();
    EXPECT_EQ(ReadName(file, 1), QString()) << "read past what stands at the name";
    EXPECT_EQ(vytest::HashOfFile(hers), hersBefore) << "written through the " << thing.what;

    // A file put back at the name takes the next write.
    ASSERT_TRUE(PutOver(ann.folder.FilePath(), [&](const QByteArray& at) { return QFile::copy(hers, QFile::decodeName(at)); }));
    EXPECT_EQ(AddPeople(file, {{2, "Bob", "Oslo", 25}}), vyioStatus::Success);
    EXPECT_EQ(NameOf(2, kOthersGroup), "Bob");
    EXPECT_EQ(vytest::HashOfFile(hers), hersBefore);
  }
}

}  // namespace replacedfiletest
