// A member class that takes prefills and copies itself, over the real add-on
// data source, and its memory container made of the framework's templates
// (with the add-on memory iterator) as the business library's clonable
// containers are:
// sorted in memory, prefilled and cloned.  Hooks let a test see and steer
// what the templates call.
#pragma once

#include "CMultiDispatch.h"
#include "business/framework/CloneImpl.h"
#include "business/framework/ConcurrencyImpl.h"
#include "business/framework/ContainerSorting.h"
#include "business/framework/MemoryContainerImpl.h"
#include "business/framework/MemoryContainerSorting.h"
#include "business/framework/MemorySetImpl.h"
#include "business/framework/NamedPropertyImpl.h"
#include "business/framework/ObjectInfoImpl.h"
#include "business/framework/PersistentObjectImpl.h"
#include "business/framework/PrefillPropertyImpl.h"
#include "business/framework/ServiceImpl.h"
#include "business/memory/MemoryIterators.h"
#include "dataaccess/Alterstore_i.h"
#include "dataaccess/framework/ConnectionSupport.h"
#include "vyComErrorImpl.h"

#include <QStringList>

namespace detailtest {

// Declared ahead of the classes because CComCoClass takes the address of the class id as a
// template argument.
inline constexpr CLSID CLSID_TestDetail = MakeGuid("4A7E2C19-B05D-4E83-9F16-D2C8A3B71E04");
inline constexpr CLSID CLSID_TestDetailMemoryContainer = MakeGuid("93C5F0A2-7D18-4B6E-B341-08E2F9A6C5D7");

// The member's own dual interface: its property accessors and its prefill.
struct ITestDetail : IDispatch {
  // The order of these methods is the layout of the interface's function table, so code using it
  // must be rebuilt when one is added or moved.
  virtual HRESULT get_ID(LONG* v) = 0;
  virtual HRESULT put_ID(LONG v) = 0;
  virtual HRESULT get_QZJobID(LONG* v) = 0;
  virtual HRESULT put_QZJobID(LONG v) = 0;
  virtual HRESULT get_ChangeEventID(LONG* v) = 0;
  virtual HRESULT put_ChangeEventID(LONG v) = 0;
  virtual HRESULT get_Sequence(double* v) = 0;
  virtual HRESULT put_Sequence(double v) = 0;
  // By COM convention a string that is got belongs to the caller, who frees it, while a string
  // that is put stays the caller's and is copied if it has to be kept.
  virtual HRESULT get_Description(BSTR* v) = 0;
  virtual HRESULT put_Description(BSTR v) = 0;
  virtual HRESULT get_Contract(BSTR* v) = 0;
  virtual HRESULT put_Contract(BSTR v) = 0;
  // Records the prefill and puts the value into a property of that name.
  virtual HRESULT PrefillProperty(BSTR name, VARIANT value) = 0;
};

// The container's own dual interface: what the business library's clonable
// containers add to the templates.
struct ITestDetailMemoryContainer : IDispatch {
  // `doNotUpdate` is handed on unchanged, together with this container as the set the prefill
  // belongs to.
  virtual HRESULT PrefillProperty(BSTR name, VARIANT value, VARIANT_BOOL doNotUpdate) = 0;
  // The totaller given here is for the clone; the container being cloned keeps its own.
  virtual HRESULT Clone(ICETotaller* totaller, IUnknown** clone) = 0;
};

}  // namespace detailtest

// The ids are specialized at global scope, outside the namespace, and before the classes whose
// interface maps use them. A specialization that came after such a use would not compile.
template <> inline constexpr IID IIDOf<detailtest::ITestDetail> = MakeGuid("B2D84F61-03C7-4A9E-95B8-7E1C6D2A0F53");
template <> inline constexpr IID IIDOf<detailtest::ITestDetailMemoryContainer> = MakeGuid("7C0E5A93-D46B-4F21-8A7C-E3B95F01D268");
// These tables also stand outside the namespace and before the classes that dispatch through the
// two interfaces.
VY_DISPATCH_TABLE(detailtest::ITestDetail)
VY_DISPATCH_TABLE(detailtest::ITestDetailMemoryContainer)

