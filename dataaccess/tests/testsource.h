// A small data source built on the data-source templates over a test table,
// with a cursor whose calls are recorded and can be scripted, and the
// fixture that gives it a data folder, a connection and the servers it uses.
#pragma once

#include "CMultiDispatch.h"
#include "dataaccess/framework/DataSourceImpl.h"
#include "dataaccess/framework/DatabaseAccessor.h"
#include "dataaccess/framework/PropertyTypeInfoSupport.h"
#include "suitetest.h"
#include "vyComErrorImpl.h"
#include "vycommon/datafile.h"
#include "win/eventlog.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace datasourcetest {

// The test table: table 1 of the data file "TDS" ("testsource.tds").
inline constexpr char kFileCode[] = "TDS";
inline constexpr short kTable = 1;
// Declares the file kind (once per process).
void DeclareTestFile();

// A cursor that records its calls ("Lock", "Update", "Unlock(1)", ...) and
// answers a scripted status or throws where a script says so.
class ScriptedCursor : public vyioCursor {
 public:
  using vyioCursor::vyioCursor;
  using Script = std::function<vyioStatus::Status()>;

  std::vector<std::string> calls;
  std::map<std::string, Script> script;

  vyioStatus::Status FetchFirst(bool lock) override { return Run("FetchFirst", [&] { return vyioCursor::FetchFirst(lock); }); }
  vyioStatus::Status FetchLast(bool lock) override { return Run("FetchLast", [&] { return vyioCursor::FetchLast(lock); }); }
  vyioStatus::Status FetchNext(bool lock) override { return Run("FetchNext", [&] { return vyioCursor::FetchNext(lock); }); }
  vyioStatus::Status FetchPrev(bool lock) override { return Run("FetchPrev", [&] { return vyioCursor::FetchPrev(lock); }); }
  vyioStatus::Status FetchCurrent(bool lock) override {
    return Run("FetchCurrent", [&] { return vyioCursor::FetchCurrent(lock); });
  }
  vyioStatus::Status FetchEQ(bool lock) override { return Run("FetchEQ", [&] { return vyioCursor::FetchEQ(lock); }); }
  vyioStatus::Status FetchGE(bool lock) override { return Run("FetchGE", [&] { return vyioCursor::FetchGE(lock); }); }
  vyioStatus::Status FetchGT(bool lock) override { return Run("FetchGT", [&] { return vyioCursor::FetchGT(lock); }); }
  vyioStatus::Status SeekEQ() override { return Run("SeekEQ", [&] { return vyioCursor::SeekEQ(); }); }
  vyioStatus::Status Insert(short* index) override { return Run("Insert", [&] { return vyioCursor::Insert(index); }); }
  vyioStatus::Status Update(short* index, UpdateMethod method) override {
    return Run("Update", [&] { return vyioCursor::Update(index, method); });
  }
  vyioStatus::Status Delete() override { return Run("Delete", [&] { return vyioCursor::Delete(); }); }
  vyioStatus::Status Lock() override { return Run("Lock", [&] { return vyioCursor::Lock(); }); }
  vyioStatus::Status Unlock(long mode) override {
    return Run("Unlock(" + std::to_string(mode) + ")", [&] { return vyioCursor::Unlock(mode); });
  }
  vyioStatus::Status Locked() override { return Run("Locked", [&] { return vyioCursor::Locked(); }); }
  vyioStatus::Status TableLockMode(long mode) override {
    return Run("TableLockMode(" + std::to_string(mode) + ")", [&] { return vyioCursor::TableLockMode(mode); });
  }

  // The recorded calls, and forget them.
  std::vector<std::string> TakeCalls() { return std::exchange(calls, {}); }

 private:
  template <class Real>
  vyioStatus::Status Run(const std::string& name, Real&& real) {
    calls.push_back(name);
    const auto scripted = script.find(name);
    return scripted != script.end() ? scripted->second() : real();
  }
};

// What the accessor hands a bookmark.
class CTestBookmark {
 public:
  HRESULT Initialize(vyMiddleLayerDataAccess::IDataSource*, std::unique_ptr<vyioBookmark> mark) {
    mark_ = std::move(mark);
    return S_OK;
  }
  const vyioBookmark& Mark() const { return *mark_; }

 private:
  std::unique_ptr<vyioBookmark> mark_;
};

using TestAccessor = CAdaptLockingCursorToDatabaseAccessor<vyioCursor, vyioCursor, CTestBookmark>;

// Answers "Extra" (column "TEXTRA") for the test handler, as its routing value 1.
class CTestSubHandler : public CPropertyHandler<CTestSubHandler, TestAccessor, vyioCursor> {
 public:
  using CPropertyHandler::CPropertyHandler;
  static void DescribeRoutes(RouteBuilder& routes);
};

class CTestPropertyHandler : public CPropertyHandler<CTestPropertyHandler, TestAccessor, vyioCursor> {
 public:
  CTestPropertyHandler(TestAccessor* accessor, vyioCursor* cursor);
  static void DescribeRoutes(RouteBuilder& routes);
  CPropertyHandlerBase* GetHandlerForRoutingValue(long value) override;

