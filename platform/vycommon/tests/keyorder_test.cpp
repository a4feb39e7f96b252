// An index whose key holds whole numbers written as text orders them by
// their numbers ("9" before "10", "99" before "100"), in every fetch, scan
// and bookmark; the texts stay as stored; an SQL index of the file serves
// every seek; a file made without that SQL index gets it from its first
// writer, and a reader reads it in the same order meanwhile.

#include "testfiles.h"
#include "vycommon/bookmark.h"
#include "vycommon/conditions.h"
#include "vycommon/dictionary.h"
#include "vycommon/groupconnection.h"
#include "vycommon/keyorder.h"
#include "vycommon/ranges.h"
#include "vycommon/xio.h"

#include <QDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace vytestfiles;

// A namespace of its own: the unity build puts other tests' files beside this one.
namespace numbertextkeys {

// Kind "NUM" (file "numbered.num"), table 1 "ENTRIES": ENTRY and JOB, whole
// numbers written as text, and NOTE; index 0 (ENTRY), index 1 (JOB,
// ENTRY), index 2 unique (ENTRY, NOTE), each with ENTRY by number.
constexpr short kEntries = 1;
constexpr short kByEntry = 0;
constexpr short kByJob = 1;
constexpr short kUnique = 2;
const QString kCode = QStringLiteral("NUM");

void DeclareNumberedKind() {
  vyioFileDecl decl;
  decl.code = kCode;
  decl.baseName = QStringLiteral("numbered");
  vyioTableDecl entries;
  entries.number = kEntries;
  entries.name = QStringLiteral("ENTRIES");
  entries.columns = {vyioColumnDecl::Alpha("ENTRY", 12), vyioColumnDecl::Alpha("JOB", 12),
                     vyioColumnDecl::Alpha("NOTE", 30)};
  entries.indexes = {{kByEntry, {"ENTRY"}, false, {"ENTRY"}},
                     {kByJob, {"JOB", "ENTRY"}, false, {"ENTRY"}},
                     {kUnique, {"ENTRY", "NOTE"}, true, {"ENTRY"}}};
  decl.tables = {entries};
  vyioFileKinds::Declare(decl);
}

// One entry as bound values; its note tells it from another of the same key.
struct Entry {
  vyAlpha entry;
  vyAlpha job;
  vyAlpha note;
  void Bind(vyioCursor& cursor) {
    cursor.AttachColumn("ENTRY", entry);
    cursor.AttachColumn("JOB", job);
    cursor.AttachColumn("NOTE", note);
  }
};

// A raw SQLite connection to a file, as another program has it.
class OtherConnection {
 public:
  explicit OtherConnection(const QString& path) {
    sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
  }
  ~OtherConnection() { sqlite3_close_v2(db_); }
  OtherConnection(const OtherConnection&) = delete;
  OtherConnection& operator=(const OtherConnection&) = delete;
  // The first column of each row, joined by "|".
  QString Rows(const QString& sql) const {
    sqlite3_stmt* stmt = nullptr;
    QStringList rows;
    if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
      return QStringLiteral("(error: %1)").arg(QString::fromUtf8(sqlite3_errmsg(db_)));
    while (sqlite3_step(stmt) == SQLITE_ROW)
      rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return rows.join(u'|');
  }
  // The query plan of a statement, its lines joined by "|".
  QString Plan(const QByteArray& sql) const {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, ("EXPLAIN QUERY PLAN " + sql).constData(), -1, &stmt, nullptr) != SQLITE_OK)
      return QStringLiteral("(error: %1)").arg(QString::fromUtf8(sqlite3_errmsg(db_)));
    QStringList lines;
    while (sqlite3_step(stmt) == SQLITE_ROW)
      lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)));
    sqlite3_finalize(stmt);
    return lines.join(u'|');
  }

 private:
  sqlite3* db_ = nullptr;
};

class NumberTextKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    DeclareNumberedKind();
    ASSERT_EQ(file_.OpenOrCreatePrenamed(kCode), vyioStatus::Success);
  }
  void TearDown() override {
    if (range_ != 0) xr_term_ranges(range_);
    for (short handle : conditions_) xc_term_conditions(handle, true);
  }

  QString Path() const { return QDir(folder_.Path()).filePath(QStringLiteral("numbered.num")); }

  // Writes entries of a job, in the order given; each note is the entry
  // and a "+" for each entry of the same text written before.
  void Add(const char* job, std::initializer_list<const char*> entries) {
    vyioCursor writer(file_, kEntries, kByEntry);
    Entry row;
    row.Bind(writer);
    for (const char* entry : entries) {
      writer.Initialize();
      row.entry = QString::fromLatin1(entry);
      row.job = QString::fromLatin1(job);
      row.note = QString::fromLatin1(entry) + QString(added_.count(QString::fromLatin1(entry)), u'+');
      added_ << entry;
      ASSERT_EQ(writer.Insert(), vyioStatus::Success) << entry;
    }
  }
  // The entries of job 7 and job 8 that most cases read, written out of order.
  void AddMixedDigits() {
    Add("7", {"1000", "9", "100", "10", "999", "99", "2", "1", "11", "101", "7", "07"});
    Add("8", {"5", "50", "500", "10"});
    Add("7", {"10"});  // a second entry 10 of job 7, written last
  }
  // Limits a cursor on index 1 to one job.
  void KeepToJob(vyioCursor& cursor, const char* job) {
    xr_setup_def setup;
    setup.fileNum = file_.FileNum();
    setup.table = kEntries;
    setup.index = kByJob;
    setup.fields = QStringLiteral("JOB");
    range_ = xr_init_ranges(setup);
    ASSERT_NE(range_, 0);
    xr_range_def range;
    x_value_def value;
    value.text = QString::fromLatin1(job);
    const short field = xio_num(file_.FileNum(), 2, kEntries, "JOB");
    ASSERT_EQ(xr_put_field(range_, range.from, field, value), 0);
    ASSERT_EQ(xr_put_field(range_, range.to, field, value), 0);
    range.defined = 1;
    ASSERT_EQ(xr_put_range(range_, range), 0);
    ASSERT_EQ(cursor.AttachRange(range_), vyioStatus::Success);
  }
  // The notes a cursor reads forwards and, put back in order, backwards.
  static std::pair<QStringList, QStringList> Walk(vyioCursor& cursor, Entry& row) {
    QStringList forward;
    QStringList backward;
    for (auto s = cursor.FetchFirst(); s == vyioStatus::Success; s = cursor.FetchNext()) forward << row.note.Format();
    for (auto s = cursor.FetchLast(); s == vyioStatus::Success; s = cursor.FetchPrev())
      backward.prepend(row.note.Format());
    return {forward, backward};
  }

  DataFolder folder_;
  vyioDataFile file_;
  QStringList added_;
  short range_ = 0;
  std::vector<short> conditions_;
};

const QStringList kJob7InOrder = {"1", "2", "07", "7", "9", "10", "10++", "11", "99", "100", "101", "999", "1000"};

