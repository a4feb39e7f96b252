// A small business class of the tests over the real add-on data source (the
// add-on lines of change events in "QZD"): typed properties with a key, the
// framework's persistent object, named properties, concurrency and object
// info, and hooks a test can make fail.  With it come its data-source
// container and iterator, and its memory container.
#pragma once

#include "CMultiDispatch.h"
#include "business/framework/ConcurrencyImpl.h"
#include "business/framework/NamedPropertyImpl.h"
#include "business/framework/ObjectInfoImpl.h"
#include "business/framework/PersistentObjectImpl.h"
#include "business/framework/ServiceImpl.h"
#include "dataaccess/Alterstore_i.h"
#include "dataaccess/framework/ConnectionSupport.h"
#include "vyComErrorImpl.h"

namespace containertest {

// Identifies the add-on class itself; the data source behind it has a separate id,
// CLSID_AddonDataSource.
inline constexpr CLSID CLSID_TestAddon = MakeGuid("6B1D9E42-3C7A-4F05-8E29-A4D3C1B75F18");

// The class's own dual interface: its property accessors.
struct ITestAddon : IDispatch {
  // The order of these methods is the order of the vtable, so inserting or moving one changes the
  // binary interface, and everything that uses it has to be rebuilt.
  virtual HRESULT get_ID(LONG* v) = 0;
  virtual HRESULT put_ID(LONG v) = 0;
  virtual HRESULT get_QZJobID(LONG* v) = 0;
  virtual HRESULT put_QZJobID(LONG v) = 0;
  virtual HRESULT get_ChangeEventID(LONG* v) = 0;
  virtual HRESULT put_ChangeEventID(LONG v) = 0;
  virtual HRESULT get_Sequence(double* v) = 0;
  virtual HRESULT put_Sequence(double v) = 0;
  // By COM convention the caller owns the returned string and frees it with SysFreeString.
  virtual HRESULT get_Description(BSTR* v) = 0;
  virtual HRESULT put_Description(BSTR v) = 0;
  virtual HRESULT get_Price(double* v) = 0;
  virtual HRESULT put_Price(double v) = 0;
};

}  // namespace containertest

template <> inline constexpr IID IIDOf<containertest::ITestAddon> = MakeGuid("D83F6A27-0B94-4E1C-A5D6-27E9C4F1B038");
// The accessors are not listed here; GetDomainPropertySpecMap is where they are tied to property
// names.
VY_DISPATCH_TABLE(containertest::ITestAddon)

namespace containertest {

// One add-on as a persistent object. CObjectImpl is given the same data source id as the two
// containers, so a single object and a set rest on the same kind of source. The class supplies the
// property table, the validity tests and the save hook, and the bases supply the rest of the
// interfaces.
class CTestAddon : public CComObjectRootEx<CComSingleThreadModel>,
                   public CComCoClass<CTestAddon, &CLSID_TestAddon>,
                   public ISupportErrorInfo,
                   public CDualInterface<ITestAddon>,
                   public vyLogComErrorImpl<CTestAddon>,
                   public IPersistentObjectImpl<CTestAddon>,
                   public CObjectImpl<CTestAddon, &CLSID_AddonDataSource>,
                   public IRequireFactoryManagerImpl<CTestAddon>,
                   public INamedPropertyImpl<CTestAddon>,
                   public IConcurrencyImpl<CTestAddon>,
                   public IObjectInfoImpl<CTestAddon>,
                   public IConnectionEventsImpl<CTestAddon>,
                   public IRequireDataConnectionImpl<CTestAddon> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.TestAddon";

  // QueryInterface answers for more interfaces than the dispatch list below holds: the connection
  // and factory manager interfaces can be queried for but are not in that list. ITestAddon is the
  // branch that stands for IDispatch, and the class can also be queried for by its own id.
  VY_COM_INTERFACES(CTestAddon,
                    VY_COM_ENTRY(ITestAddon),
                    VY_COM_ENTRY2(IDispatch, ITestAddon),
                    VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObject),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::INamedProperty),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IObjectInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IConcurrency),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection),
                    VY_COM_ENTRY(vyDataConnection::IConnectionEvents),
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager),
                    VY_COM_ENTRY_SELF(CLSID_TestAddon))
  VY_MULTI_DISPATCH_ONLY(CTestAddon, ITestAddon, vyMiddleLayerBusiness::IPersistentObject,
                         vyMiddleLayerBusiness::INamedProperty, vyMiddleLayerBusiness::IObjectInfo,
                         vyMiddleLayerBusiness::IConcurrency)
  VY_SUPPORTS_ERROR_INFO_FOR(ITestAddon)

  static HINSTANCE ResourceInstance();
  // Static because the table describes the class and not one object; the properties' values are
  // not in it.
  static const CDomainPropertySpecMapInfo& GetDomainPropertySpecMap();

  // A description is required.
  HRESULT DoObjectIsValidTest(VARIANT_BOOL* valid, IValidationFailure** failure) override;
  // Accepts whatever it is given and never fills in a failure. Unlike the test above it is not
  // marked override, so the compiler will not point out a signature that has drifted from what the
  // framework calls.
  HRESULT DoValidValueForPropertyTest(VARIANT_BOOL* valid, BSTR name, VARIANT value, IValidationFailure** failure);
  // Answers `saveResult`, so that a test can make one member's save fail.
  HRESULT BeforeSave() override { return saveResult; }

  // The bodies come from VY_TEST_PROPERTY in the source file. A new property needs four matching
  // places: the pair in ITestAddon, the overrides here, a spec in the table and a macro line.
  HRESULT get_ID(LONG* v) override;
  HRESULT put_ID(LONG v) override;
  HRESULT get_QZJobID(LONG* v) override;
  HRESULT put_QZJobID(LONG v) override;
  HRESULT get_ChangeEventID(LONG* v) override;
  HRESULT put_ChangeEventID(LONG v) override;
  HRESULT get_Sequence(double* v) override;
  HRESULT put_Sequence(double v) override;
  HRESULT get_Description(BSTR* v) override;
  HRESULT put_Description(BSTR v) override;
  HRESULT get_Price(double* v) override;
  HRESULT put_Price(double v) override;

  // Belongs to one object and stays until the test changes it. With E_FAIL set, each BeforeSave of
  // this object answers E_FAIL while other members still answer S_OK.
  HRESULT saveResult = S_OK;
};

using TestAddon = CComObject<CTestAddon>;

}  // namespace containertest
