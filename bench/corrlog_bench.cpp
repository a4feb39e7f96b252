// The correspondence log of a job with 100,000 entries, read as the log
// window reads it: the entry container sorted and filtered to the job, its
// rows taken through a windowed persistent-object data source.  Three
// rounds, each beside a raw SQLite query returning the same rows in the same
// run: opening the job's log to its first page, the log sorted by date, and
// a subject search.  As in the window, the opening makes a new container
// while the sort and the search go to the container the window holds.  The
// raw side keeps its prepared statement across rounds, as the layer keeps
// its own.  Goals: each under 3 times the raw query, the first page under
// 100 ms.  The medians and ratios (wall and CPU) are printed at the end.

#include "addonbench.h"
#include "business/corrlog/ICorrLogEntry.h"
#include "com/bstr.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "ratioreporter.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "suite/vyComUtils.h"
#include "suite/vyDataConnection.h"
#include "suite/vyFactoryManager.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "suite/vyObjectFactory.h"
#include "suite/vyOrmoSuiteManager.h"
#include "vycommon/cursor.h"
#include "vycommon/datafile.h"
#include "vycommon/datetime.h"
#include "vycommon/textvalues.h"
#include "vycommon/xio.h"
#include "vydm/podatasource.h"
#include "vyDataAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <sqlite3.h>

namespace {

using addonbench::Require;

constexpr long kEntries = 100000;
constexpr long kJob = 1;
constexpr long kOtherJob = 2;
constexpr short kLogTable = 26;
constexpr int kPage = 30;
const QStringList kWords = {"Roof", "Kestrel", "Civic", "Airport", "Library", "Tunnel", "Bridge", "Depot"};
const char* const kSearched = "kestrel";

// The log's rows: entry i of the job has a date that moves back and forth
// over two years, so that the date order differs from the id order.
void Seed() {
  vyioDataFilePoolReference file(0);
  Require(file.OpenPrenamedByTable(QStringLiteral("QZD"), kLogTable, 0, 0, 0, 5) == vyioStatus::Success, "open QZD");
  vyioCursor cursor(file, kLogTable, 0);
  xio_start_transaction(5);
  for (long i = 1; i <= kEntries + 1000; ++i) {
    cursor.Initialize();
    cursor.SetColumnData(QStringLiteral("CLID"), vyNum<long>(i));
    cursor.SetColumnData(QStringLiteral("CLJOBID"), vyNum<long>(i <= kEntries ? kJob : kOtherJob));
    cursor.SetColumnData(QStringLiteral("CLDATE"), vyDate::FromQDate(QDate(2024, 1, 1).addDays((i * 37) % 730)));
    cursor.SetColumnData(QStringLiteral("CLSUBJ"), vyText(QStringLiteral("%1 letter %2").arg(kWords[i % kWords.size()]).arg(i)));
    cursor.SetColumnData(QStringLiteral("CLETYPE"), vyNum<long>(1));
    Require(cursor.Insert() == vyioStatus::Success, "insert");
  }
  Require(xio_commit_transaction(5) == vyioStatus::Success, "commit");
}

// The folder, a factory manager over it, and a raw connection to its file.
class Fixture {
 public:
  static Fixture& Get() {
    static Fixture fixture;
    return fixture;
  }
  sqlite3* Raw() { return raw_; }

  CComPtr<vyMiddleLayerBusiness::IPersistentObjectSet> Container() {
    CComQIPtr<IObjectFactory> factory(manager_.p);
    CComPtr<vyMiddleLayerBusiness::IPersistentObjectSet> set;
    Require(factory && SUCCEEDED(factory->CreateObject(CLSID_CorrLogEntryContainer,
                                                       IIDOf<vyMiddleLayerBusiness::IPersistentObjectSet>,
                                                       reinterpret_cast<void**>(&set))),
            "container");
    CComQIPtr<vyFactoryManager::IRequireFactoryManager> needs(set.p);
    if (needs) Require(SUCCEEDED(needs->SetFactoryManager(manager_)), "container's factory manager");
    return set;
  }

 private:
  Fixture() : folder_({0, 1}) {
    const QDir bin(QCoreApplication::applicationDirPath());
    for (const char* server : {"vyKeyFactory", "Phrasebank", "Alterwise"})
      Require(SUCCEEDED(RegisterServerLibrary(bin.filePath(QString::fromLatin1(server) + ".so"))), server);
    Seed();
    Require(SUCCEEDED(CoCreateInstance(vyDataConnection::CLSID_DataConnection, nullptr, CLSCTX_ALL, &connection_)) &&
                SUCCEEDED(connection_->Connect(CComBSTR(folder_.DataFolder()))),
            "data connection");
    Require(SUCCEEDED(CoCreateInstance(vyOrmoSuiteManager::CLSID_SuiteManager, nullptr, CLSCTX_ALL, &suite_)) &&
                SUCCEEDED(suite_->put_DataConnection(connection_)) &&
                SUCCEEDED(suite_->GetFactoryManager(&manager_)),
            "factory manager");
    raw_ = folder_.OpenRaw();
  }