TEST_F(NumberTextKeys, EveryIndexReadsItsRecordsInTheOrderOfTheNumbers) {
  AddMixedDigits();
  struct Case {
    const char* name;
    short index;
    const char* job;  // the range of index 1; none for the whole table
    QStringList notes;
  };
  const Case cases[] = {
      {"a job's entries", kByJob, "7", kJob7InOrder},
      {"every entry",
       kByEntry,
       nullptr,
       {"1", "2", "5", "07", "7", "9", "10", "10+", "10++", "11", "50", "99", "100", "101", "500", "999", "1000"}},
      {"a unique index",
       kUnique,
       nullptr,
       {"1", "2", "5", "07", "7", "9", "10", "10+", "10++", "11", "50", "99", "100", "101", "500", "999", "1000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vyioCursor cursor(file_, kEntries, c.index);
    Entry row;
    row.Bind(cursor);
    if (c.job) KeepToJob(cursor, c.job);
    const auto [forward, backward] = Walk(cursor, row);
    EXPECT_EQ(forward, c.notes);
    EXPECT_EQ(backward, c.notes);
  }
  // The texts are stored as they were written.
  EXPECT_EQ(OtherConnection(Path()).Rows("SELECT DISTINCT typeof(ENTRY) FROM ENTRIES"), "text");
  EXPECT_EQ(OtherConnection(Path()).Rows("SELECT ENTRY FROM ENTRIES WHERE NOTE = '07'"), "07");
}

TEST_F(NumberTextKeys, KeyFetchesFindTheirPlaceByNumberAndReadOnFromThere) {
  AddMixedDigits();
  vyioCursor cursor(file_, kEntries, kByJob);
  Entry row;
  row.Bind(cursor);
  KeepToJob(cursor, "7");
  struct Case {
    const char* name;
    vyioStatus::Status (vyioCursor::*fetch)(bool);
    const char* entry;
    vyioStatus::Status status;
    QStringList then;  // the note found and those FetchNext reads after it (at most three)
  };
  const Case cases[] = {
      {"EQ finds the first of its key", &vyioCursor::FetchEQ, "10", vyioStatus::Success, {"10", "10++", "11"}},
      {"EQ needs the very text", &vyioCursor::FetchEQ, "010", vyioStatus::NotFound, {}},
      {"GE at a key", &vyioCursor::FetchGE, "99", vyioStatus::Success, {"99", "100", "101"}},
      {"GE between keys", &vyioCursor::FetchGE, "12", vyioStatus::Success, {"99", "100", "101"}},
      {"GE of a lower number with more digits",
       &vyioCursor::FetchGE,
       "0100",
       vyioStatus::Success,
       {"100", "101", "999"}},
      {"GE of an empty text", &vyioCursor::FetchGE, "", vyioStatus::Success, {"1", "2", "07"}},
      {"GT passes every record of the key", &vyioCursor::FetchGT, "10", vyioStatus::Success, {"11", "99", "100"}},
      {"GT of a number's other text", &vyioCursor::FetchGT, "07", vyioStatus::Success, {"7", "9", "10"}},
      {"GT of the last", &vyioCursor::FetchGT, "1000", vyioStatus::EndOfFile, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cursor.Clear();
    row.job = QStringLiteral("7");
    row.entry = QString::fromLatin1(c.entry);
    ASSERT_EQ((cursor.*c.fetch)(false), c.status);
    if (c.status != vyioStatus::Success) continue;
    QStringList read{row.note.Format()};
    while (read.size() < c.then.size() && cursor.FetchNext() == vyioStatus::Success) read << row.note.Format();
    EXPECT_EQ(read, c.then);
  }
  // FetchPrev from a record found by key goes back by number too.
  cursor.Clear();
  row.job = QStringLiteral("7");
  row.entry = QStringLiteral("100");
  ASSERT_EQ(cursor.FetchEQ(), vyioStatus::Success);
  ASSERT_EQ(cursor.FetchPrev(), vyioStatus::Success);
  EXPECT_EQ(row.note.Format(), "99");
}

// Thousands of records read in the read-ahead batches of a scan, both ways,
// with bookmarks that order as the scan does.
TEST_F(NumberTextKeys, ALongScanStaysInNumberOrderAndItsBookmarksSortSo) {
  constexpr int kCount = 3000;
  {
    // Written in one transaction.
    constexpr short kFillGroup = 41;
    vyioDataFile fill(0, 0, 0, kFillGroup);
    ASSERT_EQ(fill.OpenPrenamed(kCode), vyioStatus::Success);
    ASSERT_EQ(xio_start_transaction(kFillGroup), vyioStatus::Success);
    vyioCursor writer(fill, kEntries, kByEntry);
    Entry row;
    row.Bind(writer);
    for (int n = 0; n < kCount; ++n) {
      const int entry = n * 7919 % kCount + 1;  // every number from 1 to kCount, scattered
      writer.Initialize();
      row.entry = QString::number(entry);
      row.job = QStringLiteral("9");
      row.note = QString::number(entry);
      ASSERT_EQ(writer.Insert(), vyioStatus::Success);
    }
    ASSERT_EQ(xio_commit_transaction(kFillGroup), vyioStatus::Success);
  }
  vyioCursor cursor(file_, kEntries, kByJob);
  Entry row;
  row.Bind(cursor);
  std::vector<vyioBookmark> marks;
  int expected = 0;
  for (auto s = cursor.FetchFirst(); s == vyioStatus::Success; s = cursor.FetchNext()) {
    ASSERT_EQ(row.entry.Format().toInt(), ++expected);
    marks.emplace_back(cursor, false);
  }
  EXPECT_EQ(expected, kCount);
  EXPECT_TRUE(std::is_sorted(marks.begin(), marks.end()));
  EXPECT_TRUE(marks[8] < marks[9]) << "9 before 10";
  EXPECT_FALSE(marks[9] < marks[8]);
  for (auto s = cursor.FetchLast(); s == vyioStatus::Success; s = cursor.FetchPrev())
    ASSERT_EQ(row.entry.Format().toInt(), expected--);
  EXPECT_EQ(expected, 0);
}

// A record that fails a condition checked in C++ (a call-back's) is passed
// over, and the scan goes on after it in number order.
TEST_F(NumberTextKeys, RecordsThatFailAConditionArePassedOverInNumberOrder) {
  AddMixedDigits();
  vyioCursor cursor(file_, kEntries, kByJob);
  Entry row;
  row.Bind(cursor);
  KeepToJob(cursor, "7");
  xc_init_def setup;
  setup.fileNum = file_.FileNum();
  setup.table = kEntries;
  // Only the notes of three characters or more.
  setup.callback = [](vyioCursor* candidate, QString& text) {
    vyAlpha note;
    candidate->GetColumnData("NOTE", note);
    text = note.Format().size() >= 3 ? QStringLiteral("keep") : QString();
    return 1;
  };
  const short handle = xc_init_conditions(setup, true);
  ASSERT_NE(handle, 0);
  conditions_.push_back(handle);
  xc_cond_def keep;
  keep.source = XC_SOURCE_CALLBACK;
  keep.column = "NOTE";
  keep.compare = XC_EQ;
  keep.text = QStringLiteral("keep");
  vyioConditionList list;
  list.Add(keep);
  ASSERT_EQ(xc_put_conditions(handle, list), 0);
  ASSERT_EQ(cursor.AttachCondition(handle, true, false, vyioCursor::ConditionAnd), vyioStatus::Success);
  const QStringList kept = {"10++", "100", "101", "999", "1000"};
  const auto [forward, backward] = Walk(cursor, row);
  EXPECT_EQ(forward, kept);
  EXPECT_EQ(backward, kept);
}

// Every seek of the number order is a search of an SQL index of the file,
// with no scan of the table and no sort: a fetch costs the same however
// many records the file holds.
TEST_F(NumberTextKeys, AnSqlIndexOfTheFileServesEverySeek) {
  AddMixedDigits();
  const OtherConnection raw(Path());
  using Seek = vyioKeyOrder::Seek;
  struct Index {
    QStringList columns;
    bool unique;
    QByteArray range;  // as a job's range adds it
  };
  const Index indexes[] = {{{"JOB", "ENTRY"}, false, " AND \"JOB\" >= ? AND \"JOB\" <= ?"},
                           {{"ENTRY"}, false, ""},
                           {{"ENTRY", "NOTE"}, true, ""}};
  for (const Index& index : indexes) {
    const vyioKeyOrder order(index.columns, index.unique, {"ENTRY"});
    ASSERT_FALSE(order.Plain());
    for (const Seek seek :
         {Seek::First, Seek::Last, Seek::Next, Seek::Prev, Seek::EQ, Seek::GE, Seek::GT, Seek::EQNext}) {
      for (const vyioKeyOrder::Arm& arm : order.Arms(seek)) {
        const QByteArray sql = "SELECT \"_vyrow\", \"NOTE\" FROM \"ENTRIES\" WHERE 1" + arm.where + index.range +
                               " ORDER BY " + arm.order + " LIMIT ?";
        const QString plan = raw.Plan(sql);
        SCOPED_TRACE(sql.toStdString());
        // A seek from a key searches an index; a read from either end
        // walks one from there.
        const bool fromKey = !arm.where.isEmpty() || !index.range.isEmpty();
        EXPECT_TRUE(
            plan.startsWith(fromKey ? QStringLiteral("SEARCH ENTRIES USING ") : QStringLiteral("SCAN ENTRIES USING ")))
            << plan.toStdString();
        EXPECT_TRUE(plan.contains(QStringLiteral("INDEX ENTRIES_k"))) << plan.toStdString();
        EXPECT_FALSE(plan.contains(QStringLiteral("TEMP B-TREE"))) << plan.toStdString();
      }
    }
  }
}

TEST_F(NumberTextKeys, AFileMadeWithoutItsSqlIndexGetsItFromItsFirstWriterAndIsReadInNumberOrderBefore) {
  AddMixedDigits();
  const QString keys =
      OtherConnection(Path()).Rows("SELECT tnum || ':' || inum || ':' || fnum FROM vyio_keys ORDER BY 1");
  file_.Close();
  vyioGroups::ForgetFile(Path());
  const QString indexes =
      QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE '%bynumber' ORDER BY 1");
  EXPECT_EQ(OtherConnection(Path()).Rows(indexes), "ENTRIES_k0_bynumber|ENTRIES_k1_bynumber|ENTRIES_k2_bynumber");
  // As a file made before the number order: the SQL indexes are not there.
  OtherConnection(Path()).Rows("DROP INDEX ENTRIES_k1_bynumber");
  OtherConnection(Path()).Rows("DROP INDEX ENTRIES_k2_bynumber");
  ASSERT_EQ(OtherConnection(Path()).Rows(indexes), "ENTRIES_k0_bynumber");

  {
    vyioDataFile reader(1, 0, 0, 0);
    ASSERT_EQ(reader.OpenPrenamed(kCode), vyioStatus::Success);
    vyioCursor cursor(reader, kEntries, kByJob);
    Entry row;
    row.Bind(cursor);
    QStringList notes;
    row.job = QStringLiteral("7");
    row.entry = QString();
    for (auto s = cursor.FetchGE(); s == vyioStatus::Success && row.job.Format() == "7"; s = cursor.FetchNext())
      notes << row.note.Format();
    EXPECT_EQ(notes, kJob7InOrder);
  }
  vyioGroups::ForgetFile(Path());
  EXPECT_EQ(OtherConnection(Path()).Rows(indexes), "ENTRIES_k0_bynumber") << "a reader changes nothing";

  ASSERT_EQ(file_.OpenPrenamed(kCode), vyioStatus::Success);
  EXPECT_EQ(OtherConnection(Path()).Rows(indexes), "ENTRIES_k0_bynumber|ENTRIES_k1_bynumber|ENTRIES_k2_bynumber");
  EXPECT_EQ(OtherConnection(Path()).Rows("SELECT tnum || ':' || inum || ':' || fnum FROM vyio_keys ORDER BY 1"), keys)
      << "the file's definitions stay as they were";
}

// The key order compares as SQLite orders the same terms, whatever the
// texts hold, so that bookmarks and fetches agree.
TEST(NumberTextOrder, ComparesAsSqliteCastsAndOrders) {
  const QStringList texts = {"",
                             "0",
                             "7",
                             "07",
                             "10",
                             "9",
                             "-3",
                             " 12",
                             "\t12",
                             "12abc",
                             "abc",
                             "1e5",
                             "+5",
                             "- 5",
                             "12.9",
                             "0x10",
                             "-0012",
                             "99999999999999999999",
                             "-99999999999999999999",
                             "9223372036854775807",
                             "9223372036854775808",
                             "-9223372036854775808",
                             "00000000000000000000001"};
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  sqlite3_exec(db, "CREATE TABLE t(x TEXT NOT NULL)", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?)", -1, &insert, nullptr);
  for (const QString& text : texts) {
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(insert, 1, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_stmt* cast = nullptr;
  sqlite3_prepare_v2(db, "SELECT x, CAST(x AS INTEGER) FROM t ORDER BY CAST(x AS INTEGER), x", -1, &cast, nullptr);
  QStringList sqliteOrder;
  while (sqlite3_step(cast) == SQLITE_ROW) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(cast, 0)));
    EXPECT_EQ(vyioLeadingInteger(text), sqlite3_column_int64(cast, 1)) << text.toStdString();
    sqliteOrder << text;
  }
  sqlite3_finalize(cast);
  sqlite3_close(db);

  const vyioKeyOrder order({"X"}, false, {"X"});
  QStringList ours = texts;
  std::sort(ours.begin(), ours.end(), [&order](const QString& a, const QString& b) {
    return order.Compare({vyioValue::FromText(a)}, {vyioValue::FromText(b)}) < 0;
  });
  EXPECT_EQ(ours, sqliteOrder);
}

}  // namespace numbertextkeys