  // How many times the class's maps were built.
  static int builds;

 private:
  CTestSubHandler sub_;
};

inline constexpr CLSID CLSID_TestDataSource = MakeGuid("4F2B8C61-7D3E-4A95-B0C2-E18F6A9D3B47");

// The test class's own dual interface (no members).
struct ITestDataSource : IDispatch {};

}  // namespace datasourcetest

template <> inline constexpr IID IIDOf<datasourcetest::ITestDataSource> = MakeGuid("9C4E1A73-5B2D-4F86-A3E7-0D8B6C2F1A59");
VY_DISPATCH_TABLE(datasourcetest::ITestDataSource)

namespace datasourcetest {

class CTestDataSource
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CTestDataSource, &CLSID_TestDataSource>,
      public ISupportErrorInfo,
      public CDualInterface<ITestDataSource>,
      public vyLogComErrorImpl<CTestDataSource>,
      public CDataSourceImpl<CTestDataSource, TestAccessor, CTestPropertyHandler>,
      public IDataSourceImpl<CTestDataSource>,
      public IConnectionEventsImpl<CTestDataSource>,
      public IRequireDataConnectionImpl<CTestDataSource>,
      public ISupportPropertyTypeInfoImpl<CTestDataSource>,
      public CDataSourceSupportPropertyTypeInfoImpl<CTestDataSource>,
      public IRequireTransactionGroupInitializationImpl<CTestDataSource>,
      public IRequireDataFileManagerImpl<CTestDataSource> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.TestDataSource";
  static constexpr char kCoclass[] = "TestDataSource";

  VY_COM_INTERFACES(CTestDataSource,
                    VY_COM_ENTRY(ITestDataSource),
                    VY_COM_ENTRY2(IDispatch, ITestDataSource),
                    VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY(vyMiddleLayerDataAccess::IDataSource),
                    VY_COM_ENTRY(vyDataConnection::IConnectionEvents),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection),
                    VY_COM_ENTRY(vyMiddleLayer::ISupportPropertyTypeInfo),
                    VY_COM_ENTRY(vyDataFileManager::IRequireDataFileManager),
                    VY_COM_ENTRY(vyMiddleLayerDataAccess::IRequireTransactionGroupInitialization))
  VY_MULTI_DISPATCH(CTestDataSource, ITestDataSource, vyMiddleLayerDataAccess::IDataSource,
                    vyDataConnection::IConnectionEvents, vyDataConnection::IRequireDataConnection,
                    vyMiddleLayer::ISupportPropertyTypeInfo,
                    vyMiddleLayerDataAccess::IRequireTransactionGroupInitialization,
                    vyDataFileManager::IRequireDataFileManager)

  ~CTestDataSource() override;

  HRESULT OnOpen();
  HRESULT OnClose();
  HRESULT AddResourcesToDataFileManager();
  static const SortMap& GetSortMap();
  // The data access's own messages come from the Alterstore component.
  static HINSTANCE ResourceInstance();

  // Test hooks: the cursor of the open data source, and a failure for the
  // next OnOpen.
  ScriptedCursor* Cursor() const { return cursor_.get(); }
  HRESULT failNextOpen = S_OK;
  int closes = 0;
  short fileNumber = 0;

 private:
  HRESULT MakeCursor();

  vyioDataFilePoolReference file_{0};
  std::unique_ptr<ScriptedCursor> cursor_;
  std::unique_ptr<CTestPropertyHandler> handler_;
};

using TestObject = CComObject<CTestDataSource>;

// A data folder with the test file, the suite's and the data access's
// servers registered, a connection to the folder and a data source that
// holds it.
class DataSourceTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  const QString& Folder() const { return folder_; }

  // A new data source with the fixture's connection.
  CComPtr<TestObject> NewSource();
  vyMiddleLayerDataAccess::IDataSource* Source() const { return source_; }
  TestObject* Object() const { return object_; }
  IDataConnection* Connection() const { return connection_; }

  // Adds rows (ID, Name, Amount) through the data source.
  void AddRow(long id, const char* name, double amount = 0);
  // An object id: a pair collection of the given pairs.
  CComVariant ObjectId(std::initializer_list<std::pair<const char*, CComVariant>> pairs);
  CComVariant Get(const char* property);
  HRESULT Set(const char* property, const VARIANT& value);

 private:
  QString folder_;
  CComPtr<IDataConnection> connection_;
  CComPtr<TestObject> object_;
  CComPtr<vyMiddleLayerDataAccess::IDataSource> source_;
};

// The thread's error info, taken: its source, description and GUID.
struct TakenError {
  QString source;
  QString description;
  GUID guid{};
  bool present = false;
};
TakenError TakeError();

// The entries of the event log written since the last call.
QList<EventLogEntry> NewEvents();

// A report's entry of the event log: its source text (the class's source, a
// line feed and the method), its entry type and its text.
struct LoggedReport {
  QString source;
  long type = 0;
  QString description;
};
// The one entry (of event code 1) written since the last look.
LoggedReport OneLoggedReport();

}  // namespace datasourcetest
