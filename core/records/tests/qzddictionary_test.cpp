// The document file's dictionary: a new file holds every table, column and
// index of it, as SQLite itself reports them; a file of the earlier build
// gains what it lacks when opened and keeps its rows; every record class
// binds columns of its table with fitting types.

#include "core/records/qzddictionary.h"
#include "core/contacts/doccontacttable.h"
#include "core/contacts/documentcontact.h"
#include "core/records/changerecords.h"
#include "core/records/datafiledecls.h"
#include "core/records/drawingrecords.h"
#include "core/records/meetingrecords.h"
#include "core/records/requestrecords.h"
#include "core/records/submittalrecords.h"
#include "core/records/transmittalrecords.h"
#include "recordsfixture.h"
#include "testsupport/testenv.h"
#include "vycommon/header.h"
#include "vycommon/openfile.h"
#include "vycommon/paths.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QDir>
#include <QUuid>
#include <memory>

namespace {

// The data-file layer's mark on its files (PRAGMA application_id).
constexpr int kDataFileApplicationId = 0x5659494F;

// Lets unique_ptr close the handle. sqlite3_close_v2 also accepts a connection that still has open
// statements and frees it once the last of them is finalized.
struct SqliteCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, SqliteCloser>;

// Opens the file straight through SQLite, past the data-file layer, so that the tests see what is
// really stored. By default a missing file is not created. SQLite hands back a handle even when
// opening fails, unless it runs out of memory, so a bad path shows up at the first query, as a
// failure from Rows or Exec, and not as a null Database.
Database OpenDatabase(const QString& path, int flags = SQLITE_OPEN_READONLY) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
  return Database(db);
}

// The rows of a query, each row's columns joined by "|".
QStringList Rows(sqlite3* db, const QString& sql) {
  QStringList rows;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
    // A failed prepare leaves the statement null, so the early return has nothing to finalize. The
    // test is marked failed here and the caller goes on with an empty list.
    ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(db);
    return rows;
  }
  while (sqlite3_step(statement) == SQLITE_ROW) {
    QStringList columns;
    // SQLite gives a null pointer for an SQL NULL, which fromUtf8 turns into an empty string. A
    // NULL column therefore keeps its place between the separators: 41, 'CE-041', 0 and NULL read
    // "41|CE-041|0|".
    for (int i = 0; i < sqlite3_column_count(statement); ++i)
      columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)));
    rows << columns.join(u'|');
  }
  sqlite3_finalize(statement);
  return rows;
}

// The name an index has in the file is the table name, "_k" and the index number, so index 46 of
// CHANGEEVENT is CHANGEEVENT_k46.
QString IndexName(const vyioTableDecl& table, short number) { return table.name + QStringLiteral("_k%1").arg(number); }

// Searches by table number; null means there is no such number. The pointer goes into the caller's
// vector, so callers keep the result of Tables() in a local that outlives it; passing the
// temporary directly would leave the pointer dangling.
const vyioTableDecl* FindTable(const std::vector<vyioTableDecl>& tables, short number) {
  for (const auto& table : tables)
    if (table.number == number) return &table;
  return nullptr;
}

