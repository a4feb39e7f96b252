/*
 * Prepares for each test a COM apartment, a data folder and a connection to it, and offers two
 * separate ways to the same add-on table. OpenSource, TryAdd, Get and Walk go through the COM data
 * source, while Seed and Stored use cursors on the file itself, so that one way can check the
 * other. SetUp has to run first, because the helpers that create COM objects need the apartment
 * and the registered servers, and OpenSource hands on the connection made there. TearDown undoes
 * this in reverse, with COM shut down last. Helpers that return a value report failures with
 * EXPECT, since the fatal ASSERT macros compile only in functions that return void.
 */
#include "addonfixture.h"

#include "com/errorinfo.h"
#include "suite/dataaccess/vyFilterItems.h"
#include "suite/dataaccess/vyMiddleLayerErrors.h"
#include "suite/dataaccess/vyTransactionGroup.h"
#include "suite/vyComUtils.h"
#include "suite/vyDataConnection.h"
#include "testsupport/keptservers.h"
#include "testsupport/testenv.h"
#include "vycommon/cursor.h"
#include "vycommon/datafile.h"
#include "vycommon/paths.h"
#include "vycommon/values.h"
#include "vycommon/xio.h"
#include "win/module.h"
#include "win/resources.h"

#include <QDir>

namespace addontest {
namespace {

// Seed and Stored both address the table by this number, so rows written by one are found by the
// other.
constexpr short kAddonTable = 20;
// The group in which Seed writes its rows.
constexpr short kSeedGroup = 31;

// The result is meant to be passed straight into a call: as a temporary it frees its BSTR only
// when the calling expression ends.
CComBSTR Name(const char* text) { return CComBSTR(QString::fromLatin1(text)); }

// Start and step come in as pointers to members, so that Walk and WalkBack share one loop. The
// walk moves the source's current row. A failing move ends the loop just as the end of the rows
// does, so an error shows up as a list that is too short.
std::vector<long> WalkWith(IDataSource* source, HRESULT (vyMiddleLayerDataAccess::IRowNavigation::*start)(VARIANT_BOOL*),
                           HRESULT (vyMiddleLayerDataAccess::IRowNavigation::*step)(VARIANT_BOOL*)) {
  CComQIPtr<vyMiddleLayerDataAccess::IRowNavigation> navigation(source);
  std::vector<long> ids;
  VARIANT_BOOL found = VARIANT_FALSE;
  // With three rows this makes one start call and three steps; the third step finds nothing and
  // ends the loop.
  for (HRESULT hr = (navigation.p->*start)(&found); hr == S_OK && found == VARIANT_TRUE;
       hr = (navigation.p->*step)(&found)) {
    ids.push_back(AddonTest::Id(source));
  }
  return ids;
}

}  // namespace

void AddonTest::SetUp() {
  // A second CoInitialize on a thread gives S_FALSE, so S_OK also shows that the test before left
  // its apartment.
  ASSERT_EQ(S_OK, CoInitialize(nullptr));
  // A folder of this test's own, so that tests run in one process never
  // see each other's rows.
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  folder_ = vytest::MakeTestFolder(QStringLiteral("addons-%1-%2")
                                       .arg(QString::fromLatin1(test->test_suite_name()),
                                            QString::fromLatin1(test->name())));
  vyPath::SetDataFolder(folder_);
  for (const char* server : {"VYOrmoSuiteManager", "vyComUtils", "vyEventLogger", "vyMiddleLayer",
                             "vyMiddleLayerErrors", "vyDataFileManager", "Alterstore"}) {
    ASSERT_EQ(S_OK, vytest::RegisterKeptServer(server)) << server;
  }
  {
    // The block destroys the file object before the connection is made; what is needed later is
    // the file in the folder, not this handle.
    vyioDataFile file;
    ASSERT_EQ(vyioStatus::Success, file.OpenOrCreatePrenamed(QStringLiteral("QZD")));
  }
  ASSERT_EQ(S_OK, CoCreateInstance(vyDataConnection::CLSID_DataConnection, nullptr, CLSCTX_ALL, &connection_));
  // The connection gets the same folder as vyPath above, so that the data sources and the direct
  // cursors meet in one file.
  ASSERT_EQ(S_OK, connection_->Connect(CComBSTR(folder_)));
}

// The connection is a COM object and must go before CoUninitialize. The error info is cleared
// because it belongs to the thread, where the next test could otherwise read a description left by
// this one.
void AddonTest::TearDown() {
  connection_.Release();
  SetErrorInfo(0, nullptr);
  CoFreeUnusedLibraries();
  CoUninitialize();
}

// The connection and, if asked for, the transaction group are handed over before Open. Returns a
// null pointer when the object can't be created, so callers that go on to use it check it first.
CComPtr<IDataSource> AddonTest::OpenSource(short group) {
  CComPtr<IDataSource> source;
  EXPECT_EQ(S_OK, CoCreateInstance(CLSID_AddonDataSource, nullptr, CLSCTX_ALL, &source));
  if (!source) return source;
  CComQIPtr<vyDataConnection::IRequireDataConnection> needs(source.p);
  EXPECT_EQ(S_OK, needs->put_DataConnection(connection_));
  // The group doesn't go to the source as a number: an initializer object carries it, and the
  // source receives that object.
  if (group != 0) {
    CComPtr<vyTransactionGroup::ITransactionGroupInitializer> initializer;
    EXPECT_EQ(S_OK, CoCreateInstance(vyTransactionGroup::CLSID_TransactionGroupInitializer, nullptr, CLSCTX_ALL,
                                     &initializer));
    EXPECT_EQ(S_OK, initializer->put_TransactionGroup(group));
    CComQIPtr<vyMiddleLayerDataAccess::IRequireTransactionGroupInitialization> grouped(source.p);
    EXPECT_EQ(S_OK, grouped->put_TransactionGroupInitializer(initializer));
  }
  EXPECT_EQ(S_OK, source->Open());
  return source;
}

// Each step runs only if the ones before it succeeded, so the result is the first failure or else
// what SaveRow returned. Tests that expect a row to be refused use this; Add demands S_OK.
HRESULT AddonTest::TryAdd(IDataSource* source, const Addon& addon) {
  HRESULT hr = source->AddNewRow();
  if (SUCCEEDED(hr)) hr = Set(source, "ID", CComVariant(addon.id));
  if (SUCCEEDED(hr)) hr = Set(source, "QZJobID", CComVariant(addon.job));
  if (SUCCEEDED(hr)) hr = Set(source, "ChangeEventID", CComVariant(addon.changeEvent));
  if (SUCCEEDED(hr)) hr = Set(source, "Sequence", CComVariant(addon.sequence));
  return SUCCEEDED(hr) ? source->SaveRow() : hr;
}

void AddonTest::Add(IDataSource* source, const Addon& addon) { ASSERT_EQ(S_OK, TryAdd(source, addon)) << addon.id; }

// Seed(6, 2, 3) gives id 5 the job 1 + 4 % 2 = 1, the change event 1 + 4 % 3 = 2 and the sequence
// 5. Neither jobs nor events may be 0, as both are divisors.
void AddonTest::Seed(long count, long jobs, long events) {
  vyioDataFilePoolReference file(0);
  ASSERT_EQ(vyioStatus::Success, file.OpenPrenamedByTable(QStringLiteral("QZD"), kAddonTable, 0, 0, 0, kSeedGroup));
  vyioCursor cursor(file, kAddonTable, 0);
  // The transaction is started and committed for the same group with which the file was opened
  // above; the three numbers must stay equal for the inserts to belong to it.
  ASSERT_EQ(vyioStatus::Success, xio_start_transaction(kSeedGroup));
  for (long i = 1; i <= count; ++i) {
    cursor.Initialize();
    cursor.SetColumnData(QStringLiteral("AINDEX"), vyNum<long>(i));
    cursor.SetColumnData(QStringLiteral("AJOBID"), vyNum<long>(1 + (i - 1) % jobs));
    cursor.SetColumnData(QStringLiteral("ACEID"), vyNum<long>(1 + (i - 1) % events));
    cursor.SetColumnData(QStringLiteral("ASEQ"), vyDouble(static_cast<double>(i)));
    ASSERT_EQ(vyioStatus::Success, cursor.Insert()) << i;
  }
  ASSERT_EQ(vyioStatus::Success, xio_commit_transaction(kSeedGroup));
}

// A failed read is recorded without stopping the test, and the variant is returned all the same.
// Id takes lVal straight from this result, so it relies on the ID being a long.
CComVariant AddonTest::Get(IDataSource* source, const char* property) {
  CComVariant value;
  EXPECT_EQ(S_OK, source->GetColumnValue(Name(property), &value)) << property;
  return value;
}

HRESULT AddonTest::Set(IDataSource* source, const char* property, const VARIANT& value) {
  return source->SetColumnValue(Name(property), value);
}

std::vector<long> AddonTest::Walk(IDataSource* source) {
  return WalkWith(source, &vyMiddleLayerDataAccess::IRowNavigation::MoveToFirstRow,
                  &vyMiddleLayerDataAccess::IRowNavigation::MoveToNextRow);
}

std::vector<long> AddonTest::WalkBack(IDataSource* source) {
  return WalkWith(source, &vyMiddleLayerDataAccess::IRowNavigation::MoveToLastRow,
                  &vyMiddleLayerDataAccess::IRowNavigation::MoveToPreviousRow);
}

// A failed search and a row that isn't there both give false; a test that must tell them apart has
// to call FindRowEQ itself.
bool AddonTest::Find(IDataSource* source, long id) {
  VARIANT_BOOL found = VARIANT_FALSE;
  return source->FindRowEQ(CComVariant(id), &found) == S_OK && found == VARIANT_TRUE;
}

// The names are added in the order given, which makes the first one the leading sort column.
CComPtr<vyComUtils::IStringCollection> AddonTest::Sort(std::initializer_list<const char*> names) {
  CComPtr<vyComUtils::IStringCollection> sort;
  EXPECT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &sort));
  for (const char* name : names) {
    long index = 0;
    EXPECT_EQ(S_OK, sort->Add(Name(name), &index));
  }
  return sort;
}

