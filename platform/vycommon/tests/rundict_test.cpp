// Run-time dictionaries: slots that take names and fields while the program
// runs, fields that are real typed columns, item lists, changes that are
// undone with their transaction, and the upgrade of a data file to its
// dictionary that keeps every row (also when killed in the middle).

#include "faultyvfs.h"
#include "peerprocess.h"
#include "testfiles.h"
#include "testsupport/killcount.h"
#include "vycommon/dictionary.h"
#include "vycommon/openfile.h"
#include "vycommon/rundict.h"
#include "vycommon/upgradefile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>
#include <random>
#include <sqlite3.h>

using namespace vytestfiles;

namespace {

constexpr short kText = 0;
constexpr short kNumber = 1;
constexpr short kDate = 3;
constexpr short kItemList = 8;

xio_fld_def Field(const QString& name, short type, short table, short length = 0, short decimals = 0) {
  xio_fld_def def;
  def.name = name;
  def.description = name + QStringLiteral(" heading");
  def.type = type;
  def.length = length;
  def.decimals = decimals;
  def.ownerKind = table == 0 ? 1 : 2;
  def.ownerRecord = table == 0 ? 1 : table;
  def.width = length;
  def.userDefined = true;
  return def;
}

// Raw SQLite on a file, as any tool of that kind sees it.
class RawFile {
 public:
  explicit RawFile(const QString& path) { sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr); }
  ~RawFile() { sqlite3_close_v2(db_); }
  RawFile(const RawFile&) = delete;
  RawFile& operator=(const RawFile&) = delete;

  // The declared SQL type of a column; empty when the table has no such column.
  QString ColumnType(const QString& table, const QString& column) const {
    return Text(QStringLiteral("SELECT type FROM pragma_table_info('%1') WHERE name = '%2'").arg(table, column));
  }
  QString Text(const QString& sql) const {
    sqlite3_stmt* stmt = nullptr;
    QString text;
    if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return text;
  }
  bool Run(const QString& sql) { return sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK; }
  // The file's definitions as a process that opens it now reads them.
  vyioDictionary Dictionary() const {
    vyioDictionary dictionary;
    EXPECT_TRUE(dictionary.Load(db_)) << dictionary.Damage().toStdString();
    return dictionary;
  }

 private:
  sqlite3* db_ = nullptr;
};

class RunTimeDictionary : public ::testing::Test {
 protected:
  short OpenDictionary(short mode = 0) {
    xio_open_dict_def def;
    def.name = QString::fromLatin1(kRunTimeKind);
    def.mode = mode;
    EXPECT_EQ(xio_open_dictionary(def), 0);
    return def.handle;
  }
  QString DictionaryPath() const { return QDir(folder_.Path()).filePath(QStringLiteral("RTL.DCT")); }
  QString DataPath() const { return QDir(folder_.Path()).filePath(QStringLiteral("runtime.rtl")); }

  // A data file made and brought to the dictionary.
  void MakeDataFile() {
    vyioDataFile data;
    ASSERT_EQ(data.Create(DataPath(), QString::fromLatin1(kRunTimeKind)), vyioStatus::Success);
    data.Close();
    ASSERT_EQ(x_upgrade_file(0, DataPath(), 1), 0);
  }

  DataFolder folder_;
};

