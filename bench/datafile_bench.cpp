// The data-file layer beside raw SQLite, five pairs: insert in a
// transaction, FetchEQ, a FetchNext scan, a fetch with record lock, and a
// committed transaction group of 20 rows over two files.
// Each pair does the same work on the same table: the raw side binds and
// reads the same columns into the same Qt values and, for the locked fetch,
// takes the same byte-range lock.  Both sides of the insert pair insert the
// same number of rows (kInserts) into the same table in one transaction
// that is rolled back, so that each grows the table to the same size.  The
// layer's scan reads in short read transactions (at most 1,024 rows each),
// so that a writer never waits long for a reader: its ratio is printed
// against a raw reader that obeys the same rule (a read transaction per
// 1,024 rows, taken up after the last key read) beside the bare raw reader
// that holds one statement across the whole table.  At the end each pair's
// medians and ratios (layer / raw, wall and CPU) are printed.  The raw side
// uses the layer's journal settings (a rollback journal with
// synchronous=FULL; the group's two files attached to one connection).  A
// third side of the group pair commits the two files one after the other
// in WAL mode, as the layer once did, so the cost of an atomic commit
// across files is printed too.  The layer's sides count the looks at files
// (the stat family) an iteration makes: a look at a file's name as reads or
// writes begin on it, never one a row.

#include "vycommon/cursor.h"
#include "vycommon/datetime.h"
#include "vycommon/dictionary.h"
#include "vycommon/paths.h"
#include "vycommon/textvalues.h"
#include "vycommon/xio.h"
#include "ratioreporter.h"
#include "statcount.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <map>
#include <random>
#include <sqlite3.h>
#include <unistd.h>

