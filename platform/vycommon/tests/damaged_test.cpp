// Data files damaged by hand or by a hostile user: a dictionary that does
// not hold together, cells that do not fit their columns and a link in the
// lock file's place.  Each answers "not a data file" or refuses the record,
// tells the event log, and never crashes or writes back an altered value.

#include "testfiles.h"
#include "vycommon/dictionary.h"
#include "win/eventlog.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace vytestfiles;

namespace {

// Runs SQL on a data file behind the layer's back.
void Tamper(const QString& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.toLocal8Bit().constData(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
  const QString text = QString::fromUtf8(error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << text.toStdString();
}

// The test file with the five people, closed again.
void MakeFivePeople() {
  vyioDataFile file;
  ASSERT_EQ(file.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
  ASSERT_EQ(AddFivePeople(file), vyioStatus::Success);
}

// Whether an entry of the event log holds a text; on failure the entries.
::testing::AssertionResult EventLogMentions(const QString& text) {
  QString texts;
  for (const auto& entry : ReadEventLog()) {
    if (entry.text.contains(text)) return ::testing::AssertionSuccess();
    texts += entry.text + u'\n';
  }
  return ::testing::AssertionFailure() << "the event log holds:\n" << texts.toStdString();
}

// The names in the order of an index, read through a file opened in a mode.
QStringList NamesInOrder(const QString& path, short openMode, short index) {
  vyioDataFile file(openMode);
  if (file.Open(path) != vyioStatus::Success) return {"(not open)"};
  vyioCursor cursor(file, kPeople, index);
  Person person;
  person.Bind(cursor);
  QStringList names;
  for (auto s = cursor.FetchFirst(); s == vyioStatus::Success; s = cursor.FetchNext()) names << person.name.Format();
  return names;
}

// The people of a test file, opened for writing, through a cursor in the
// order of their ids.
struct People {
  explicit People(const QString& path) : opened(file.Open(path)), cursor(file, kPeople, 0) { person.Bind(cursor); }
  vyioDataFile file;
  vyioStatus::Status opened;
  vyioCursor cursor;
  Person person;
};

}  // namespace

TEST(DamagedFiles, ADictionaryThatDoesNotHoldTogetherAnswersNotADataFileForReadersAndWriters) {
  const struct {
    const char* sql;
    const char* logged;  // part of what the event log is told
  } cases[] = {
      {"UPDATE vyio_fields SET tnum = 2 WHERE tnum = 1", "an index of table 1"},
      {"UPDATE vyio_fields SET tnum = 2 WHERE tnum = 1; DELETE FROM vyio_keys WHERE tnum = 1", "has no column"},
      {"UPDATE vyio_keys SET fnum = (SELECT fnum FROM vyio_fields WHERE name = 'TITLE') WHERE tnum = 1 AND inum = 3",
       "an index of table 1"},
      {"UPDATE vyio_keys SET fnum = 999 WHERE tnum = 1 AND inum = 1", "an index of table 1"},
      {"UPDATE vyio_fields SET type = 77 WHERE name = 'AGE'", "unknown type 77"},
      {"UPDATE vyio_fields SET type = 3 WHERE name = 'AGE'", "not of its declared type"},
      {"UPDATE vyio_fields SET decimals = -4 WHERE name = 'SALARY'", "impossible length"},
      {"UPDATE vyio_fields SET name = 'GONE' WHERE name = 'CITY'", "has no column GONE"},
      {"UPDATE vyio_fields SET name = 'x\"; DROP TABLE PEOPLE; --' WHERE name = 'CITY'", "unusable name"},
      {"UPDATE vyio_tables SET tnum = 5 WHERE tnum = 2", "belongs to no table"},
      {"UPDATE vyio_tables SET tnum = 70000 WHERE tnum = 2", "unusable table"},
      {"UPDATE vyio_tables SET name = 'ITEMS2' WHERE tnum = 2", "ITEMS2 (2) is missing"},
      {"DROP TABLE ITEMS", "ITEMS (2) is missing"},
      {"ALTER TABLE ITEMS RENAME TO SPARE; ALTER TABLE PEOPLE RENAME TO ITEMS; ALTER TABLE SPARE RENAME TO PEOPLE;"
       "UPDATE vyio_tables SET name = 'SWAP' WHERE tnum = 1; UPDATE vyio_tables SET name = 'PEOPLE' WHERE tnum = 2;"
       "UPDATE vyio_tables SET name = 'ITEMS' WHERE tnum = 1",
       "where \"PEOPLE\" was declared"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    DataFolder folder;
    MakeFivePeople();
    Tamper(folder.FilePath(), c.sql);
    for (short mode : {1, 0}) {
      SCOPED_TRACE(mode);
      vyioDataFile file(mode);
      EXPECT_EQ(file.Open(folder.FilePath()), vyioStatus::NotDataFile);
      vyioCursor cursor(file, kPeople, 3);
      EXPECT_NE(cursor.FetchFirst(), vyioStatus::Success);
    }
    EXPECT_TRUE(EventLogMentions(QString::fromUtf8(c.logged)));
  }
}

// Key places come from field numbers, never from the places the file
// records: a moved place only reorders the dictionary.
TEST(DamagedFiles, KeyPlacesReadFromTheFileAreNeverUsedUnchecked) {
  for (const char* sql : {"UPDATE vyio_fields SET seq = -62 WHERE name = 'NAME'",
                          "UPDATE vyio_fields SET seq = 99 WHERE name = 'NAME'",
                          "UPDATE vyio_fields SET seq = 1 WHERE tnum = 1"}) {
    SCOPED_TRACE(sql);
    DataFolder folder;
    MakeFivePeople();
    Tamper(folder.FilePath(), sql);
    const QStringList byName = {"Ann", "Bob", "Cid", "Dan", "Eve"};
    EXPECT_EQ(NamesInOrder(folder.FilePath(), 1, 3), byName);
    EXPECT_EQ(NamesInOrder(folder.FilePath(), 0, 3), byName);
    EXPECT_EQ(NamesInOrder(folder.FilePath(), 1, 1), QStringList({"Dan", "Bob", "Eve", "Ann", "Cid"}));
  }
}

// A cell as SQL quotes it ("70000", "'old'", "X'00FF10'"), behind the layer's back.
QString StoredCell(const QString& path, const char* column, long id) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.toLocal8Bit().constData(), &db) != SQLITE_OK) return "(no file)";
  sqlite3_stmt* stmt = nullptr;
  const QByteArray sql = QByteArray("SELECT quote(") + column + ") FROM PEOPLE WHERE ID = " + QByteArray::number(qint64(id));
  QString cell = "(no row)";
  if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
    cell = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return cell;
}

TEST(DamagedFiles, ACellThatDoesNotFitItsColumnIsReadAsItsTypeToldAndNeverWrittenBackAltered) {
  const struct {
    const char* planted;
    const char* column;
    const char* stored;  // as SQL quotes it
  } cases[] = {
      {"70000", "AGE", "70000"},              // more than a short holds
      {"'old'", "AGE", "'old'"},              // text in a number column
      {"2.5", "AGE", "2.5"},                  // a fraction in a column of whole numbers
      {"9e999", "SALARY", "Inf"},             // infinity
      {"'lots'", "SALARY", "'lots'"},
      {"x'00ff10'", "NAME", "X'00FF10'"},     // a blob
      {"x'01'", "ACTIVE", "X'01'"},
      {"'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx'", "NAME", "'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx'"},  // 31 in a 30-character column
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.planted);
    DataFolder folder;
    MakeFivePeople();
    Tamper(folder.FilePath(), (QByteArray("UPDATE PEOPLE SET ") + c.column + " = " + c.planted + " WHERE ID = 2").constData());
    ASSERT_EQ(StoredCell(folder.FilePath(), c.column, 2), c.stored);
    {
      People people(folder.FilePath());
      ASSERT_EQ(people.opened, vyioStatus::Success);
      people.person.id = 2;
      ASSERT_EQ(people.cursor.FetchEQ(true), vyioStatus::Success);
      people.person.city = "Tromso";
      ASSERT_EQ(people.cursor.Update(), vyioStatus::Success);
      // A misfit that is changed is written as it is changed to.
      people.person.id = 3;
      ASSERT_EQ(people.cursor.FetchEQ(true), vyioStatus::Success);
    }
    EXPECT_EQ(StoredCell(folder.FilePath(), c.column, 2), c.stored);
    EXPECT_EQ(StoredCell(folder.FilePath(), "CITY", 2), "'Tromso'");
    if (QByteArray(c.planted) != "'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx'")
      EXPECT_TRUE(EventLogMentions(QStringLiteral("record 2 of table PEOPLE holds in %1 a value").arg(c.column)));
  }
}