TEST_F(RunTimeDictionary, SlotsStartFreeAndTakeNamesAndFieldsThatAreRealColumns) {
  const short dict = OpenDictionary();
  xio_file_def file;
  ASSERT_EQ(xio_get_def(dict, file), 0);
  EXPECT_EQ(file.recordCount, kSlots);
  xio_rec_def record;
  ASSERT_EQ(vyio_get_rec_def(dict, 2, record), 0);
  EXPECT_NE(record.freeFlag, 0);
  EXPECT_EQ(record.name, "");

  record.name = QStringLiteral("Permits");
  record.freeFlag = 0;
  record.accessMask = 3;
  record.word = 5;
  ASSERT_EQ(xio_chg_rec_def(dict, 2, record), 0);
  ASSERT_EQ(xio_add_field(dict, Field("C02A001", kText, 2, 30)), 0);
  ASSERT_EQ(xio_add_field(dict, Field("C01N002", kNumber, 1, 16, 2)), 0);
  xio_fld_def date = Field("C02D003", kDate, 2);
  date.width = 10;
  date.standardKind = 602;
  date.lookupFlag = 1;
  ASSERT_EQ(xio_add_field(dict, date), 0);
  ASSERT_EQ(xio_cls_file(dict), 0);

  const short again = OpenDictionary(1);
  ASSERT_EQ(xio_get_rec_def(again, 2, record), 0);
  EXPECT_EQ(record.name, "Permits");
  EXPECT_EQ(record.freeFlag, 0);
  EXPECT_EQ(record.word, 5);
  // Each table's fields run from its first field number on, the fields
  // added to an earlier table moving the later ones up.
  QStringList names;
  for (short table = 1; table <= 2; ++table) {
    ASSERT_EQ(xio_get_rec_def(again, table, record), 0);
    for (short f = record.firstField; f < record.firstField + record.fieldCount; ++f) {
      xio_fld_def def;
      ASSERT_EQ(xio_get_fld_def(again, f, def, 1, false), 0);
      EXPECT_EQ(def.ownerRecord, table);
      names << def.name;
    }
  }
  EXPECT_EQ(names, QStringList({"JOBID", "C01N002", "JOBID", "C02A001", "C02D003"}));
  xio_fld_def read;
  ASSERT_EQ(xio_get_fld_def(again, xio_num(again, 2, 2, "c02d003"), read, 1, false), 0);
  EXPECT_EQ(read.description, "C02D003 heading");
  EXPECT_EQ(read.width, 10);
  EXPECT_EQ(read.standardKind, 602);
  EXPECT_EQ(read.lookupFlag, 1);
  EXPECT_TRUE(read.userDefined);
  ASSERT_EQ(xio_cls_file(again), 0);

  RawFile raw(DictionaryPath());
  EXPECT_EQ(raw.ColumnType("SLOT2", "C02A001"), "TEXT");
  EXPECT_EQ(raw.ColumnType("SLOT1", "C01N002"), "INTEGER");
}

TEST_F(RunTimeDictionary, FieldsOfTheWholeFileKeepTheirItemsWhenRenumbered) {
  const short dict = OpenDictionary();
  ASSERT_EQ(xio_add_field(dict, Field("H01L001", kItemList, 0, 20)), 0);
  short items = xio_num(dict, 1, 1, "H01L001");
  ASSERT_NE(items, 0);
  for (const char* text : {"Open", "Closed", "Held"})
    ASSERT_EQ(xio_add_item_alpha(dict, items, QString::fromLatin1(text).left(4), QString::fromLatin1(text)), 0);
  ASSERT_EQ(xio_chg_item_alpha(dict, items, 3, "DEL", "ETED"), 0);
  EXPECT_NE(xio_chg_item_alpha(dict, items, 4, "X", "Y"), 0);
  ASSERT_EQ(xio_add_field(dict, Field("C01A002", kText, 1, 10)), 0);

  const short moved = xio_num(dict, 1, 1, "H01L001");
  EXPECT_EQ(moved, items + 1);
  xio_fld_def def;
  ASSERT_EQ(xio_get_fld_def(dict, moved, def, 0, true), 0);
  EXPECT_EQ(def.itemCount, 3);
  EXPECT_EQ(def.ownerKind, 1);
  QString abbreviation, text;
  ASSERT_EQ(vyio_get_item_alpha(dict, moved, 2, abbreviation, text), 0);
  EXPECT_EQ(abbreviation + text, "ClosClosed");
  ASSERT_EQ(vyio_get_item_alpha(dict, moved, 3, abbreviation, text), 0);
  EXPECT_EQ(abbreviation + text, "DELETED");
  EXPECT_NE(vyio_get_item_alpha(dict, moved, 4, abbreviation, text), 0);
  ASSERT_EQ(xio_cls_file(dict), 0);
}