  addonbench::Folder folder_;
  CComPtr<IDataConnection> connection_;
  CComPtr<vyOrmoSuiteManager::ISuiteManager> suite_;
  CComPtr<IFactoryManager> manager_;
  sqlite3* raw_ = nullptr;
};

CComPtr<vyComUtils::IStringCollection> Names(std::initializer_list<const char*> names) {
  CComPtr<vyComUtils::IStringCollection> collection;
  Require(SUCCEEDED(CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &collection)), "names");
  long index = 0;
  for (const char* name : names) collection->Add(CComBSTR(QString::fromLatin1(name)), &index);
  return collection;
}

CComPtr<vyMiddleLayer::IFilterItemCollection> JobFilter(const char* searched) {
  CComPtr<vyMiddleLayer::IFilterItemCollection> filter;
  Require(SUCCEEDED(CoCreateInstance(vyMiddleLayer::CLSID_FilterItemCollection, nullptr, CLSCTX_ALL, &filter)), "filter");
  auto add = [&](const char* name, long join, const CComVariant& value) {
    CComPtr<vyMiddleLayer::IFilterItem> item;
    Require(SUCCEEDED(CoCreateInstance(vyMiddleLayer::CLSID_FilterItem, nullptr, CLSCTX_ALL, &item)), "item");
    long index = 0;
    item->put_JoinType(join);
    item->put_PropertyName(CComBSTR(QString::fromLatin1(name)));
    item->put_Operation(0);
    item->put_Value(value);
    filter->Add(item, &index);
  };
  add("JobID", 0, CComVariant(static_cast<LONG>(kJob)));
  if (searched) add("Subject", 1, CComVariant(QStringLiteral("%%1%").arg(QString::fromLatin1(searched))));
  return filter;
}

const QStringList kProperties = {"ID", "JobID", "Date", "Time", "FileName", "Subject", "Status", "DueBy",
                                 "Urgency", "CompletedOn", "Resolution", "Type", "SentVia", "Comments",
                                 "SpecSection", "AttachmentsExist", "FileLinksExist", "ToXML", "CcXML", "FromXML"};

std::map<std::string, QStringList> pages;

// The ids of the page the source shows.
QStringList PageIds(vydmPOBufferedDataSource& source) {
  QStringList ids;
  for (int row = 0; row < source.NumRows(); ++row) ids << source.RowValue(row, 0);
  return ids;
}

void SortByDate(vyMiddleLayerBusiness::IPersistentObjectSet* set) {
  CComQIPtr<vyMiddleLayer::ISupportSorting> sorting(set);
  Require(sorting && SUCCEEDED(sorting->put_Sort(Names({"JobID", "Date", "ID"}))), "sort");
}

void Filter(vyMiddleLayerBusiness::IPersistentObjectSet* set, const char* searched) {
  CComQIPtr<vyMiddleLayer::ISupportFiltering> filtering(set);
  Require(filtering && SUCCEEDED(filtering->put_Filter(JobFilter(searched))), "filter");
}

// The grid's source over the container, a page at a time.
class PageSource : public vydmPOBufferedDataSource {
 public:
  explicit PageSource(vyMiddleLayerBusiness::IPersistentObjectSet* set)
      : vydmPOBufferedDataSource(set, kProperties, IIDOf<ICorrLogEntry>) {
    SetWindowed(true);
    SetAutoNewRow(false);
    SetWindowSize(kPage);
  }
};

// The window opening: a new container sorted and filtered to the job, the
// grid's source at its last page.
void OpenThroughTheContainer(benchmark::State& state, const char* name) {
  Fixture& fixture = Fixture::Get();
  QStringList shown;
  for (auto _ : state) {
    CComPtr<vyMiddleLayerBusiness::IPersistentObjectSet> set = fixture.Container();
    SortByDate(set);
    Filter(set, nullptr);
    PageSource source(set);
    Require(source.MoveToBottom(), "last page");
    shown = PageIds(source);
  }
  pages[name] = shown;
}

