/*
 * Declares a test table, exposes its columns as properties of a COM data source, and prepares a
 * fresh folder, connection and source for a test. OnOpen opens the table and MakeCursor builds a
 * scripted cursor and a property handler on it; OnClose undoes this in reverse. Tests reach the
 * rows through the fixture's source, whose property names the handler maps to columns. The file
 * kind, the sort map, the build count and the event log position are static, so they outlast a
 * single test.
 */
#include "testsource.h"

#include "com/errorinfo.h"
#include "com/registrar.h"
#include "dataaccess/framework/Registration.h"
#include "suite/vyComUtils.h"
#include "testsupport/keptservers.h"
#include "testsupport/testenv.h"
#include "vycommon/dictionary.h"
#include "vycommon/paths.h"
#include "win/module.h"

#include <QDir>

namespace datasourcetest {

// The static's initializer runs on the first call only. Later calls check the stored result again,
// so a failed declaration shows up in each test that calls this.
void DeclareTestFile() {
  static const bool declared = [] {
    vyioTableDecl table;
    table.number = kTable;
    table.name = QStringLiteral("TestRows");
    vyioColumnDecl lookup = vyioColumnDecl::Alpha(QStringLiteral("TLOOK"), 30);
    lookup.lookupId = 7;
    table.columns = {
        vyioColumnDecl::Long(QStringLiteral("TID")).Describe(QStringLiteral("Row id")),
        vyioColumnDecl::Alpha(QStringLiteral("TNAME"), 80),
        vyioColumnDecl::Text(QStringLiteral("TDESC")),
        vyioColumnDecl::Currency(QStringLiteral("TAMT")),
        vyioColumnDecl::Short(QStringLiteral("TQTY")),
        vyioColumnDecl::Bool(QStringLiteral("TFLAG")),
        vyioColumnDecl::Date(QStringLiteral("TDATE")),
        vyioColumnDecl::Time(QStringLiteral("TTIME")),
        vyioColumnDecl::Phone(QStringLiteral("TPHONE")),
        vyioColumnDecl::Choice(QStringLiteral("TSTAT"), {{QStringLiteral("1"), QStringLiteral("Open")},
                                                        {QStringLiteral("2"), QStringLiteral("Closed")},
                                                        {QStringLiteral("3"), QStringLiteral("Void")}}),
        vyioColumnDecl::SSNum(QStringLiteral("TSSN")),
        vyioColumnDecl::Alpha(QStringLiteral("TEXTRA"), 30),
        vyioColumnDecl::Date(QStringLiteral("TDTSTP")),
        vyioColumnDecl::Time(QStringLiteral("TTMSTP")),
        vyioColumnDecl::Alpha(QStringLiteral("TOPSTP"), 30),
        lookup,
    };
    // Index 0 is on TID and index 1 on TNAME then TID. GetSortMap uses the same numbers and order,
    // so change the two together.
    table.indexes = {{0, {QStringLiteral("TID")}, true}, {1, {QStringLiteral("TNAME"), QStringLiteral("TID")}, false}};
    vyioFileDecl file;
    file.code = QString::fromLatin1(kFileCode);
    file.baseName = QStringLiteral("testsource");
    file.tables = {table};
    return vyioFileKinds::Declare(file);
  }();
  EXPECT_TRUE(declared);
}

void CTestSubHandler::DescribeRoutes(RouteBuilder& routes) {
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("Extra", "TEXTRA");
}

int CTestPropertyHandler::builds = 0;

CTestPropertyHandler::CTestPropertyHandler(TestAccessor* accessor, vyioCursor* cursor)
    : CPropertyHandler(accessor, cursor), sub_(accessor, cursor) {}

// Several properties may share a column: Name and NameAlias both use TNAME, and TSTAT is read
// through three policies. Each run adds one to builds, which lets a test see how often the maps
// are made.
void CTestPropertyHandler::DescribeRoutes(RouteBuilder& routes) {
  ++builds;
  routes.Column<long_ColumnDataPolicies>("ID", "TID");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("Name", "TNAME");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("NameAlias", "TNAME");
  routes.Column<BSTRAsText_ColumnDataPolicies>("Description", "TDESC");
  routes.Column<double_ColumnDataPolicies>("Amount", "TAMT");
  routes.Column<short_ColumnDataPolicies>("Quantity", "TQTY");
  routes.Column<VARIANT_BOOL_ColumnDataPolicies>("Active", "TFLAG");
  routes.Column<DATEAsDate_ColumnDataPolicies>("Date", "TDATE");
  routes.Column<DATEAsTime_ColumnDataPolicies>("Time", "TTIME");
  routes.Column<BSTRAsPhone_ColumnDataPolicies>("Phone", "TPHONE");
  routes.Column<longAsRadio_ColumnDataPolicies>("Status", "TSTAT");
  routes.Column<longAsList_ColumnDataPolicies>("StatusList", "TSTAT");
  routes.Column<longAsCombo_ColumnDataPolicies>("StatusCombo", "TSTAT");
  routes.Column<longAsSSNum_ColumnDataPolicies>("SSN", "TSSN");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("Lookup", "TLOOK");
  // NA is no column of the declared table, and neither is TNOSUCH below; these routes cover
  // properties without a column behind them.
  routes.Column<BSTRAsNotes_ColumnDataPolicies>("Notes", "NA");
  routes.Column<StringCollectionAsFileLinks_ColumnDataPolicies>("FileLinks", "NA");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("Missing", "TNOSUCH");
  routes.Column<DATEAsDate_ColumnDataPolicies>("_datestamp_", "TDTSTP");
  routes.Column<DATEAsTime_ColumnDataPolicies>("_timestamp_", "TTMSTP");
  routes.Column<BSTRAsAlpha_ColumnDataPolicies>("_operator_", "TOPSTP");
  // The number is the routing value given to GetHandlerForRoutingValue. Extra gets 1, which leads
  // to sub_; Orphan gets 2, which this class has no handler for.
  routes.Routed<CTestSubHandler>("Extra", 1);
  routes.Routed<CTestSubHandler>("Orphan", 2);
}

// The pointer returned for 1 is to a member, so it is valid only while this handler lives. Other
// values, such as Orphan's 2, fall through to the base class.
CPropertyHandlerBase* CTestPropertyHandler::GetHandlerForRoutingValue(long value) {
  if (value == 1) return &sub_;
  return CPropertyHandler::GetHandlerForRoutingValue(value);
}

// Closing here, while the members and base classes still exist, keeps the accessor from being left
// with a pointer to a destroyed cursor. It also adds one to closes.
CTestDataSource::~CTestDataSource() { OnClose(); }

const SortMap& CTestDataSource::GetSortMap() {
  static const SortMap sorts = [] {
    SortMap map;
    AddSort(map, 0, {"ID"});
    AddSort(map, 1, {"Name", "ID"});
    return map;
  }();
  return sorts;
}

// The module is loaded on the first call and its handle kept for the life of the process. A null
// handle from a failed load would be kept too.
HINSTANCE CTestDataSource::ResourceInstance() {
  static const HMODULE alterstore = LoadLibraryA("Alterstore");
  return alterstore;
}

HRESULT CTestDataSource::OnOpen() {
  // The exchange resets the hook as it reads it, so a set failure hits one open: with E_FAIL
  // stored, this call reports E_FAIL and the next one goes on. Success codes are ignored.
  if (FAILED(failNextOpen)) return ReportModuleError<vyMiddleLayerDataAccess::IDataSource>(
      std::exchange(failNextOpen, S_OK), 103, "CTestDataSource::OnOpen");
  short group = 0;
  // The group must be known before the file is opened, because it is passed to the open call. On
  // failure the caller sees E_FAIL, not the original code.
  HRESULT hr = GetTransactionGroup(&group);
  if (FAILED(hr)) return ReportMiddleLayerError<vyMiddleLayerDataAccess::IDataSource>(E_FAIL, 117, "CTestDataSource::OnOpen");
  const vyioStatus::Status status = file_.OpenPrenamedByTable(QString::fromLatin1(kFileCode), kTable, 0, 0, 0, group);
  if (status != vyioStatus::Success) {
    return ReportComUtilsError<vyMiddleLayerDataAccess::IDataSource>(vyioStatus::ConvertToHRESULT(status), 0, nullptr);
  }
  RetrieveFileNum(QString::fromLatin1(kFileCode), 0, 1301, &fileNumber, "CTestDataSource::_RetrieveFileNum()");
  return MakeCursor();
}

// The members own the cursor and the handler; the accessor and the base class are handed raw
// pointers. The cursor comes first because the handler's constructor needs it.
HRESULT CTestDataSource::MakeCursor() {
  cursor_ = std::make_unique<ScriptedCursor>(file_, kTable, static_cast<short>(GetCurrentSort()));
  GetAccessor().SetCursor(cursor_.get());
  handler_ = std::make_unique<CTestPropertyHandler>(&GetAccessor(), cursor_.get());
  SetHandler(handler_.get());
  return S_OK;
}

// Detaches the raw pointers before destroying what they point to, then goes from handler to cursor
// to file, since each was built on the next. Every call counts in closes, the destructor's
// included.
HRESULT CTestDataSource::OnClose() {
  SetHandler(nullptr);
  GetAccessor().SetCursor(nullptr);
  handler_.reset();
  cursor_.reset();
  file_.Close();
  ++closes;
  return S_OK;
}

HRESULT CTestDataSource::AddResourcesToDataFileManager() {
  return AddDataFileResource(QString::fromLatin1(kFileCode), 0, 1301,
                             "CTestDataSource::AddResourcesToDataFileManager()");
}

namespace {

}  // namespace

// A failed ASSERT leaves SetUp at once, so later steps can rely on earlier ones. CoInitialize must
// return S_OK, which means that COM was not already initialized on this thread.
void DataSourceTest::SetUp() {
  ASSERT_EQ(S_OK, CoInitialize(nullptr));
  // A folder of the test's own, so that tests run in one process start empty too.
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // For suite DataSourceTest and test Opens the name is data-DataSourceTest-Opens.
  folder_ = vytest::MakeTestFolder(QStringLiteral("data-%1-%2").arg(QString::fromUtf8(test->test_suite_name()),
                                                                   QString::fromUtf8(test->name())));
  vyPath::SetDataFolder(folder_);
  DeclareTestFile();
  // The suite's servers that the data access uses, and its own.
  for (const char* server : {"VYOrmoSuiteManager", "vyComUtils", "vyEventLogger", "vyMiddleLayer",
                             "vyMiddleLayerErrors", "vyDataFileManager", "Alterstore"}) {
    ASSERT_EQ(S_OK, vytest::RegisterKeptServer(server)) << server;
  }
  // The replacement has to be added before StringRegister, which processes the class script.
  CRegObject registrar;
  registrar.AddReplacement(QStringLiteral("MODULE"), QStringLiteral("testsource"));
  ASSERT_EQ(S_OK, registrar.StringRegister(DataSourceClassScript(CLSID_TestDataSource, "TestDataSource",
                                                                 "Test Data Source Class")));
  {
    // The inner block ends this file object's life before the connection is made to the folder.
    vyioDataFile file;
    ASSERT_EQ(vyioStatus::Success, file.OpenOrCreatePrenamed(QString::fromLatin1(kFileCode)));
  }
  ASSERT_EQ(S_OK, CoCreateInstance(vyDataConnection::CLSID_DataConnection, nullptr, CLSCTX_ALL, &connection_));
  const CComBSTR folder(Folder());
  ASSERT_EQ(S_OK, connection_->Connect(folder));
  object_ = NewSource();
  object_->QueryInterface(IIDOf<vyMiddleLayerDataAccess::IDataSource>, reinterpret_cast<void**>(&source_));
  // Drops the entries logged so far, so that a test sees only those it causes itself.
  NewEvents();
}

// The pointers are released by hand because the fixture's members are destroyed only after
// TearDown, when COM is already uninitialized. Clearing the error info keeps it from reaching the
// next test on this thread.
void DataSourceTest::TearDown() {
  source_.Release();
  object_.Release();
  connection_.Release();
  SetErrorInfo(0, nullptr);
  CoFreeUnusedLibraries();
  CoUninitialize();
}

// CreateInstance hands back an object with no reference yet; held takes the first one. EXPECT is
// used because ASSERT cannot stand in a function that returns a value.
CComPtr<TestObject> DataSourceTest::NewSource() {
  TestObject* made = nullptr;
  EXPECT_EQ(S_OK, TestObject::CreateInstance(&made));
  CComPtr<TestObject> held(made);
  EXPECT_EQ(S_OK, held->put_DataConnection(connection_));
  return held;
}

// A failed step ends this helper but not the calling test, and the row is then not saved.
void DataSourceTest::AddRow(long id, const char* name, double amount) {
  ASSERT_EQ(S_OK, source_->AddNewRow());
  ASSERT_EQ(S_OK, Set("ID", CComVariant(id)));
  ASSERT_EQ(S_OK, Set("Name", CComVariant(name)));
  ASSERT_EQ(S_OK, Set("Amount", CComVariant(amount)));
  ASSERT_EQ(S_OK, source_->SaveRow());
}

CComVariant DataSourceTest::ObjectId(std::initializer_list<std::pair<const char*, CComVariant>> pairs) {
  CComPtr<vyComUtils::IPairCollection> collection;
  EXPECT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_PairCollection, nullptr, CLSCTX_ALL, &collection));
  for (const auto& [key, value] : pairs) {
    CComPtr<vyComUtils::IPair> pair;
    EXPECT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_Pair, nullptr, CLSCTX_ALL, &pair));
    pair->put_Key(CComBSTR(QString::fromLatin1(key)));
    pair->put_Value(value);
    long index = -1;
    EXPECT_EQ(S_OK, collection->Add(pair, &index));
  }
  // The variant takes its own reference, so the collection outlives the local pointers.
  CComQIPtr<IDispatch> dispatch(collection.p);
  return CComVariant(dispatch.p);
}

