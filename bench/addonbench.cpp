/*
 * Builds the temporary environment the add-on benchmarks run in and supplies the raw SQLite side
 * of the comparison. Constructing a Folder points the registry, state and data paths into a
 * temporary directory, starts COM, registers the servers and then writes the seed through the
 * data-file layer. OpenRaw opens that same file directly, so both sides read identical rows.
 * EventFilter creates COM objects, so a Folder has to exist before it is called.
 */
#include "addonbench.h"

#include "com/bstr.h"
#include "com/runtime.h"
#include "com/variant.h"
#include "core/records/datafiledecls.h"
#include "vycommon/cursor.h"
#include "vycommon/datafile.h"
#include "vycommon/dictionary.h"
#include "vycommon/paths.h"
#include "vycommon/values.h"
#include "vycommon/xio.h"

#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace addonbench {
namespace {

constexpr short kAddonTable = 20;
constexpr short kSeedGroup = 5;

void WriteSeed(const Seed& seed) {
  qzDeclareDataFiles();
  {
    // The inner scope destroys this object before the pool reference below opens the file by
    // table.
    vyioDataFile created;
    Require(created.OpenOrCreatePrenamed(QStringLiteral("QZD")) == vyioStatus::Success, "create QZD");
  }
  vyioDataFilePoolReference file(0);
  Require(file.OpenPrenamedByTable(QStringLiteral("QZD"), kAddonTable, 0, 0, 0, kSeedGroup) == vyioStatus::Success,
          "open QZD");
  vyioCursor cursor(file, kAddonTable, 0);
  // One transaction spans all inserts, so the seed costs a single commit instead of one per
  // add-on.
  xio_start_transaction(kSeedGroup);
  for (long i = 1; i <= seed.addons; ++i) {
    cursor.Initialize();
    cursor.SetColumnData(QStringLiteral("AINDEX"), vyNum<long>(i));
    cursor.SetColumnData(QStringLiteral("AJOBID"), vyNum<long>(1));
    // With 10 events, ids 1 to 10 get events 1 to 10 and id 11 starts again at 1. The count is a
    // divisor, so it must not be 0.
    cursor.SetColumnData(QStringLiteral("ACEID"), vyNum<long>(1 + (i - 1) % seed.events));
    cursor.SetColumnData(QStringLiteral("ASEQ"), vyDouble(static_cast<double>(i)));
    Require(cursor.Insert() == vyioStatus::Success, "insert");
  }
  Require(xio_commit_transaction(kSeedGroup) == vyioStatus::Success, "commit");
}

}  // namespace

// Being a function and not an assert macro, it evaluates its argument in every build, so callers
// can put the set-up call itself inside.
void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "benchmark set-up failed: %s\n", what);
  std::abort();
}

Folder::Folder(const Seed& seed) {
  qputenv("VY_REGISTRY_ROOT", QDir(root_.path()).filePath("registry").toUtf8());
  qputenv("VY_STATE_DIR", QDir(root_.path()).filePath("state").toUtf8());
  dataFolder_ = QDir(root_.path()).filePath("data");
  QDir().mkpath(dataFolder_);
  vyPath::SetDataFolder(dataFolder_);
  Require(SUCCEEDED(CoInitialize(nullptr)), "CoInitialize");
  // The servers are looked up beside the executable, which needs a QCoreApplication to exist
  // already.
  const QDir bin(QCoreApplication::applicationDirPath());
  for (const char* server : {"VYOrmoSuiteManager", "vyComUtils", "vyEventLogger", "vyMiddleLayer",
                             "vyMiddleLayerErrors", "vyDataFileManager", "Alterstore"}) {
    Require(SUCCEEDED(RegisterServerLibrary(bin.filePath(QString::fromLatin1(server) + ".so"))), server);
  }
  WriteSeed(seed);
}

QString Folder::DocumentPath() const {
  return QDir(dataFolder_).filePath(vyioFileKinds::FileName(QStringLiteral("QZD")));
}

sqlite3* Folder::OpenRaw() const {
  const QString path = DocumentPath();
  sqlite3* raw = nullptr;
  // Without SQLITE_OPEN_CREATE a wrong path fails here instead of yielding an empty database.
  // NOMUTEX means one thread at a time may use the connection.
  Require(sqlite3_open_v2(path.toLocal8Bit().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                          nullptr) == SQLITE_OK,
          "raw connection");
  // Waits up to 5 seconds for a lock held by another connection before reporting busy.
  sqlite3_busy_timeout(raw, 5000);
  // The layer's journal settings: a rollback journal truncated at commit,
  // synchronous=FULL.
  Require(sqlite3_exec(raw, "PRAGMA journal_mode = TRUNCATE; PRAGMA synchronous = FULL;", nullptr, nullptr, nullptr) ==
              SQLITE_OK,
          "raw journal settings");
  return raw;
}

CComPtr<vyMiddleLayer::IFilterItemCollection> EventFilter(long event) {
  CComPtr<vyMiddleLayer::IFilterItemCollection> filter;
  CComPtr<vyMiddleLayer::IFilterItem> item;
  Require(SUCCEEDED(CoCreateInstance(vyMiddleLayer::CLSID_FilterItemCollection, nullptr, CLSCTX_ALL, &filter)) &&
              SUCCEEDED(CoCreateInstance(vyMiddleLayer::CLSID_FilterItem, nullptr, CLSCTX_ALL, &item)),
          "filter");
  item->put_PropertyName(CComBSTR(QStringLiteral("ChangeEventID")));
  item->put_Value(CComVariant(event));
  long index = 0;
  filter->Add(item, &index);
  return filter;
}

sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  // The SQL text doubles as the failure message. The caller finalizes the statement.
  Require(sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) == SQLITE_OK, sql);
  return stmt;
}

}  // namespace addonbench