TEST_F(RunTimeDictionary, RefusesDefinitionsItCannotTakeAndChangesNothing) {
  const short dict = OpenDictionary();
  ASSERT_EQ(xio_add_field(dict, Field("C01A001", kText, 1, 10)), 0);
  xio_rec_def tooLong;
  tooLong.name = QString(26, u'x');
  const struct {
    const char* what;
    short status;
  } cases[] = {
      {"same name again", xio_add_field(dict, Field("c01a001", kText, 1, 10))},
      {"not a plain name", xio_add_field(dict, Field("C01 A", kText, 1, 10))},
      {"no such table", xio_add_field(dict, Field("C09A001", kText, 9, 10))},
      {"unknown type", xio_add_field(dict, Field("C01A002", 42, 1, 10))},
      {"record name of 26", xio_chg_rec_def(dict, 1, tooLong)},
      {"rename a field", xio_chg_field_def(dict, xio_num(dict, 2, 1, "C01A001"), Field("C01A009", kText, 1, 10))},
      {"items of no field", xio_add_item_alpha(dict, 999, "A", "B")},
  };
  for (const auto& c : cases) EXPECT_EQ(c.status, vyioStatus::Failed) << c.what;
  xio_rec_def record;
  ASSERT_EQ(xio_get_rec_def(dict, 1, record), 0);
  EXPECT_EQ(record.fieldCount, 2);
  EXPECT_EQ(record.name, "");
  ASSERT_EQ(xio_cls_file(dict), 0);

  const short reader = OpenDictionary(1);
  EXPECT_EQ(xio_add_field(reader, Field("C01A003", kText, 1, 10)), vyioStatus::ReadOnly);
  ASSERT_EQ(xio_cls_file(reader), 0);
}

// The asking open makes a missing data file with the designs its
// dictionary holds, so that the two agree from the start; without a
// dictionary the slots start free.
TEST_F(RunTimeDictionary, TheAskingOpenMakesAMissingFileWithTheDictionarysDesigns) {
  const auto askedSlot2 = [](QString* name, QStringList* items) {
    xio_ask_def ask;
    ask.code = QString::fromLatin1(kRunTimeKind);
    ask.shared = 1;
    ASSERT_EQ(xio_ask_file(ask), 0);
    xio_rec_def record;
    ASSERT_EQ(xio_get_rec_def(ask.handle, 2, record), 0);
    *name = record.name;
    if (const short list = xio_num(ask.handle, 1, 1, "H02L004")) {
      QString abbreviation, text;
      for (short item = 1; vyio_get_item_alpha(ask.handle, list, item, abbreviation, text) == 0; ++item) *items << text;
    }
    ASSERT_EQ(xio_cls_file(ask.handle), 0);
  };
  QString name;
  QStringList items;
  askedSlot2(&name, &items);
  EXPECT_EQ(name, "");
  ASSERT_TRUE(QFile::remove(DataPath()));

  const short dict = OpenDictionary();
  xio_rec_def record;
  ASSERT_EQ(vyio_get_rec_def(dict, 2, record), 0);
  record.name = QStringLiteral("Permits");
  record.freeFlag = 0;
  ASSERT_EQ(xio_chg_rec_def(dict, 2, record), 0);
  ASSERT_EQ(xio_add_field(dict, Field("C02A001", kText, 2, 30)), 0);
  ASSERT_EQ(xio_add_field(dict, Field("H02L004", kItemList, 0, 20)), 0);
  const short list = xio_num(dict, 1, 1, "H02L004");
  for (const char* text : {"Open", "Closed"}) ASSERT_EQ(xio_add_item_alpha(dict, list, "X", text), 0);
  ASSERT_EQ(xio_cls_file(dict), 0);

  askedSlot2(&name, &items);
  EXPECT_EQ(name, "Permits");
  EXPECT_EQ(items, QStringList({"Open", "Closed"}));
  RawFile raw(DataPath());
  EXPECT_EQ(raw.ColumnType("SLOT2", "C02A001"), "TEXT");
  EXPECT_EQ(QDir(folder_.Path()).entryList({"*.new-*"}, QDir::Files).join(u' ').toStdString(), "") << "nothing left of the making";
}