CComPtr<vyMiddleLayer::IFilterItemCollection> AddonTest::Filter(std::initializer_list<FilterItem> items) {
  // The copy into a vector selects the other overload; passing the list on as it is would call
  // this function again.
  return Filter(std::vector<FilterItem>(items));
}

CComPtr<vyMiddleLayer::IFilterItemCollection> AddonTest::Filter(const std::vector<FilterItem>& items) {
  CComPtr<vyMiddleLayer::IFilterItemCollection> filter;
  EXPECT_EQ(S_OK, CoCreateInstance(vyMiddleLayer::CLSID_FilterItemCollection, nullptr, CLSCTX_ALL, &filter));
  for (const FilterItem& item : items) {
    // Declared inside the loop so that each item starts from an empty pointer and becomes an
    // object of its own.
    CComPtr<vyMiddleLayer::IFilterItem> made;
    EXPECT_EQ(S_OK, CoCreateInstance(vyMiddleLayer::CLSID_FilterItem, nullptr, CLSCTX_ALL, &made));
    made->put_PropertyName(Name(item.property));
    made->put_JoinType(item.joinType);
    made->put_Operation(item.operation);
    made->put_Value(item.value);
    long index = 0;
    EXPECT_EQ(S_OK, filter->Add(made, &index));
  }
  return filter;
}

