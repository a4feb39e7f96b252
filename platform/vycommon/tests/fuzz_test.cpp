// A bounded random mutator over a valid data file: each input is a short
// SQL script that changes cells of the file's dictionary and of its rows
// (and now and then drops or renames a table or column) behind the layer's
// back; the file is then opened for reading and for writing, every table is
// read in the order of every index, and a record is updated, inserted and
// deleted.  The layer must answer with statuses or x_abort_exception, never
// crash.  The inputs are made from a seed, so a run is repeatable:
//   VY_FUZZ_SEED (default 1), VY_FUZZ_INPUTS (default 120).
// Under the sanitizers a crash prints the input's script; kept inputs go
// into fuzzcorpus/ (one script a file), which the corpus test replays.

#include "testfiles.h"
#include "testsupport/fuzzinput.h"
#include "vycommon/dictionary.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cstdio>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace vytestfiles;

namespace {

// ---- making inputs

struct DictionaryColumns {
  const char* table;
  std::vector<const char*> columns;
};

const std::vector<DictionaryColumns>& Dictionary() {
  static const std::vector<DictionaryColumns> tables = {
      {"vyio_file", {"code", "basename", "first", "second", "format"}},
      {"vyio_tables", {"tnum", "name", "marker"}},
      {"vyio_fields", {"fnum", "tnum", "seq", "name", "type", "length", "decimals", "isreal", "lookup"}},
      {"vyio_keys", {"tnum", "inum", "seq", "fnum", "isunique"}},
      {"vyio_items", {"fnum", "item", "code", "text"}},
      {"vyio_headers", {"hnum", "colid", "value"}},
  };
  return tables;
}

const std::vector<DictionaryColumns>& Rows() {
  static const std::vector<DictionaryColumns> tables = {
      {"PEOPLE", {"ID", "NAME", "CITY", "AGE", "SALARY", "BORN", "START", "ACTIVE", "KIND", "NOTE", "PHONE"}},
      {"ITEMS", {"OWNER", "SEQ", "TITLE"}},
  };
  return tables;
}

const char* const kValues[] = {
    "-1", "0", "1", "2", "3", "4", "7", "8", "9", "10", "11", "12", "99", "-62", "32767", "32768", "65536",
    "70000", "2147483648", "-9223372036854775808", "9223372036854775807", "2.5", "1e308", "9e999", "-9e999",
    "''", "'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx'", "'PEOPLE'", "'ITEMS'", "'NAME'", "'ID'", "'TITLE'", "'x\"y'",
    "'TST'", "'TS2'", "'Ann'", "x'00ff10'", "x''", "NULL", "'1'", "'old'",
};

template <class T>
const T& Pick(QRandomGenerator& random, const std::vector<T>& items) {
  return items[random.bounded(static_cast<quint32>(items.size()))];
}

QByteArray AnyValue(QRandomGenerator& random) {
  return kValues[random.bounded(static_cast<quint32>(std::size(kValues)))];
}

QByteArray NthRow(const char* table, QRandomGenerator& random) {
  return QByteArray("(SELECT rowid FROM ") + table + " LIMIT 1 OFFSET " + QByteArray::number(random.bounded(12)) + ')';
}

QByteArray OneMutation(QRandomGenerator& random) {
  const quint32 kind = random.bounded(100);
  if (kind < 45) {
    const auto& table = Pick(random, Dictionary());
    return QByteArray("UPDATE ") + table.table + " SET " + Pick(random, table.columns) + " = " + AnyValue(random) +
           " WHERE rowid = " + NthRow(table.table, random);
  }
  if (kind < 85) {
    const auto& table = Pick(random, Rows());
    return QByteArray("UPDATE ") + table.table + " SET " + Pick(random, table.columns) + " = " + AnyValue(random) +
           " WHERE rowid = " + NthRow(table.table, random);
  }
  if (kind < 93) {
    const auto& table = Pick(random, Dictionary());
    return QByteArray("DELETE FROM ") + table.table + " WHERE rowid = " + NthRow(table.table, random);
  }
  if (kind < 97) {
    const auto& table = Pick(random, Rows());
    return QByteArray("ALTER TABLE ") + table.table + " RENAME COLUMN " + Pick(random, table.columns) + " TO MOVED";
  }
  return random.bounded(2) ? "DROP TABLE ITEMS" : "DROP INDEX PEOPLE_k3";
}

QByteArray MakeInput(quint64 seed, int number) {
  QRandomGenerator random(static_cast<quint32>(seed * 1000003u + static_cast<quint64>(number)));
  QByteArray script;
  const int count = 1 + static_cast<int>(random.bounded(4));
  for (int i = 0; i < count; ++i) script += OneMutation(random) + ";\n";
  return script;
}

// ---- running inputs

struct Tally {
  int inputs = 0;
  int opened = 0;      // opens that succeeded
  int refused = 0;     // opens that answered "not a data file"
  int aborted = 0;     // calls that threw x_abort_exception
};

// Runs a script statement by statement; a statement the engine refuses (a
// constraint of the dictionary's tables) is left out.
void Apply(const QString& path, const QByteArray& script) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.toLocal8Bit().constData(), &db), SQLITE_OK);
  for (const QByteArray& statement : script.split('\n'))
    if (!statement.trimmed().isEmpty()) sqlite3_exec(db, statement.constData(), nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// Reads a table in the order of an index, both ways and by key.
void ReadTable(const vyioDataFile& file, short table, short index) {
  vyioCursor cursor(file, table, index);
  Person person;
  if (table == kPeople) person.Bind(cursor);
  int rows = 0;
  vyioStatus::Status status = cursor.FetchFirst();
  for (; status == vyioStatus::Success && rows < 40; status = cursor.FetchNext()) ++rows;
  status = cursor.FetchLast();
  for (rows = 0; status == vyioStatus::Success && rows < 5; status = cursor.FetchPrev()) ++rows;
  person.id = 3;
  person.name = "Cid";
  person.age = 41;
  (void)cursor.FetchEQ();
  (void)cursor.FetchGE();
}

void Write(const vyioDataFile& file) {
  vyioCursor cursor(file, kPeople, 0);
  Person person;
  person.Bind(cursor);
  if (cursor.FetchFirst(true) == vyioStatus::Success) {
    person.city = "Tromso";
    (void)cursor.Update();
  }
  cursor.Initialize();
  person.id = 77;
  person.name = "Fay";
  if (cursor.Insert() == vyioStatus::Success) (void)cursor.Delete();
}

void Exercise(const QString& path, Tally& tally) {
  for (short mode : {1, 0}) {
    vyioDataFile file(mode);
    const auto status = file.Open(path);
    if (status == vyioStatus::NotDataFile) ++tally.refused;
    if (status != vyioStatus::Success) continue;
    ++tally.opened;
    for (short table : {kPeople, kItems, short(9)}) {
      for (short index = 0; index <= 4; ++index) {
        try {
          ReadTable(file, table, index);
        } catch (const x_abort_exception&) {
          ++tally.aborted;
        }
      }
    }
    if (mode == 1) continue;
    try {
      Write(file);
    } catch (const x_abort_exception&) {
      ++tally.aborted;
    }
  }
}

// A valid test file: the five people and three items.
QByteArray PristineFile() {
  DataFolder folder;
  {
    vyioDataFile file;
    EXPECT_EQ(file.OpenOrCreatePrenamed("TST"), vyioStatus::Success);
    EXPECT_EQ(AddFivePeople(file), vyioStatus::Success);
    vyioCursor cursor(file, kItems, 0);
    Item item;
    item.Bind(cursor);
    for (long n = 1; n <= 3; ++n) {
      cursor.Initialize();
      item.owner = n;
      item.seq = n;
      item.title = "Item";
      EXPECT_EQ(cursor.Insert(), vyioStatus::Success);
    }
  }
  QFile file(folder.FilePath());
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

void RunInput(vytest::FuzzInput& input, const QByteArray& pristine, const QByteArray& script, Tally& tally) {
  input.Set(script);
  DataFolder folder;
  {
    QFile file(folder.FilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pristine);
  }
  Apply(folder.FilePath(), script);
  Exercise(folder.FilePath(), tally);
  ++tally.inputs;
  QDir(folder.Path()).removeRecursively();
}

class DataFileFuzz : public ::testing::Test {
 protected:
  vytest::FuzzInput input{"data-file"};
};

}  // namespace

TEST_F(DataFileFuzz, RandomDamageToTheDictionaryAndRowsNeverCrashes) {
  const QByteArray pristine = PristineFile();
  const auto [seed, inputs] = vytest::FuzzRun::FromEnvironment(120);
  Tally tally;
  for (int n = 0; n < inputs; ++n) {
    const QByteArray script = MakeInput(static_cast<quint64>(seed), n);
    SCOPED_TRACE(script.constData());
    RunInput(input, pristine, script, tally);
  }
  EXPECT_EQ(tally.inputs, inputs);
  // Some inputs must get through to the reads, or the fuzzing tests nothing.
  EXPECT_GT(tally.opened, inputs / 4);
  std::printf("data-file fuzz: seed %d, %d inputs run, 0 crashes; %d opens, %d refused as damaged, %d aborts\n", seed,
              tally.inputs, tally.opened, tally.refused, tally.aborted);
  RecordProperty("inputs", tally.inputs);
}

TEST_F(DataFileFuzz, KeptInputsStillHold) {
  const QByteArray pristine = PristineFile();
  const QDir corpus(QStringLiteral(VYCOMMON_FUZZ_CORPUS));
  const QStringList scripts = corpus.entryList({"*.sql"}, QDir::Files, QDir::Name);
  ASSERT_FALSE(scripts.isEmpty());
  Tally tally;
  for (const QString& name : scripts) {
    SCOPED_TRACE(name.toStdString());
    QFile file(corpus.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    RunInput(input, pristine, file.readAll(), tally);
  }
  EXPECT_EQ(tally.inputs, scripts.size());
}