TEST_F(RunTimeDictionary, AChangeInsideARolledBackTransactionIsUndone) {
  MakeDataFile();
  constexpr short kGroup = 5;
  vyioDataFile data(0, 0, 0, kGroup);
  ASSERT_EQ(data.Open(DataPath()), vyioStatus::Success);
  ASSERT_EQ(xio_start_transaction(kGroup), 0);
  ASSERT_EQ(xio_add_field(data.FileNum(), Field("C01A001", kText, 1, 10)), 0);
  EXPECT_NE(xio_num(data.FileNum(), 2, 1, "C01A001"), 0);
  ASSERT_EQ(xio_rollback_transaction(kGroup), 0);
  EXPECT_EQ(xio_num(data.FileNum(), 2, 1, "C01A001"), 0);
  data.Close();
  RawFile raw(DataPath());
  EXPECT_EQ(raw.ColumnType("SLOT1", "C01A001"), "");
}

// A dictionary opened in a group changes inside the group's transaction.
// On a full disk a change is refused with its status, and a commit that
// fails undoes the changes in the file and in the open alike.
TEST_F(RunTimeDictionary, AFullDiskRefusesChangesAndAFailedCommitUndoesThemInTheOpenToo) {
  FaultyDisk disk;  // before the group's connection is made
  constexpr short kGroup = 6;
  xio_open_dict_def def;
  def.name = QString::fromLatin1(kRunTimeKind);
  def.group = kGroup;
  ASSERT_EQ(xio_open_dictionary(def), 0);
  const QString folder = QFileInfo(folder_.Path()).canonicalFilePath();

  disk.FillDisk(folder);
  EXPECT_EQ(xio_add_field(def.handle, Field("C01A001", kText, 1, 10)), vyioStatus::DiskFull);
  disk.Heal();
  EXPECT_EQ(xio_num(def.handle, 2, 1, "C01A001"), 0);

  // Enough items that the file grows when the commit writes them.
  ASSERT_EQ(xio_start_transaction(kGroup), 0);
  ASSERT_EQ(xio_add_field(def.handle, Field("H01L001", kItemList, 0, 20)), 0);
  const short items = xio_num(def.handle, 1, 1, "H01L001");
  for (int item = 0; item < 100; ++item)
    ASSERT_EQ(xio_add_item_alpha(def.handle, items, "I", QString(200, u'i') + QString::number(item)), 0);
  disk.FillDisk(folder);
  EXPECT_EQ(xio_commit_transaction(kGroup), vyioStatus::DiskFull);
  disk.Heal();
  EXPECT_GT(disk.Failures(), 1);
  EXPECT_EQ(xio_num(def.handle, 1, 1, "H01L001"), 0);
  ASSERT_EQ(xio_cls_file(def.handle), 0);
  const short again = OpenDictionary(1);
  EXPECT_EQ(xio_num(again, 1, 1, "H01L001"), 0);
  ASSERT_EQ(xio_cls_file(again), 0);
}