// A failure is recorded with the property's name, but the test goes on with whatever the variant
// holds.
CComVariant DataSourceTest::Get(const char* property) {
  CComVariant value;
  EXPECT_EQ(S_OK, source_->GetColumnValue(CComBSTR(QString::fromLatin1(property)), &value)) << property;
  return value;
}

// Returns the result unchecked, so that tests can also expect a failure.
HRESULT DataSourceTest::Set(const char* property, const VARIANT& value) {
  return source_->SetColumnValue(CComBSTR(QString::fromLatin1(property)), value);
}

TakenError TakeError() {
  TakenError taken;
  CComPtr<IErrorInfo> info;
  // GetErrorInfo clears the thread's error as it returns it, so a second call right after gives
  // present as false.
  if (GetErrorInfo(0, &info) != S_OK || !info) return taken;
  taken.present = true;
  CComBSTR source;
  CComBSTR description;
  info->GetSource(&source);
  info->GetDescription(&description);
  info->GetGUID(&taken.guid);
  taken.source = source.ToQString();
  taken.description = description.ToQString();
  return taken;
}

// Keeps the count of entries already seen: with 5 seen and 7 in the log, it returns the last two
// and stores 7. A log shorter than the count is taken as restarted and returned whole.
QList<EventLogEntry> NewEvents() {
  static qsizetype seen = 0;
  const QList<EventLogEntry> all = ReadEventLog();
  if (all.size() < seen) seen = 0;
  QList<EventLogEntry> fresh = all.mid(seen);
  seen = all.size();
  return fresh;
}

// Uses up the new entries through NewEvents, so a second call needs a new report. With no entry it
// records a failure and returns an empty report; with several it records a failure and reads the
// first.
LoggedReport OneLoggedReport() {
  const QList<EventLogEntry> events = NewEvents();
  EXPECT_EQ(1, events.size());
  if (events.isEmpty()) return {};
  const EventLogEntry& event = events[0];
  EXPECT_EQ(1u, event.eventId);
  const QString text = event.text;
  EXPECT_TRUE(text.startsWith(QStringLiteral("Message Source: "))) << text.toStdString();
  const qsizetype split = text.indexOf(QStringLiteral("\n\n"));
  // The prefix is 16 characters long. For "Message Source: A\nB\n\nText" the blank line is at 19,
  // so the source is the 3 characters "A\nB" and the description starts at 21.
  return {text.mid(16, split - 16), event.type, text.mid(split + 2)};
}

}  // namespace datasourcetest