// A number column is checked whether or not a value is bound to it, a bound
// value also by what it holds; the log names a record's misfits once each,
// in column order.
TEST(DamagedFiles, EveryMisfitOfARecordIsFoundWithOrWithoutBoundValues) {
  DataFolder folder;
  MakeFivePeople();
  Tamper(folder.FilePath(), "UPDATE PEOPLE SET NAME = x'00ff10', AGE = 70000, SALARY = 'lots' WHERE ID = 2");
  Tamper(folder.FilePath(), "UPDATE PEOPLE SET NAME = x'01', AGE = 70000, SALARY = 'lots' WHERE ID = 4");
  People people(folder.FilePath());
  ASSERT_EQ(people.opened, vyioStatus::Success);
  people.person.id = 2;
  ASSERT_EQ(people.cursor.FetchEQ(), vyioStatus::Success);
  EXPECT_TRUE(EventLogMentions("record 2 of table PEOPLE holds in NAME, AGE, SALARY a value"));

  vyioCursor idOnly(people.file, kPeople, 0);
  vyNum<long> id(4);
  idOnly.AttachColumn("ID", id);
  ASSERT_EQ(idOnly.FetchEQ(), vyioStatus::Success);
  EXPECT_TRUE(EventLogMentions("record 4 of table PEOPLE holds in NAME, SALARY a value"));
}

TEST(DamagedFiles, AMisfitThatIsChangedIsWrittenAsChanged) {
  DataFolder folder;
  MakeFivePeople();
  Tamper(folder.FilePath(), "UPDATE PEOPLE SET AGE = 70000, NAME = x'00ff10' WHERE ID = 2");
  {
    People people(folder.FilePath());
    people.person.id = 2;
    ASSERT_EQ(people.cursor.FetchEQ(true), vyioStatus::Success);
    EXPECT_EQ(people.person.age.Value(), 0);  // read as a short as well as it can be
    people.person.age = 31;
    ASSERT_EQ(people.cursor.Update(), vyioStatus::Success);
  }
  EXPECT_EQ(StoredCell(folder.FilePath(), "AGE", 2), "31");
  EXPECT_EQ(StoredCell(folder.FilePath(), "NAME", 2), "X'00FF10'");
}

TEST(DamagedFiles, ALinkInTheLockFilesPlaceIsNotFollowed) {
  DataFolder folder;
  const QString outside = QDir(folder.Path()).filePath("outside");
  ASSERT_TRUE(QDir().mkpath(outside));
  const QString target = outside + "/planted";
  ASSERT_TRUE(QFile::link(target, folder.FilePath() + ".lck"));
  {
    vyioDataFile file;
    EXPECT_NE(file.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
  }
  EXPECT_FALSE(QFile::exists(target));
}