// Every definition a dictionary holds, a line for each table and field.
QStringList Described(const vyioDictionary& dictionary) {
  const auto join = [](std::initializer_list<qint64> numbers, const QStringList& texts) {
    QStringList parts = texts;
    for (qint64 number : numbers) parts << QString::number(number);
    return parts.join(u'|');
  };
  QStringList lines{QString::number(dictionary.SchemaVersion())};
  const auto describe = [&](const vyioFieldInfo& f) {
    QStringList items;
    if (const auto* list = dictionary.Items(f.number))
      for (const auto& [code, text] : *list) items << code + u'=' + text;
    lines << join({f.number, f.table, f.position, static_cast<int>(f.type), f.length, f.decimals, f.real, f.lookupId,
                   f.itemCount, f.ownerKind, f.width, f.deleted, f.accessMask, f.longText, f.userDefined,
                   f.standardKind, f.lookupFlag, f.equipmentFlag, f.numberWords, f.itemField,
                   dictionary.Field(f.number) == &f},
                  {f.name, f.description, items.join(u',')});
  };
  for (const auto& field : dictionary.FileFields()) describe(field);
  for (const auto& [number, table] : dictionary.Tables()) {
    QStringList indexes;
    for (const auto& index : table.indexes) {
      QStringList keys;
      for (int position : index.positions) keys << QString::number(position);
      indexes << QStringLiteral("%1%2:%3").arg(index.number).arg(index.unique ? "u" : "").arg(keys.join(u','));
    }
    lines << join({number, table.marker, table.runtime, table.freeFlag, table.accessMask, table.word},
                  {table.name, QString::fromUtf8(table.sqlName), table.recordName, indexes.join(u' ')});
    for (const auto& field : table.fields) describe(field);
  }
  return lines;
}

// A closed file stays attached to its group for the next open, its pages
// read afresh each time; definitions that another connection changed since
// are still seen, however often the attachment was used again before.
TEST_F(RunTimeDictionary, AnOpenSeesDefinitionsChangedElsewhereAfterItsFileWasReused) {
  MakeDataFile();
  constexpr short kReaders = 9;
  const auto hasField = [&] {
    vyioDataFile data(1, 0, 0, kReaders);
    EXPECT_EQ(data.Open(DataPath()), vyioStatus::Success);
    return xio_num(data.FileNum(), 2, 1, "C01A001") != 0;
  };
  for (int open = 0; open < 3; ++open) EXPECT_FALSE(hasField()) << open;
  {
    vyioDataFile writer(0, 0, 0, kReaders + 1);  // another group: another connection
    ASSERT_EQ(writer.Open(DataPath()), vyioStatus::Success);
    ASSERT_EQ(xio_add_field(writer.FileNum(), Field("C01A001", kText, 1, 10)), 0);
  }
  EXPECT_TRUE(hasField());
}

// A closed file that another connection changed stays attached to its group:
// the next open reads the definitions as they now are through the same
// attachment, and one that is no data file any more is refused.
TEST_F(RunTimeDictionary, AFileChangedByAnotherConnectionStaysAttachedAndIsReadAsItIsNow) {
  MakeDataFile();
  constexpr short kReaders = 11;
  QByteArray attachedAs;
  {
    vyioDataFile data(1, 0, 0, kReaders);
    ASSERT_EQ(data.Open(DataPath()), vyioStatus::Success);
    EXPECT_EQ(xio_num(data.FileNum(), 2, 1, "C01A001"), 0);
    attachedAs = data.OpenFile()->Schema();
  }
  {
    vyioDataFile writer(0, 0, 0, kReaders + 1);  // another group: another connection
    ASSERT_EQ(writer.Open(DataPath()), vyioStatus::Success);
    ASSERT_EQ(xio_add_field(writer.FileNum(), Field("C01A001", kText, 1, 10)), 0);
  }
  {
    vyioDataFile data(1, 0, 0, kReaders);
    ASSERT_EQ(data.Open(DataPath()), vyioStatus::Success);
    EXPECT_NE(xio_num(data.FileNum(), 2, 1, "C01A001"), 0);
    EXPECT_EQ(data.OpenFile()->Schema(), attachedAs);
  }
  ASSERT_TRUE(RawFile(DataPath()).Run(QStringLiteral("DROP TABLE vyio_file")));
  vyioDataFile data(1, 0, 0, kReaders);
  EXPECT_EQ(data.Open(DataPath()), vyioStatus::NotDataFile);
}