namespace detailtest {

// One member of the set, a persistent object over the add-on data source. The framework bases take
// this class as their template argument, so they can call its property map and tests directly.
// Renaming such a method or changing its signature therefore shows up in the templates and not
// here.
class CTestDetail : public CComObjectRootEx<CComSingleThreadModel>,
                    public CComCoClass<CTestDetail, &CLSID_TestDetail>,
                    public ISupportErrorInfo,
                    public CDualInterface<ITestDetail>,
                    public vyLogComErrorImpl<CTestDetail>,
                    public IPersistentObjectImpl<CTestDetail>,
                    public CObjectImpl<CTestDetail, &CLSID_AddonDataSource>,
                    public IRequireFactoryManagerImpl<CTestDetail>,
                    public INamedPropertyImpl<CTestDetail>,
                    public IConcurrencyImpl<CTestDetail>,
                    public IObjectInfoImpl<CTestDetail>,
                    public ISupportCloningImpl<CTestDetail>,
                    public IConnectionEventsImpl<CTestDetail>,
                    public IRequireDataConnectionImpl<CTestDetail> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.TestDetail";

  // Several bases derive from IDispatch, so a plain entry for it would be ambiguous; the second
  // form settles on the one reached through ITestDetail. An interface inherited but not listed
  // here cannot be had by QueryInterface.
  VY_COM_INTERFACES(CTestDetail,
                    VY_COM_ENTRY(ITestDetail),
                    VY_COM_ENTRY2(IDispatch, ITestDetail),
                    VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObject),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::INamedProperty),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IObjectInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::ISupportCloning),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IConcurrency),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection),
                    VY_COM_ENTRY(vyDataConnection::IConnectionEvents),
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager),
                    VY_COM_ENTRY_SELF(CLSID_TestDetail))
  VY_MULTI_DISPATCH_ONLY(CTestDetail, ITestDetail, vyMiddleLayerBusiness::IPersistentObject,
                         vyMiddleLayerBusiness::INamedProperty, vyMiddleLayerBusiness::IObjectInfo,
                         vyMiddleLayerBusiness::IConcurrency)
  VY_SUPPORTS_ERROR_INFO_FOR(ITestDetail)

  static HINSTANCE ResourceInstance();
  // Returns a shared map, so a change to it would be seen by every detail.
  static const CDomainPropertySpecMapInfo& GetDomainPropertySpecMap();

  HRESULT DoObjectIsValidTest(VARIANT_BOOL* valid, IValidationFailure** failure) override;
  // Not marked `override`, unlike the test above, so the compiler does not check this signature
  // against what the framework calls.
  HRESULT DoValidValueForPropertyTest(VARIANT_BOOL* valid, BSTR name, VARIANT value, IValidationFailure** failure);

  // The bodies of these twelve accessors come from one macro in the source file; a new property
  // needs a line there, an entry in the map and a pair in ITestDetail.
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
  HRESULT get_Contract(BSTR* v) override;
  HRESULT put_Contract(BSTR v) override;
  // The container's prefill template is given ITestDetail as its member interface, which is why
  // this method belongs to that interface and is not just a method of the class.
  HRESULT PrefillProperty(BSTR name, VARIANT value) override;

  // The prefills taken, as "name=value" in the order they came; a prefill
  // named in `refused` is recorded and answered with E_FAIL.
  QStringList prefilled;
  // Names are compared exactly, with case: with "Contract" in the list, a prefill of Contract is
  // recorded and fails, while "contract" is not refused.
  QStringList refused;
  // What Clone answers; a failure makes no copy.
  HRESULT cloneResult = S_OK;
  // Steers copying from a test: a failure code is returned at once and `out` is not written, while
  // any success code, S_FALSE included, goes on to the real copy and gives that copy's result.
  HRESULT CloneObject(IUnknown** out) override {
    return FAILED(cloneResult) ? cloneResult : CObjectImpl::CloneObject(out);
  }
};

using TestDetail = CComObject<CTestDetail>;

