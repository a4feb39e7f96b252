// A small business class on the framework, over the test data source of the
// data access (a test table), and the fixture that gives it the suite's
// servers, Alterwise and Phrasebank, a data folder with rows, a connection
// and a factory manager that makes the test data source by CLSID.
#pragma once

#include "CMultiDispatch.h"
#include "business/framework/ConcurrencyImpl.h"
#include "business/framework/DataSourceProxy.h"
#include "business/framework/ServiceImpl.h"
#include "dataaccess/framework/ConnectionSupport.h"
#include "testsource.h"
#include "vyComErrorImpl.h"

#include <QStringList>

namespace businesstest {

inline constexpr CLSID CLSID_TestBusinessObject = MakeGuid("B3E1F7A2-6C4D-4E85-9A1B-2D7C5E8F3A61");

// The test class's own dual interface.
struct ITestBusinessObject : IDispatch {
  // The Name of row `id` of the test table, read through a data source made
  // for the call; E_FAIL with message 462 when there is no such row.
  virtual HRESULT ReadName(long id, BSTR* name) = 0;
  // Keeps an open data source until LetGoOfDataSource.
  virtual HRESULT HoldDataSource() = 0;
  virtual HRESULT LetGoOfDataSource() = 0;
  // Reports `hr` with a middle-layer or module message id.
  virtual HRESULT ReportMiddleLayer(long hr, long id) = 0;
  virtual HRESULT ReportModule(long hr, long id) = 0;
  // Throws: 1 a middle-layer exception carrying `hr`, 2 anything else.
  virtual HRESULT Throw(long kind, long hr) = 0;
  // Named "ResetToNew", as a member of IConcurrency is: this one is found
  // first by name.
  virtual HRESULT OwnResetToNew() = 0;
};

}  // namespace businesstest

template <> inline constexpr IID IIDOf<businesstest::ITestBusinessObject> = MakeGuid("5D8A2C47-91E3-4B6F-A0D2-7E4B1C9F6A83");

VY_DISPATCH_TABLE(businesstest::ITestBusinessObject,
                  DispMethod<&businesstest::ITestBusinessObject::ReadName>("ReadName", 1),
                  DispMethod<&businesstest::ITestBusinessObject::HoldDataSource>("HoldDataSource", 2),
                  DispMethod<&businesstest::ITestBusinessObject::LetGoOfDataSource>("LetGoOfDataSource", 3),
                  DispMethod<&businesstest::ITestBusinessObject::ReportMiddleLayer>("ReportMiddleLayer", 4),
                  DispMethod<&businesstest::ITestBusinessObject::ReportModule>("ReportModule", 5),
                  DispMethod<&businesstest::ITestBusinessObject::Throw>("Throw", 6),
                  DispMethod<&businesstest::ITestBusinessObject::OwnResetToNew>("ResetToNew", 7))

namespace businesstest {

class CTestBusinessObject
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CTestBusinessObject, &CLSID_TestBusinessObject>,
      public ISupportErrorInfo,
      public CDualInterface<ITestBusinessObject>,
      public vyLogComErrorImpl<CTestBusinessObject>,
      public CDataSourceProxyOwner,
      public IConcurrencyImpl<CTestBusinessObject>,
      public IConnectionEventsImpl<CTestBusinessObject>,
      public IRequireDataConnectionImpl<CTestBusinessObject>,
      public IRequireFactoryManagerImpl<CTestBusinessObject>,
      public IRequireSecurityImpl<CTestBusinessObject>,
      public IRequireDataFileManagerImpl<CTestBusinessObject> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.TestBusinessObject";

  VY_COM_INTERFACES(CTestBusinessObject,
                    VY_COM_ENTRY(ITestBusinessObject),
                    VY_COM_ENTRY2(IDispatch, ITestBusinessObject),
                    VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IConcurrency),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection),
                    VY_COM_ENTRY(vyDataConnection::IConnectionEvents),
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager),
                    VY_COM_ENTRY(vyAuthInterfaces::IRequireSecurity),
                    VY_COM_ENTRY(vyDataFileManager::IRequireDataFileManager))
  VY_MULTI_DISPATCH_ONLY(CTestBusinessObject, ITestBusinessObject, vyMiddleLayerBusiness::IConcurrency,
                         vyDataConnection::IRequireDataConnection, vyDataConnection::IConnectionEvents,
                         vyFactoryManager::IRequireFactoryManager)
  VY_SUPPORTS_ERROR_INFO_FOR(ITestBusinessObject)

  // The library's own messages come from the Alterwise component.
  static HINSTANCE ResourceInstance();

  HRESULT ReadName(long id, BSTR* name) override;
  HRESULT HoldDataSource() override;
  HRESULT LetGoOfDataSource() override;
  HRESULT ReportMiddleLayer(long hr, long id) override;
  HRESULT ReportModule(long hr, long id) override;
  HRESULT Throw(long kind, long hr) override;
  HRESULT OwnResetToNew() override;

  // What IConcurrency asks of the object.
  void SetPersisted(bool persisted) { persisted_ = persisted; }
  void MarkAllDomainPropertiesDirty() { dirty_ = QStringList{QStringLiteral("ID"), QStringLiteral("Name")}; }

  // The class's hook that registers its data files with a new data-file
  // manager: answers `registrationResult`.
  HRESULT AddResourcesToDataFileManager() {
    ++registrations;
    return registrationResult;
  }

  HRESULT registrationResult = S_OK;
  int registrations = 0;
  bool persisted_ = true;
  QStringList dirty_;
  int ownResetCalls = 0;

 private:
  // A new data source of the test table with the object's connection, open.
  HRESULT OpenDataSource(CDataSourceProxy& proxy, const char* method);

  CDataSourceProxy held_{*this};
};

using TestObject = CComObject<CTestBusinessObject>;

class BusinessTest : public datasourcetest::DataSourceTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new business object with the fixture's connection and factory manager.
  CComPtr<TestObject> NewObject();
  // Registers the class object of a class of the test program, which the
  // factory manager then makes by its CLSID; CoRevokeClassObject(*cookie)
  // takes it away.
  static HRESULT RegisterTestClass(const CLSID& clsid, ComCreator creator, DWORD* cookie);
  IFactoryManager* FactoryManager() const { return factoryManager_; }

 private:
  HMODULE alterwise_ = nullptr;
  DWORD dataSourceClass_ = 0;
  CComPtr<IFactoryManager> factoryManager_;
};

// The same with one business object made for the test.
class BusinessObjectTest : public BusinessTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  CComPtr<TestObject> object_;
};

}  // namespace businesstest