// Checks in both directions: what the dictionary declares must be in the file, and the index
// counts and the list of table names at the end catch anything stored beyond it.
TEST(DocumentDictionary, ANewFileHoldsEveryTableColumnAndIndexOfTheDictionary) {
  DocumentFolder folder;
  const auto db = OpenDatabase(folder.File().Path());
  ASSERT_TRUE(db);
  const auto tables = qzdDictionary::Tables();
  QStringList expectedTables;
  for (const auto& table : tables) {
    expectedTables << table.name;
    // Each stored table is expected to begin with the column _vyrow, which the dictionary does not
    // declare, so the list starts with it. The lists are compared in order, so a column stored in
    // another position fails too.
    QStringList columns{QStringLiteral("_vyrow")};
    for (const auto& column : table.columns) columns << column.id;
    QStringList stored;
    for (const QString& row :
         Rows(db.get(), QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table.name)))
      stored << row;
    EXPECT_EQ(stored, columns) << table.name.toStdString();
    for (const auto& index : table.indexes) {
      const QString name = IndexName(table, index.number);
      // seqno is the position of a column within the index, so ordering by it gives the key order,
      // which decides what the index can sort on. A missing index gives no rows and fails here.
      EXPECT_EQ(Rows(db.get(), QStringLiteral("SELECT name FROM pragma_index_info('%1') ORDER BY seqno").arg(name)),
                index.columns)
          << name.toStdString();
      EXPECT_EQ(
          Rows(
              db.get(),
              QStringLiteral("SELECT \"unique\" FROM pragma_index_list('%1') WHERE name = '%2'").arg(table.name, name)),
          QStringList{index.unique ? QStringLiteral("1") : QStringLiteral("0")})
          << name.toStdString();
    }
    // SQLite keeps no SQL text for the indexes it makes itself for UNIQUE and PRIMARY KEY
    // constraints, so the last condition leaves them out. As the declared ones were looked up
    // above, an equal count means there are no extra ones.
    const QStringList indexes = Rows(
        db.get(),
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = '%1' AND sql IS NOT NULL")
            .arg(table.name));
    EXPECT_EQ(indexes.size(), static_cast<qsizetype>(table.indexes.size())) << table.name.toStdString();
  }
  QStringList storedTables = Rows(db.get(), QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                                           "name NOT LIKE 'vyio%' AND name NOT LIKE 'sqlite%'"));
  // Tests of other components may add tables of their own to the document
  // file's kind in the same program: those are the only others allowed.
  const auto kind = vyioFileKinds::Find(QStringLiteral("QZD"));
  ASSERT_TRUE(kind);
  for (const auto& table : kind->tables)
    if (!FindTable(tables, table.number)) expectedTables << table.name;
  storedTables.sort();
  expectedTables.sort();
  EXPECT_EQ(storedTables, expectedTables);
}

TEST(DocumentDictionary, TheFileKeepsTheTypesLengthsAndDecimalsOfTheDictionary) {
  DocumentFolder folder;
  const vyioDictionary& stored = folder.File().OpenFile()->Dictionary();
  for (const auto& table : qzdDictionary::Tables()) {
    const vyioTableInfo* info = stored.Table(table.number);
    ASSERT_NE(info, nullptr) << table.number;
    EXPECT_EQ(info->name, table.name);
    // Must stop the test on a mismatch, because the loop indexes info->fields by the declared
    // columns and would run past its end if the file held fewer.
    ASSERT_EQ(info->fields.size(), table.columns.size()) << table.name.toStdString();
    for (size_t i = 0; i < table.columns.size(); ++i) {
      const auto& field = info->fields[i];
      const auto& column = table.columns[i];
      EXPECT_EQ(field.name, column.id);
      EXPECT_EQ(field.type, column.type) << column.id.toStdString();
      EXPECT_EQ(field.length, column.length) << column.id.toStdString();
      EXPECT_EQ(field.decimals, column.decimals) << column.id.toStdString();
      EXPECT_EQ(field.real, column.real) << column.id.toStdString();
    }
  }
  EXPECT_EQ(stored.SchemaVersion(), qzdDictionary::kSchemaVersion);
}