// The set of details, held in memory. CAddonMemoryIterator is named for both the container and the
// relative positions, and the two must stay the same so that positions work on the iterators the
// container makes. CTestDetail is the member class and ITestDetail the interface through which
// prefills reach it.
class CTestDetailMemoryContainer
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CTestDetailMemoryContainer, &CLSID_TestDetailMemoryContainer>,
      public ISupportErrorInfo,
      public CDualInterface<ITestDetailMemoryContainer>,
      public vyLogComErrorImpl<CTestDetailMemoryContainer>,
      public CMemoryContainerImpl<CTestDetailMemoryContainer, &CLSID_AddonDataSource, CAddonMemoryIterator>,
      public IPersistentObjectSetMemoryImpl<CTestDetailMemoryContainer>,
      public IRelativeIteratorFindMemoryImpl<CTestDetailMemoryContainer>,
      public IRelativeIteratorPositionMemoryImpl<CTestDetailMemoryContainer, CAddonMemoryIterator>,
      public ISupportMemorySetImpl<CTestDetailMemoryContainer, CTestDetail>,
      public IRequireFactoryManagerImpl<CTestDetailMemoryContainer>,
      public ISupportSortingImpl<CTestDetailMemoryContainer>,
      public CMemoryContainerSupportSortingImpl<CTestDetailMemoryContainer>,
      public CPrefillPropertyImpl<CTestDetailMemoryContainer, ITestDetail>,
      public CCloneImpl<CTestDetailMemoryContainer> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.TestDetailMemoryContainer";

  // As with the member, IDispatch is settled on the class's own interface because several bases
  // bring one. Sorting is offered here and filtering is not, so a test narrows the set when it is
  // loaded.
  VY_COM_INTERFACES(CTestDetailMemoryContainer,
                    VY_COM_ENTRY(ITestDetailMemoryContainer),
                    VY_COM_ENTRY2(IDispatch, ITestDetailMemoryContainer),
                    VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObjectSet),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IRelativeIteratorFind),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IRelativeIteratorPosition),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::ISupportMemorySet),
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager),
                    VY_COM_ENTRY(vyMiddleLayer::ISupportSorting))
  VY_MULTI_DISPATCH_ONLY(CTestDetailMemoryContainer, ITestDetailMemoryContainer,
                         vyMiddleLayerBusiness::IPersistentObjectSet, vyMiddleLayerBusiness::ISupportMemorySet,
                         vyFactoryManager::IRequireFactoryManager)
  VY_SUPPORTS_ERROR_INFO_FOR(ITestDetailMemoryContainer)

  static HINSTANCE ResourceInstance();

  HRESULT PrefillProperty(BSTR name, VARIANT value, VARIANT_BOOL doNotUpdate) override;
  // The interface declares Clone and the template implements it under the same name, so this
  // override joins the two. The call must name the template; unqualified, it would call itself
  // without end.
  HRESULT Clone(ICETotaller* totaller, IUnknown** clone) override {
    return CCloneImpl<CTestDetailMemoryContainer>::Clone(totaller, clone);
  }
  // A new member that is not persisted takes the prefills.
  HRESULT AfterObjectAdded(vyMiddleLayerBusiness::IPersistentObject* object, long lockStatus) override;
  // The class's own data: `classData` and the totaller go to the clone.
  HRESULT TransferMemberData(CTestDetailMemoryContainer* clone, ICETotaller* totaller);

  // Stands for data the framework knows nothing of: set to 5 here, it is 5 in a clone whose
  // transfer succeeded and stays 0 where the transfer failed.
  long classData = 0;
  // A plain pointer on which this class takes no reference, so whoever sets it must keep the
  // totaller alive as long as the container or a clone may use it.
  ICETotaller* totaller = nullptr;
  // Only a failure code has an effect: it stops the transfer and is returned. With any success
  // code the data is transferred and the answer is S_OK.
  HRESULT transferResult = S_OK;
};

using TestDetailMemoryContainer = CComObject<CTestDetailMemoryContainer>;

}  // namespace detailtest