// ---- upgrades

// A data file of 1,000 entries in slot 1 with a text of 20, a number of 2
// decimals and a field the dictionary will not have; the dictionary then
// narrows the text to 5, takes the number to 0 decimals and adds a date.
class UpgradeToDictionary : public RunTimeDictionary {
 protected:
  static constexpr int kRows = 1000;

  void SetUp() override {
    const short dict = OpenDictionary();
    ASSERT_EQ(xio_add_field(dict, Field("C01A001", kText, 1, 20)), 0);
    ASSERT_EQ(xio_add_field(dict, Field("C01N002", kNumber, 1, 16, 2)), 0);
    ASSERT_EQ(xio_cls_file(dict), 0);
    MakeDataFile();
    xio_open_def open;
    open.path = DataPath();
    open.shared = 1;
    ASSERT_EQ(xio_open_file(open), 0);
    ASSERT_EQ(xio_add_field(open.handle, Field("C01A009", kText, 1, 8)), 0);
    ASSERT_EQ(xio_cls_file(open.handle), 0);
    RawFile raw(DataPath());
    ASSERT_TRUE(raw.Run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                                       " INSERT INTO SLOT1(JOBID, C01A001, C01N002, C01A009)"
                                       " SELECT i, 'abcdefgh' || i, i * 100 + 49, 'gone' FROM n")
                            .arg(kRows)));
  }

  void ChangeDictionary() {
    const short dict = OpenDictionary();
    const short number = xio_num(dict, 2, 1, "C01N002");
    ASSERT_EQ(xio_chg_field_def(dict, number, Field("C01N002", kNumber, 1, 16, 0)), 0);
    ASSERT_EQ(xio_chg_field_def(dict, xio_num(dict, 2, 1, "C01A001"), Field("C01A001", kText, 1, 5)), 0);
    ASSERT_EQ(xio_add_field(dict, Field("C01D003", kDate, 1)), 0);
    ASSERT_EQ(xio_cls_file(dict), 0);
  }
};

TEST_F(UpgradeToDictionary, KeepsEveryRowAndConvertsTheChangedColumns) {
  ChangeDictionary();
  ASSERT_EQ(x_upgrade_file(0, DataPath(), 1), 0);
  RawFile raw(DataPath());
  EXPECT_EQ(raw.Text("SELECT COUNT(*) FROM SLOT1"), QString::number(kRows));
  EXPECT_EQ(raw.Text("SELECT C01A001 || '/' || C01N002 || '/' || C01D003 FROM SLOT1 WHERE JOBID = 7"), "abcde/7/0");
  EXPECT_EQ(raw.ColumnType("SLOT1", "C01A009"), "");
  EXPECT_EQ(raw.ColumnType("SLOT1", "C01D003"), "INTEGER");
  EXPECT_EQ(raw.Text("SELECT COUNT(*) FROM sqlite_master WHERE name = 'SLOT1_k0'"), "1");

  xio_open_def open;
  open.path = DataPath();
  ASSERT_EQ(xio_open_file(open), 0);
  EXPECT_EQ(xio_num(open.handle, 2, 1, "C01A009"), 0);
  xio_fld_def def;
  ASSERT_EQ(xio_get_fld_def(open.handle, xio_num(open.handle, 2, 1, "C01A001"), def, 1, false), 0);
  EXPECT_EQ(def.length, 5);
  ASSERT_EQ(xio_cls_file(open.handle), 0);
}