// The index numbers that the change-management data sources sort on, with
// the columns they rely on coming first.
TEST(DocumentDictionary, TheDataSourcesSortIndexesAreKeyedAsTheyRelyOn) {
  const auto tables = qzdDictionary::Tables();
  // A case names an index by table and number and gives only the columns its key must begin with;
  // the index may go on with others. Index 46 of the change events is keyed CECOID, CEID and
  // passes with CECOID alone.
  struct Case {
    short table;
    short index;
    QStringList leading;
  };
  const Case cases[] = {
      {QZD_CHANGE_EVENT, 46, {"CECOID"}},
      {QZD_CHANGE_EVENT, 53, {"CEJOBID", "CENUM"}},
      {QZD_CHANGE_EVENT, 54, {"CEJOBID", "CESEQ"}},
      {QZD_CHANGE_EVENT, 56, {"CEJOBID", "CESORTN"}},
      {QZD_CHANGE_EVENT_DETAIL, 43, {"CDCEID", "CDSEQ"}},
      {QZD_CHANGE_EVENT_DETAIL, 55, {"CDCEID"}},
      {QZD_CHANGE_EVENT_DETAIL, 74, {"CDCMNUM"}},
      {QZD_ADDON, 37, {"AJOBID", "ACEID", "ASEQ"}},
      {QZD_ADDON, 38, {"ACEID", "ASEQ"}},
      {QZD_CHANGE_ORDER, 39, {"COJOBID"}},
      {QZD_CHANGE_ORDER, 44, {"COJOBID", "COSORTN"}},
      {QZD_CHANGE_ORDER, 45, {"COJOBID", "CONUM"}},
      {QZD_COMMITMENT_CHANGE_ORDER, 65, {"CCC"}},
      {QZD_COMMITMENT_CHANGE_ORDER, 75, {"CCC", "CCNUM"}},
      {QZD_COMMITMENT_CHANGE_ORDER_DETAIL, 67, {"CCDC", "CCDCI"}},
      {QZD_COMMITMENT_CHANGE_ORDER_DETAIL, 68, {"CCDCRID", "CCDCCID"}},
      {QZD_COMMITMENT_CHANGE_ORDER_DETAIL, 70, {"CCDCCID"}},
      {QZD_RFI, 0, {"RID"}},
      {QZD_DOCUMENT_CONTACT, 1, {"DID", "DDTYPE", "DCTYPE", "DSEQ"}},
  };
  for (const Case& c : cases) {
    const vyioTableDecl* table = FindTable(tables, c.table);
    ASSERT_NE(table, nullptr) << c.table;
    const auto index = std::find_if(table->indexes.begin(), table->indexes.end(),
                                    [&](const vyioIndexDecl& i) { return i.number == c.index; });
    ASSERT_NE(index, table->indexes.end()) << c.table << "/" << c.index;
    // mid takes the first columns of the key, as many as the case lists. A key shorter than that
    // gives a shorter list and fails.
    EXPECT_EQ(index->columns.mid(0, c.leading.size()), c.leading) << c.table << "/" << c.index;
  }
}