// An empty result can mean an empty table or a file that couldn't be opened.
std::vector<Addon> AddonTest::Stored() const {
  vyioDataFile file;
  if (file.OpenPrenamed(QStringLiteral("QZD")) != vyioStatus::Success) return {};
  vyioCursor cursor(file, kAddonTable, 0);
  vyNum<long> id;
  vyNum<long> job;
  vyNum<long> changeEvent;
  vyDouble sequence;
  // Attaching ties the variables to the columns, so that each fetch below refills them and the
  // loop can push them without reading columns one by one.
  cursor.AttachColumn(QStringLiteral("AINDEX"), id);
  cursor.AttachColumn(QStringLiteral("AJOBID"), job);
  cursor.AttachColumn(QStringLiteral("ACEID"), changeEvent);
  cursor.AttachColumn(QStringLiteral("ASEQ"), sequence);
  std::vector<Addon> stored;
  for (auto s = cursor.FetchFirst(); s == vyioStatus::Success; s = cursor.FetchNext()) {
    stored.push_back({id, job, changeEvent, sequence});
  }
  return stored;
}

// GetErrorInfo hands the error object over and takes it from the thread, so a second call in a row
// returns an empty text.
QString TakeErrorDescription() {
  CComPtr<IErrorInfo> info;
  if (GetErrorInfo(0, &info) != S_OK || !info) return {};
  CComBSTR description;
  info->GetDescription(&description);
  return description.ToQString();
}

// Tests compare with the text that the string component itself delivers, so a changed wording
// needs no change in them.
QString MiddleLayerText(long id) {
  CLSID clsid{};
  EXPECT_EQ(S_OK, CLSIDFromProgID(QString::fromLatin1(vyMiddleLayerErrors::kMiddleLayerErrorStringsProgId), &clsid));
  CComPtr<vyComUtils::ILoadString> strings;
  EXPECT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_ALL, &strings));
  CComBSTR text;
  EXPECT_EQ(S_OK, strings->GetString(id, &text)) << id;
  return text.ToQString();
}

QString ModuleText(long id) {
  const HMODULE alterstore = LoadLibraryA("Alterstore");
  const auto text = FindString(alterstore, static_cast<UINT>(id));
  // The text is copied into a QString before FreeLibrary, so the result doesn't depend on the
  // module staying loaded. An unknown id gives an empty string.
  QString found = text ? QString::fromUtf16(text->data(), text->size()) : QString();
  FreeLibrary(alterstore);
  return found;
}

}  // namespace addontest