// A cursor reads its columns' decimals once, and again after the file's
// dictionary changed while it was open.
TEST_F(UpgradeToDictionary, ACursorFollowsAChangeOfAColumnsDecimals) {
  xio_open_def open;
  open.path = DataPath();
  open.shared = 1;
  ASSERT_EQ(xio_open_file(open), 0);
  {
    vyioDataFileReference file(open.handle);
    vyioCursor cursor(file, 1, 0);
    const int position = cursor.PositionOf("C01N002");
    ASSERT_GE(position, 0);
    EXPECT_EQ(cursor.ColumnDecimals(position), 2);
    EXPECT_EQ(cursor.ColumnDecimals(-1), 0);
    const short number = xio_num(open.handle, 2, 1, "C01N002");
    ASSERT_EQ(xio_chg_field_def(open.handle, number, Field("C01N002", kNumber, 1, 16, 3)), 0);
    EXPECT_EQ(cursor.ColumnDecimals(position), 3);
  }
  ASSERT_EQ(xio_cls_file(open.handle), 0);
}

TEST_F(UpgradeToDictionary, AddingAColumnKeepsTheRowsWhereTheyAre) {
  RawFile before(DataPath());
  ASSERT_TRUE(before.Run("UPDATE SLOT1 SET C01A009 = C01A009"));  // the extra field stays in the data file only
  const short dict = OpenDictionary();
  ASSERT_EQ(xio_add_field(dict, Field("C01A009", kText, 1, 8)), 0);
  ASSERT_EQ(xio_add_field(dict, Field("C01D003", kDate, 1)), 0);
  ASSERT_EQ(xio_cls_file(dict), 0);
  const QString rowids = before.Text("SELECT group_concat(_vyrow) FROM SLOT1");
  ASSERT_EQ(x_upgrade_file(0, DataPath(), 1), 0);
  RawFile raw(DataPath());
  EXPECT_EQ(raw.Text("SELECT group_concat(_vyrow) FROM SLOT1"), rowids);
  EXPECT_EQ(raw.Text("SELECT C01A001 || '/' || C01N002 || '/' || C01A009 FROM SLOT1 WHERE JOBID = 7"),
            "abcdefgh7/749/gone");
}

// The upgrade keeps the converted definitions in memory, made from the
// two dictionaries rather than read back: they must be what the file holds.
TEST_F(UpgradeToDictionary, TheDefinitionsKeptInMemoryAreThoseTheConvertedFileHolds) {
  ChangeDictionary();
  const short dict = OpenDictionary();
  ASSERT_EQ(xio_add_field(dict, Field("H01L001", kItemList, 0, 20)), 0);  // renumbers every field of the slots
  const short list = xio_num(dict, 1, 1, "H01L001");
  ASSERT_EQ(xio_add_item_alpha(dict, list, "Open", "Open"), 0);
  ASSERT_EQ(xio_add_item_alpha(dict, list, "Shut", "Closed"), 0);
  xio_rec_def record;
  ASSERT_EQ(vyio_get_rec_def(dict, 1, record), 0);
  record.name = QStringLiteral("Permits");
  record.freeFlag = 0;
  record.word = 5;
  ASSERT_EQ(xio_chg_rec_def(dict, 1, record), 0);
  ASSERT_EQ(xio_cls_file(dict), 0);
  const vyioDictionary before = RawFile(DataPath()).Dictionary();
  const vyioDictionary target = RawFile(DictionaryPath()).Dictionary();

  ASSERT_EQ(x_upgrade_file(0, DataPath(), 1), 0);
  const auto converted = before.WithDefinitionsOf(target);
  ASSERT_TRUE(converted.has_value());
  const std::string read = Described(RawFile(DataPath()).Dictionary()).join(u'\n').toStdString();
  EXPECT_EQ(Described(*converted).join(u'\n').toStdString(), read);
  EXPECT_TRUE(read.find("Permits") != std::string::npos && read.find("Shut=Closed") != std::string::npos) << read;
}

short RefusingCall(UpgradeCallInfo* info) {
  // Deletes an entry through the file being converted, then refuses.
  vyioDataFileReference file(info->oldFile);
  vyioCursor cursor(file, 1, 0);
  if (cursor.FetchFirst() == vyioStatus::Success) (void)cursor.Delete();
  return 7;
}