namespace {

constexpr short kTable = 1;
constexpr long kRows = 20000;
// Rows each side of the insert pair inserts per repetition.
constexpr long kInserts = 20000;
// Rows a raw read transaction of the scan takes at most, as the layer's.
constexpr int kScanBatch = 1024;

void DeclareBenchKind(const char* code, const char* baseName) {
  vyioFileDecl decl;
  decl.code = code;
  decl.baseName = baseName;
  vyioTableDecl table;
  table.number = kTable;
  table.name = "ROWS";
  table.columns = {vyioColumnDecl::Long("ID"),        vyioColumnDecl::Alpha("NAME"),  vyioColumnDecl::Alpha("CITY"),
                   vyioColumnDecl::Short("AGE"),      vyioColumnDecl::Double("AMOUNT", 2),
                   vyioColumnDecl::Date("DUE"),       vyioColumnDecl::Bool("DONE")};
  table.indexes = {{0, {"ID"}, true}, {1, {"CITY", "NAME"}, false}};
  decl.tables = {table};
  vyioFileKinds::Declare(decl);
}

// One row as bound values.
struct Row {
  vyNum<long> id;
  vyAlpha name;
  vyAlpha city;
  vyNum<short> age;
  vyDouble amount{0.0, 2};
  vyDate due;
  vyBool done;
  void Bind(vyioCursor& cursor) {
    cursor.AttachColumn("ID", id);
    cursor.AttachColumn("NAME", name);
    cursor.AttachColumn("CITY", city);
    cursor.AttachColumn("AGE", age);
    cursor.AttachColumn("AMOUNT", amount);
    cursor.AttachColumn("DUE", due);
    cursor.AttachColumn("DONE", done);
  }
  void Fill(long n) {
    id = n;
    name = QStringLiteral("Name %1").arg(n);
    city = QStringLiteral("City %1").arg(n % 97);
    age = static_cast<short>(n % 80);
    amount = n * 1.25;
    due = vyDate(1 + n % 12, 1 + n % 28, 2024);
    done = n % 2 == 0;
  }
};

// The same values as plain Qt values, for the raw side.
struct RawRow {
  qint64 id = 0;
  QString name;
  QString city;
  qint64 age = 0;
  double amount = 0;
  qint64 due = 0;
  bool done = false;
  void Read(sqlite3_stmt* s) {
    id = sqlite3_column_int64(s, 0);
    name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)), sqlite3_column_bytes(s, 1));
    city = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)), sqlite3_column_bytes(s, 2));
    age = sqlite3_column_int64(s, 3);
    amount = sqlite3_column_double(s, 4) / 100.0;
    due = sqlite3_column_int64(s, 5);
    done = sqlite3_column_int64(s, 6) != 0;
  }
  void Bind(sqlite3_stmt* s, long n) {
    const QByteArray nameText = QStringLiteral("Name %1").arg(n).toUtf8();
    const QByteArray cityText = QStringLiteral("City %1").arg(n % 97).toUtf8();
    sqlite3_bind_int64(s, 1, n);
    sqlite3_bind_text(s, 2, nameText.constData(), static_cast<int>(nameText.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 3, cityText.constData(), static_cast<int>(cityText.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 4, n % 80);
    sqlite3_bind_double(s, 5, std::round(n * 1.25 * 100.0));
    sqlite3_bind_int64(s, 6, 20240000 + (1 + n % 12) * 100 + 1 + n % 28);
    sqlite3_bind_int64(s, 7, n % 2 == 0 ? 1 : 0);
  }
};

// A data folder with a table of kRows rows, shared by all benchmarks.
class Fixture {
 public:
  static Fixture& Get() {
    static Fixture fixture;
    return fixture;
  }
  vyioDataFile& File() { return file_; }
  sqlite3* Raw() { return raw_; }
  const QString& Path() const { return path_; }
  QString Folder() const { return folder_.path(); }
  std::vector<long> Keys(size_t count) {
    std::mt19937 random(7);
    std::uniform_int_distribution<long> pick(1, kRows);
    std::vector<long> keys(count);
    for (auto& key : keys) key = pick(random);
    return keys;
  }

 private:
  Fixture() {
    DeclareBenchKind("BNC", "bench");
    vyPath::SetDataFolder(folder_.path());
    if (file_.OpenOrCreatePrenamed("BNC") != vyioStatus::Success) std::abort();
    xio_start_transaction(0);
    vyioCursor cursor(file_, kTable, 0);
    Row row;
    row.Bind(cursor);
    for (long n = 1; n <= kRows; ++n) {
      cursor.Initialize();
      row.Fill(n);
      if (cursor.Insert() != vyioStatus::Success) std::abort();
    }
    xio_commit_transaction(0);
    path_ = file_.Path();
    sqlite3_open_v2(path_.toLocal8Bit().constData(), &raw_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_exec(raw_, "PRAGMA journal_mode = TRUNCATE; PRAGMA synchronous = FULL;", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(raw_, 5000);
  }
  ~Fixture() { sqlite3_close_v2(raw_); }

  QTemporaryDir folder_;
  vyioDataFile file_;
  sqlite3* raw_ = nullptr;
  QString path_;
};

const char* const kSelectColumns = "SELECT ID, NAME, CITY, AGE, AMOUNT, DUE, DONE FROM ROWS";

// Counts the looks at files made from here to the end of the benchmark, as
// "looks" an iteration.
class LooksCounted {
 public:
  explicit LooksCounted(benchmark::State& state) : state_(state), before_(statcount::Looks()) {}
  ~LooksCounted() {
    state_.counters["looks"] =
        benchmark::Counter(double(statcount::Looks() - before_), benchmark::Counter::kAvgIterations);
  }
  LooksCounted(const LooksCounted&) = delete;
  LooksCounted& operator=(const LooksCounted&) = delete;

 private:
  benchmark::State& state_;
  const long long before_;
};

sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) std::abort();
  return stmt;
}

// ---- insert in a transaction

void Layer_InsertInTransaction(benchmark::State& state) {
  auto& fixture = Fixture::Get();
  vyioCursor cursor(fixture.File(), kTable, 0);
  Row row;
  row.Bind(cursor);
  long n = 1000000;
  xio_start_transaction(0);
  const LooksCounted looks(state);
  for (auto _ : state) {
    cursor.Initialize();
    row.Fill(++n);
    if (cursor.Insert() != vyioStatus::Success) state.SkipWithError("insert failed");
  }
  xio_rollback_transaction(0);
}

void Raw_InsertInTransaction(benchmark::State& state) {
  sqlite3* db = Fixture::Get().Raw();
  sqlite3_stmt* insert = Prepare(db, "INSERT INTO ROWS(ID, NAME, CITY, AGE, AMOUNT, DUE, DONE) VALUES(?,?,?,?,?,?,?)");
  long n = 2000000;
  RawRow row;
  sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  for (auto _ : state) {
    row.Bind(insert, ++n);
    if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError("insert failed");
    sqlite3_reset(insert);
  }
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_finalize(insert);
}

// ---- FetchEQ

// FetchEQ of random keys, with or without record lock.
void LayerFetchEQ(benchmark::State& state, bool lock) {
  auto& fixture = Fixture::Get();
  const auto keys = fixture.Keys(4096);
  vyioCursor cursor(fixture.File(), kTable, 0);
  Row row;
  row.Bind(cursor);
  size_t i = 0;
  const LooksCounted looks(state);
  for (auto _ : state) {
    row.id = keys[i++ & 4095];
    if (cursor.FetchEQ(lock) != vyioStatus::Success) state.SkipWithError("not fetched");
    benchmark::DoNotOptimize(row.name);
  }
  cursor.Unlock(vyioCursor::UnlockAll);
}

void Layer_FetchEQ(benchmark::State& state) { LayerFetchEQ(state, false); }

void Raw_FetchEQ(benchmark::State& state) {
  auto& fixture = Fixture::Get();
  const auto keys = fixture.Keys(4096);
  sqlite3_stmt* select = Prepare(fixture.Raw(), (QByteArray(kSelectColumns) + " WHERE ID = ?").constData());
  RawRow row;
  size_t i = 0;
  for (auto _ : state) {
    sqlite3_bind_int64(select, 1, keys[i++ & 4095]);
    if (sqlite3_step(select) != SQLITE_ROW) state.SkipWithError("not found");
    row.Read(select);
    sqlite3_reset(select);
    benchmark::DoNotOptimize(row.name);
  }
  sqlite3_finalize(select);
}

// ---- FetchNext scan

void Layer_FetchNextScan(benchmark::State& state) {
  auto& fixture = Fixture::Get();
  vyioCursor cursor(fixture.File(), kTable, 0);
  Row row;
  row.Bind(cursor);
  cursor.FetchFirst(false);
  const LooksCounted looks(state);
  for (auto _ : state) {
    if (cursor.FetchNext(false) != vyioStatus::Success) cursor.FetchFirst(false);
    benchmark::DoNotOptimize(row.name);
  }
}

void Raw_FetchNextScan(benchmark::State& state) {
  auto& fixture = Fixture::Get();
  sqlite3_stmt* scan = Prepare(fixture.Raw(), (QByteArray(kSelectColumns) + " ORDER BY ID").constData());
  RawRow row;
  for (auto _ : state) {
    if (sqlite3_step(scan) != SQLITE_ROW) {
      sqlite3_reset(scan);
      sqlite3_step(scan);
    }
    row.Read(scan);
    benchmark::DoNotOptimize(row.name);
  }
  sqlite3_finalize(scan);
}

// A raw reader under the layer's rule: each read transaction takes at most
// kScanBatch rows, and the next one starts after the last key read.
void RawShortReads_FetchNextScan(benchmark::State& state) {
  auto& fixture = Fixture::Get();
  sqlite3_stmt* scan = Prepare(fixture.Raw(), (QByteArray(kSelectColumns) + " WHERE ID > ? ORDER BY ID LIMIT " +
                                               QByteArray::number(kScanBatch))
                                                  .constData());
  RawRow row;
  int inBatch = 0;
  sqlite3_bind_int64(scan, 1, 0);
  for (auto _ : state) {
    if (inBatch == kScanBatch || sqlite3_step(scan) != SQLITE_ROW) {
      // The batch is done (or the table): its read transaction ends, and
      // the next starts after the last key (or from the start again).
      const qint64 after = inBatch == kScanBatch ? row.id : 0;
      sqlite3_reset(scan);
      sqlite3_bind_int64(scan, 1, after);
      inBatch = 0;
      if (sqlite3_step(scan) != SQLITE_ROW) {
        sqlite3_reset(scan);
        sqlite3_bind_int64(scan, 1, 0);
        sqlite3_step(scan);
      }
    }
    ++inBatch;
    row.Read(scan);
    benchmark::DoNotOptimize(row.name);
  }
  sqlite3_finalize(scan);
}

// ---- fetch with record lock

void Layer_FetchEQLocked(benchmark::State& state) { LayerFetchEQ(state, true); }

bool ByteLock(int fd, short type, off_t offset) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = offset;
  lock.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// The raw side does what a correct locked fetch must: find the record, lock
// it, and read it again under the lock (another user may have changed it in
// between); RawNoReread_ leaves out the second read, for comparison.
void RawLockedFetch(benchmark::State& state, bool readAgain) {
  auto& fixture = Fixture::Get();
  const auto keys = fixture.Keys(4096);
  sqlite3_stmt* select =
      Prepare(fixture.Raw(), "SELECT _vyrow, ID, NAME, CITY, AGE, AMOUNT, DUE, DONE FROM ROWS WHERE ID = ?");
  sqlite3_stmt* again =
      Prepare(fixture.Raw(), "SELECT _vyrow, ID, NAME, CITY, AGE, AMOUNT, DUE, DONE FROM ROWS WHERE _vyrow = ?");
  const int fd = ::open((fixture.Path() + ".raw-lck").toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  RawRow row;
  off_t held = -1;
  size_t i = 0;
  for (auto _ : state) {
    sqlite3_bind_int64(select, 1, keys[i++ & 4095]);
    if (sqlite3_step(select) != SQLITE_ROW) state.SkipWithError("not found");
    const qint64 rowId = sqlite3_column_int64(select, 0);
    sqlite3_stmt* source = select;
    const off_t offset = (off_t(kTable) + 1) << 40 | rowId;
    if (!ByteLock(fd, F_WRLCK, offset)) state.SkipWithError("not locked");
    if (held >= 0 && held != offset) ByteLock(fd, F_UNLCK, held);
    held = offset;
    if (readAgain) {
      sqlite3_reset(select);
      sqlite3_bind_int64(again, 1, rowId);
      if (sqlite3_step(again) != SQLITE_ROW) state.SkipWithError("gone");
      source = again;
    }
    row.id = sqlite3_column_int64(source, 1);
    row.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(source, 2)));
    row.city = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(source, 3)));
    row.age = sqlite3_column_int64(source, 4);
    row.amount = sqlite3_column_double(source, 5) / 100.0;
    row.due = sqlite3_column_int64(source, 6);
    row.done = sqlite3_column_int64(source, 7) != 0;
    sqlite3_reset(source);
    sqlite3_reset(select);
    benchmark::DoNotOptimize(row.name);
  }
  ::close(fd);
  sqlite3_finalize(again);
  sqlite3_finalize(select);
}