// The open window sorting or searching: the container it holds gets a new
// sort or filter, and its grid's source goes to the first page.
void OnTheHeldContainer(benchmark::State& state, const char* name, const char* searched) {
  CComPtr<vyMiddleLayerBusiness::IPersistentObjectSet> set = Fixture::Get().Container();
  SortByDate(set);
  Filter(set, nullptr);
  PageSource source(set);
  Require(source.MoveToBottom(), "opened");
  QStringList shown;
  for (auto _ : state) {
    if (searched) {
      Filter(set, searched);
    } else {
      SortByDate(set);
    }
    Require(source.MoveToTop(), "first page");
    shown = PageIds(source);
  }
  pages[name] = shown;
}

// The raw side reads what the grid shows of a row: the 18 stored columns of
// the grid's properties and whether the row has notes and file links.
const char* const kRawColumns =
    "SELECT CLID, CLJOBID, CLDATE, CLTIME, CLFILE, CLSUBJ, CLSTAT, CLDUEDT, CLURGEN, CLCMPDT, CLRESOL, CLTYPE, "
    "CLVIA, CLCOMM, CLSPEC, "
    "EXISTS(SELECT 1 FROM vyio_notes WHERE tnum = 26 AND rowref = CORRLOG._vyrow), "
    "EXISTS(SELECT 1 FROM vyio_links WHERE tnum = 26 AND rowref = CORRLOG._vyrow), CLTO, CLCC, CLFROM "
    "FROM CORRLOG";

// Takes every column of the statement's row as what SQLite holds.
void ReadRawColumns(sqlite3_stmt* stmt) {
  for (int column = 0; column < sqlite3_column_count(stmt); ++column) {
    switch (sqlite3_column_type(stmt, column)) {
      case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(stmt, column)); break;
      case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(stmt, column)); break;
      case SQLITE_TEXT: benchmark::DoNotOptimize(sqlite3_column_text(stmt, column)); break;
      default: break;
    }
  }
}

void RawQuery(benchmark::State& state, const char* name, const char* searched, bool toBottom) {
  sqlite3* db = Fixture::Get().Raw();
  const QByteArray sql = QByteArray(kRawColumns) + " WHERE CLJOBID = ?" +
                         (searched ? " AND instr(lower(CLSUBJ), ?) > 0" : "") +
                         (toBottom ? " ORDER BY CLDATE DESC, CLID DESC" : " ORDER BY CLDATE, CLID") + " LIMIT ?";
  QStringList rows;
  // Prepared once, as the layer keeps its prepared statements.
  sqlite3_stmt* stmt = addonbench::Prepare(db, sql.constData());
  for (auto _ : state) {
    int at = 1;
    sqlite3_bind_int64(stmt, at++, kJob);
    if (searched) sqlite3_bind_text(stmt, at++, searched, -1, SQLITE_STATIC);
    sqlite3_bind_int(stmt, at, kPage);
    rows.clear();
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      ReadRawColumns(stmt);
      rows << QString::number(sqlite3_column_int64(stmt, 0));
    }
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  if (toBottom) std::reverse(rows.begin(), rows.end());
  pages[name] = rows;
}

void OpenLog(benchmark::State& state) { OpenThroughTheContainer(state, "open"); }
void OpenLogRaw(benchmark::State& state) { RawQuery(state, "open.raw", nullptr, true); }
void SortLogByDate(benchmark::State& state) { OnTheHeldContainer(state, "sort", nullptr); }
void SortByDateRaw(benchmark::State& state) { RawQuery(state, "sort.raw", nullptr, false); }
void SearchSubject(benchmark::State& state) { OnTheHeldContainer(state, "search", kSearched); }
void SearchSubjectRaw(benchmark::State& state) { RawQuery(state, "search.raw", kSearched, false); }

BENCHMARK(OpenLogRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenLog)->Unit(benchmark::kMillisecond);
BENCHMARK(SortByDateRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(SortLogByDate)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchSubjectRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchSubject)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  struct Round {
    const char* name;
    const char* mine;
    const char* raw;
  };
  bool same = true;
  std::printf("\nthe log of %ld entries / raw SQLite, medians in ms (goal: each under 3; the first page under 100 ms)\n",
              kEntries);
  for (const Round& round : {Round{"open", "OpenLog", "OpenLogRaw"}, Round{"sort", "SortLogByDate", "SortByDateRaw"},
                             Round{"search", "SearchSubject", "SearchSubjectRaw"}}) {
    const bool equal = !pages[round.name].isEmpty() && pages[round.name] == pages[std::string(round.name) + ".raw"];
    same = same && equal;
    if (reporter.PrintPair(round.name, round.mine, round.raw)) std::printf("    same rows: %s\n", equal ? "yes" : "NO");
  }
  benchmark::Shutdown();
  return same ? 0 : 1;
}