TEST_F(UpgradeToDictionary, ARefusingUpgradeCallUndoesItsWorkAndTheChange) {
  ChangeDictionary();
  x_add_upgrade_call(&RefusingCall);
  const short status = x_upgrade_file(0, DataPath(), 1);
  x_remove_upgrade_call(&RefusingCall);
  EXPECT_EQ(status, 7);
  RawFile raw(DataPath());
  EXPECT_EQ(raw.Text("SELECT COUNT(*) FROM SLOT1"), QString::number(kRows));
  EXPECT_EQ(raw.ColumnType("SLOT1", "C01A009"), "TEXT");
  EXPECT_EQ(raw.ColumnType("SLOT1", "C01D003"), "");
}

// A process killed at any moment of an upgrade of 10,000 entries leaves the
// old design with every entry, or the new one with every entry converted.
class KilledWhileUpgrading : public UpgradeToDictionary {};

TEST_F(KilledWhileUpgrading, LeavesTheOldDesignOrTheNewWithEveryEntry) {
  const int kills = vytest::KillCount(50, "VY_UPGRADE_KILLS");
  constexpr int kEntries = 10000;
  auto& files = *this;
  {
    RawFile raw(files.DataPath());
    ASSERT_TRUE(raw.Run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2)"
                                       " INSERT INTO SLOT1(JOBID, C01A001, C01N002, C01A009)"
                                       " SELECT i, 'abcdefgh' || i, i * 100 + 49, 'gone' FROM n")
                            .arg(UpgradeToDictionary::kRows + 1)
                            .arg(kEntries)));
  }
  files.ChangeDictionary();
  const QString pristine = files.DataPath() + QStringLiteral(".pristine");
  ASSERT_TRUE(QFile::copy(files.DataPath(), pristine));

  // One whole upgrade in the peer, from the command to its answer, sets
  // the span the kills fall in.
  QElapsedTimer whole;
  whole.start();
  {
    Peer upgrader;
    ASSERT_TRUE(upgrader.Started());
    upgrader.Send(QStringLiteral("upgrade %1 %2").arg(files.folder_.Path(), files.DataPath()));
    ASSERT_EQ(upgrader.Answer(60000), "ok 0");
  }
  const int span = static_cast<int>(whole.elapsed());
  std::mt19937 random(20261213);
  std::uniform_int_distribution<int> pauseMs(0, span);
  int torn = 0, oldDesign = 0, newDesign = 0;
  for (int kill = 0; kill < kills; ++kill) {
    QFile::remove(files.DataPath());
    ASSERT_TRUE(QFile::copy(pristine, files.DataPath()));
    {
      Peer upgrader;
      ASSERT_TRUE(upgrader.Started());
      upgrader.Send(QStringLiteral("upgrade %1 %2").arg(files.folder_.Path(), files.DataPath()));
      (void)upgrader.Answer(pauseMs(random));
      upgrader.Kill();
    }
    // The first open rolls back what the dead process left half done.
    vyioDataFile check;
    ASSERT_EQ(check.Open(files.DataPath()), vyioStatus::Success);
    check.Close();
    RawFile raw(files.DataPath());
    const QString count = raw.Text("SELECT COUNT(*) FROM SLOT1");
    const QString entry = raw.Text("SELECT C01A001 || '/' || C01N002 FROM SLOT1 WHERE JOBID = 9999");
    if (raw.ColumnType("SLOT1", "C01A009") == "TEXT" && entry == "abcdefgh9999/999949") ++oldDesign;
    else if (raw.ColumnType("SLOT1", "C01D003") == "INTEGER" && entry == "abcde/9999") ++newDesign;
    else ++torn;
    if (count != QString::number(kEntries)) ++torn;
  }
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(oldDesign + newDesign, kills);
  RecordProperty("old design", oldDesign);
  RecordProperty("new design", newDesign);
  QFile::remove(pristine);
}

}  // namespace