void Raw_FetchEQLocked(benchmark::State& state) { RawLockedFetch(state, true); }
void RawNoReread_FetchEQLocked(benchmark::State& state) { RawLockedFetch(state, false); }

// ---- a committed group of 20 rows over two files

constexpr short kGroup = 40;
constexpr int kRowsPerFile = 10;

const char* const kInsertColumns = "(ID, NAME, CITY, AGE, AMOUNT, DUE, DONE) VALUES(?,?,?,?,?,?,?)";

// Opens (the first time: makes) the group's two files in the benchmark's
// folder, so that either side of the pair may run first.
void OpenGroupFiles(vyioDataFile& first, vyioDataFile& second) {
  Fixture::Get();
  DeclareBenchKind("BGA", "groupa");
  DeclareBenchKind("BGB", "groupb");
  if (first.OpenOrCreatePrenamed("BGA") != vyioStatus::Success ||
      second.OpenOrCreatePrenamed("BGB") != vyioStatus::Success)
    std::abort();
}

void Layer_CommittedGroup(benchmark::State& state) {
  vyioDataFile first(0, 0, 0, kGroup);
  vyioDataFile second(0, 0, 0, kGroup);
  OpenGroupFiles(first, second);
  vyioCursor cursors[] = {vyioCursor(first, kTable, 0), vyioCursor(second, kTable, 0)};
  Row row;
  static long n = 3000000;  // the benchmark runs again; keys stay new
  for (auto _ : state) {
    if (xio_start_transaction(kGroup) != vyioStatus::Success) state.SkipWithError("not started");
    for (auto& cursor : cursors) {
      row.Bind(cursor);
      for (int i = 0; i < kRowsPerFile; ++i) {
        cursor.Initialize();
        row.Fill(++n);
        if (cursor.Insert() != vyioStatus::Success) state.SkipWithError("insert failed");
      }
    }
    if (xio_commit_transaction(kGroup) != vyioStatus::Success) state.SkipWithError("not committed");
  }
}