// A document file as the earlier build made it: the document contacts
// (table 11) only, no schema version; here also a change-event table of a
// few columns, to show that columns are added as well as tables.
class EarlierBuildFolder : public ::testing::Test {
 protected:
  // Writes the file by hand and leaves it closed: db goes out of scope at the end of SetUp, so the
  // tests open a file that this connection no longer holds.
  void SetUp() override {
    folder_ = vytest::MakeTestFolder(QUuid::createUuid().toString(QUuid::WithoutBraces));
    vyPath::SetDataFolder(folder_);
    const auto db = OpenDatabase(QDir(folder_).filePath(QStringLiteral("document.qzd")),
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(db);
    // A database that SQLite creates has application_id 0, so the mark has to be set by hand.
    Exec(db.get(), QStringLiteral("PRAGMA application_id = %1").arg(kDataFileApplicationId));
    vyioFileDecl earlier;
    earlier.code = QStringLiteral("QZD");
    earlier.baseName = QStringLiteral("document");
    earlier.firstNumber = 1;
    earlier.secondNumber = 1301;
    vyioTableDecl changeEvents;
    changeEvents.number = QZD_CHANGE_EVENT;
    changeEvents.name = QStringLiteral("CHANGEEVENT");
    changeEvents.columns = {vyioColumnDecl::Long(QStringLiteral("CEID")),
                            vyioColumnDecl::Alpha(QStringLiteral("CENUM"))};
    changeEvents.indexes = {{0, {QStringLiteral("CEID")}, true}};
    earlier.tables = {qzDocContact::TableDecl(), changeEvents};
    vyioDictionary::Create(db.get(), earlier);
    Exec(db.get(), QStringLiteral("INSERT INTO DOCCONTACT(DID, DCTYPE, DSEQ, DCID, DDJOB, DDTYPE, DDSID) "
                                  "VALUES(7, 1, 1, 'C-ANN', 3, 2, 7), (7, 2, 1, 'C-BO', 3, 2, 7)"));
    Exec(db.get(), QStringLiteral("INSERT INTO CHANGEEVENT(CEID, CENUM) VALUES(41, 'CE-041'), (42, 'CE-042')"));
  }

  // Returns void because ASSERT_EQ needs that. A failed statement ends only Exec, not the caller,
  // which runs on with the test already marked failed.
  static void Exec(sqlite3* db, const QString& sql) {
    ASSERT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  }
  QString Path() const { return QDir(folder_).filePath(QStringLiteral("document.qzd")); }

  QString folder_;
};

TEST_F(EarlierBuildFolder, OpeningAddsTheMissingTablesColumnsAndIndexesAndKeepsEveryRow) {
  vyioDataFile file;
  ASSERT_EQ(file.OpenPrenamed(QStringLiteral("QZD")), vyioStatus::Success);
  const vyioDictionary& dictionary = file.OpenFile()->Dictionary();
  EXPECT_FALSE(dictionary.Lacks(qzdDictionary::FileDecl()));
  EXPECT_EQ(dictionary.SchemaVersion(), qzdDictionary::kSchemaVersion);
  file.Close();

  const auto db = OpenDatabase(Path());
  for (const auto& table : qzdDictionary::Tables())
    EXPECT_EQ(Rows(db.get(), QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = '%1'").arg(table.name)),
              QStringList{QStringLiteral("1")})
        << table.name.toStdString();
  EXPECT_EQ(Rows(db.get(), QStringLiteral("SELECT DID, DCTYPE, DCID, DDTYPE, DDSID FROM DOCCONTACT ORDER BY DCTYPE")),
            (QStringList{"7|1|C-ANN|2|7", "7|2|C-BO|2|7"}));
  // CECOID and CEDESC did not exist when the rows were inserted. The added number column reads 0
  // in the old rows and the added text column reads empty.
  EXPECT_EQ(Rows(db.get(), QStringLiteral("SELECT CEID, CENUM, CECOID, CEDESC FROM CHANGEEVENT ORDER BY CEID")),
            (QStringList{"41|CE-041|0|", "42|CE-042|0|"}));
  // An index the earlier table lacked, over a column it lacked: the column must be added before
  // the index can be made.
  EXPECT_EQ(Rows(db.get(), QStringLiteral("SELECT name FROM pragma_index_info('CHANGEEVENT_k46') ORDER BY seqno")),
            (QStringList{"CECOID", "CEID"}));
  // The version is an ordinary row in vyio_headers, found by header number and column id.
  EXPECT_EQ(Rows(db.get(), QStringLiteral("SELECT value FROM vyio_headers WHERE hnum = %1 AND colid = '%2'")
                               .arg(vyioDictionary::kSchemaHeader)
                               .arg(QString::fromLatin1(vyioDictionary::kSchemaColumn))),
            QStringList{QString::number(qzdDictionary::kSchemaVersion)});
}

TEST_F(EarlierBuildFolder, TheRecordsReadTheKeptRowsAndWriteTheNewColumns) {
  vydmFileManager files;
  ASSERT_EQ(files.Open(QZD), vyioStatus::Success);
  QZChangeEvent events(files.File(QZD), 0);
  events.Data().CEID = 42L;
  ASSERT_EQ(events.FetchEQ(true), vyioStatus::Success);
  EXPECT_EQ(events.Data().CENUM.Format(), "CE-042");
  events.Data().CECOID = 9L;
  ASSERT_EQ(events.Update(nullptr), vyioStatus::Success);
  QZChangeEvent again(files.File(QZD), 46);
  // Only CECOID is set, as the start of the key CECOID, CEID. Row 41 has CECOID 0 and row 42 now
  // has 9, so the first row at or after 9 is 42.
  again.Data().CECOID = 9L;
  ASSERT_EQ(again.FetchGE(false), vyioStatus::Success);
  EXPECT_EQ(again.Data().CEID.Value(), 42);
}

TEST_F(EarlierBuildFolder, TheSchemaVersionIsReadThroughTheFilesHeader) {
  vyioDataFile file;
  ASSERT_EQ(file.OpenPrenamed(QStringLiteral("QZD")), vyioStatus::Success);
  vyioHeader header(file, vyioDictionary::kSchemaHeader);
  vyNum<short> version;
  ASSERT_EQ(header.AttachColumn(QString::fromLatin1(vyioDictionary::kSchemaColumn), version), vyioStatus::Success);
  ASSERT_EQ(header.Get(), vyioStatus::Success);
  EXPECT_EQ(version.Value(), qzdDictionary::kSchemaVersion);
}

TEST_F(EarlierBuildFolder, AFileOfALaterSchemaKeepsItsVersion) {
  {
    const auto db = OpenDatabase(Path(), SQLITE_OPEN_READWRITE);
    // The earlier file has no version row yet, so this is a plain insert. The 9 has to stay above
    // kSchemaVersion: once the dictionary reaches it, the test no longer shows a later file.
    Exec(db.get(), QStringLiteral("INSERT INTO vyio_headers(hnum, colid, value) VALUES(%1, '%2', 9)")
                       .arg(vyioDictionary::kSchemaHeader)
                       .arg(QString::fromLatin1(vyioDictionary::kSchemaColumn)));
  }
  vyioDataFile file;
  ASSERT_EQ(file.OpenPrenamed(QStringLiteral("QZD")), vyioStatus::Success);
  EXPECT_EQ(file.OpenFile()->Dictionary().SchemaVersion(), 9);
  // Keeping the later version does not stop the upgrade: the drawing table, which SetUp did not
  // create, is there after opening.
  EXPECT_NE(file.OpenFile()->Dictionary().Table(QZD_DRAWING), nullptr);
}

// Every record and key class binds only columns of its table, with a value
// whose kind the column stores.
template <class XData>
void ExpectBindsColumnsOfItsTable(const XData& record, const char* name) {
  const auto tables = qzdDictionary::Tables();
  const vyioTableDecl* table = FindTable(tables, record.TableID());
  ASSERT_NE(table, nullptr) << name;
  EXPECT_EQ(record.FileCode(), "QZD") << name;
  for (const auto& [columnId, value] : record.Columns()) {
    const auto& id = columnId;  // a name a lambda can capture
    const auto column =
        std::find_if(table->columns.begin(), table->columns.end(), [&](const vyioColumnDecl& c) { return c.id == id; });
    ASSERT_NE(column, table->columns.end()) << name << ": " << id.toStdString();
    const vyioColumnDecl bound = qzColumnDeclOf(id, *value);
    // A Number that is not real and a Choice count as the same kind, so a Choice value may be
    // bound to a plain whole-number column and the other way round. Other types must match
    // exactly.
    const bool wholeNumbers = [](const vyioColumnDecl& c) {
      return (c.type == vyioFieldType::Number && !c.real) || c.type == vyioFieldType::Choice;
    }(bound);
    if (wholeNumbers) {
      EXPECT_TRUE((column->type == vyioFieldType::Number && !column->real) || column->type == vyioFieldType::Choice)
          << name << ": " << id.toStdString();
    } else {
      EXPECT_EQ(column->type, bound.type) << name << ": " << id.toStdString();
    }
    EXPECT_EQ(column->real, bound.real) << name << ": " << id.toStdString();
    // Decimals matter only for real values; length is not compared at all.
    if (bound.real) {
      EXPECT_EQ(column->decimals, bound.decimals) << name << ": " << id.toStdString();
    }
  }
}

TEST(DocumentDictionary, EveryRecordClassBindsColumnsOfItsTable) {
// A macro, so that #record turns the expression itself into the name shown on failure, for example
// RFIData().
#define QZ_EXPECT_BINDS(record) ExpectBindsColumnsOfItsTable(record, #record)
  QZ_EXPECT_BINDS(TransmittalData());
  QZ_EXPECT_BINDS(TransmittalItemData());
  QZ_EXPECT_BINDS(TransmittalCFKeyData(vyNum<long>(1)));
  QZ_EXPECT_BINDS(RFIData());
  QZ_EXPECT_BINDS(RFICFKeyData(vyNum<long>(1)));
  QZ_EXPECT_BINDS(RequestData());
  QZ_EXPECT_BINDS(SubmittalData());
  QZ_EXPECT_BINDS(SubmittalCFKeyData(vyNum<long>(1)));
  QZ_EXPECT_BINDS(SubmittalRevisionData());
  QZ_EXPECT_BINDS(SubmittalByJobData());
  QZ_EXPECT_BINDS(SubmittalBySpecData());
  QZ_EXPECT_BINDS(DocumentContactData());
  QZ_EXPECT_BINDS(MeetingMinutesData());
  QZ_EXPECT_BINDS(MeetingMinutesCFKeyData(vyNum<long>(1)));
  QZ_EXPECT_BINDS(MeetingMinutesItemData());
  QZ_EXPECT_BINDS(MeetingMinutesAttendeeData());
  QZ_EXPECT_BINDS(MostRecentMeetingData());
  QZ_EXPECT_BINDS(DrawingData());
  QZ_EXPECT_BINDS(QZChangeEventData());
  QZ_EXPECT_BINDS(QZChangeEventDetailData());
  QZ_EXPECT_BINDS(QZChangeOrderData());
  QZ_EXPECT_BINDS(QZCommitmentChangeOrderData());
#undef QZ_EXPECT_BINDS
}

}  // namespace