// The same files attached to one raw connection, whose main database is an
// empty file beside them (as the layer's is).
void Raw_CommittedGroup(benchmark::State& state) {
  {
    vyioDataFile first(0, 0, 0, kGroup);
    vyioDataFile second(0, 0, 0, kGroup);
    OpenGroupFiles(first, second);
  }
  const QDir folder(Fixture::Get().Folder());
  sqlite3* db = nullptr;
  sqlite3_open_v2(folder.filePath("raw-anchor").toUtf8().constData(), &db,
                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  const QByteArray attach = "ATTACH '" + folder.filePath("groupa.bga").toUtf8() + "' AS a; ATTACH '" +
                            folder.filePath("groupb.bgb").toUtf8() + "' AS b;";
  if (sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
  sqlite3_exec(db,
               "PRAGMA a.journal_mode = TRUNCATE; PRAGMA b.journal_mode = TRUNCATE;"
               "PRAGMA a.synchronous = FULL; PRAGMA b.synchronous = FULL; PRAGMA main.synchronous = FULL;",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* inserts[] = {Prepare(db, (QByteArray("INSERT INTO a.ROWS") + kInsertColumns).constData()),
                             Prepare(db, (QByteArray("INSERT INTO b.ROWS") + kInsertColumns).constData())};
  RawRow row;
  static long n = 4000000;  // the benchmark runs again; keys stay new
  for (auto _ : state) {
    sqlite3_exec(db, "BEGIN; DELETE FROM a.ROWS WHERE 0; DELETE FROM b.ROWS WHERE 0;", nullptr, nullptr, nullptr);
    for (sqlite3_stmt* insert : inserts) {
      for (int i = 0; i < kRowsPerFile; ++i) {
        row.Bind(insert, ++n);
        if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError("insert failed");
        sqlite3_reset(insert);
      }
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) state.SkipWithError("not committed");
  }
  for (sqlite3_stmt* insert : inserts) sqlite3_finalize(insert);
  sqlite3_close_v2(db);
}

// Two files in WAL mode, each committed on its own connection: not atomic
// across the files, the way the layer committed a group before.
void RawWal_CommittedGroup(benchmark::State& state) {
  const QDir folder(Fixture::Get().Folder());
  sqlite3* files[2] = {};
  sqlite3_stmt* inserts[2] = {};
  for (int f = 0; f < 2; ++f) {
    const QByteArray path = folder.filePath(QStringLiteral("wal%1.db").arg(f)).toUtf8();
    sqlite3_open_v2(path.constData(), &files[f], SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    sqlite3_exec(files[f],
                 "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;"
                 "CREATE TABLE IF NOT EXISTS ROWS(\"_vyrow\" INTEGER PRIMARY KEY AUTOINCREMENT,"
                 " ID INTEGER NOT NULL DEFAULT 0, NAME TEXT NOT NULL DEFAULT '', CITY TEXT NOT NULL DEFAULT '',"
                 " AGE INTEGER NOT NULL DEFAULT 0, AMOUNT REAL NOT NULL DEFAULT 0, DUE INTEGER NOT NULL DEFAULT 0,"
                 " DONE INTEGER NOT NULL DEFAULT 0);"
                 "CREATE UNIQUE INDEX IF NOT EXISTS ROWS_k0 ON ROWS(ID);"
                 "CREATE INDEX IF NOT EXISTS ROWS_k1 ON ROWS(CITY, NAME);",
                 nullptr, nullptr, nullptr);
    inserts[f] = Prepare(files[f], (QByteArray("INSERT INTO ROWS") + kInsertColumns).constData());
  }
  RawRow row;
  static long n = 5000000;  // the benchmark runs again; keys stay new
  for (auto _ : state) {
    for (int f = 0; f < 2; ++f) sqlite3_exec(files[f], "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (int f = 0; f < 2; ++f) {
      for (int i = 0; i < kRowsPerFile; ++i) {
        row.Bind(inserts[f], ++n);
        if (sqlite3_step(inserts[f]) != SQLITE_DONE) state.SkipWithError("insert failed");
        sqlite3_reset(inserts[f]);
      }
    }
    for (int f = 0; f < 2; ++f)
      if (sqlite3_exec(files[f], "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) state.SkipWithError("commit");
  }
  for (int f = 0; f < 2; ++f) {
    sqlite3_finalize(inserts[f]);
    sqlite3_close_v2(files[f]);
  }
}

BENCHMARK(Layer_InsertInTransaction)->Iterations(kInserts);
BENCHMARK(Raw_InsertInTransaction)->Iterations(kInserts);
BENCHMARK(Layer_FetchEQ);
BENCHMARK(Raw_FetchEQ);
BENCHMARK(Layer_FetchNextScan);
BENCHMARK(Raw_FetchNextScan);
BENCHMARK(RawShortReads_FetchNextScan);
BENCHMARK(Layer_FetchEQLocked);
BENCHMARK(Raw_FetchEQLocked);
BENCHMARK(RawNoReread_FetchEQLocked);
BENCHMARK(Layer_CommittedGroup);
BENCHMARK(Raw_CommittedGroup);
BENCHMARK(RawWal_CommittedGroup);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nlayer / raw SQLite, medians in ns (goal: at most 1.5; the scan at most 1.25)\n");
  for (const char* pair : {"InsertInTransaction", "FetchEQ", "FetchNextScan", "FetchEQLocked", "CommittedGroup"})
    reporter.PrintPair(pair, std::string("Layer_") + pair, std::string("Raw_") + pair);
  reporter.PrintPair("FetchNextScan, raw in short reads", "Layer_FetchNextScan", "RawShortReads_FetchNextScan");
  std::printf("  (the scan's raw side above holds one statement across the table; the one in short reads takes a\n"
              "   read transaction per %d rows, as the layer must)\n",
              kScanBatch);
  reporter.PrintPair("FetchEQLocked, raw not reading again", "Layer_FetchEQLocked", "RawNoReread_FetchEQLocked");
  reporter.PrintPair("raw group atomic / two WAL commits", "Raw_CommittedGroup", "RawWal_CommittedGroup");
  benchmark::Shutdown();
  return 0;
}
