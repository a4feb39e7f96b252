// The change-event detail: one cost and price line of a change event, with
// its job-cost and contract coding, the quantities, units, prices and costs
// of the six cost types, its totals, quote data and vendor links.  The
// framework gives it persistence, named properties, cloning and concurrency
// over the change-event-detail data source; this class gives the property
// table, the accessors of IChangeEventDetail and the persistence hooks.
#pragma once

#include "business/framework/BusinessModule.h"
#include "CMultiDispatch.h"
#include "business/IChangeEventDetail.h"
#include "business/commitments/ILightObjects.h"
#include "business/shared/ICETotaller.h"
#include "business/shared/ICETransactionHandler.h"
#include "dataaccess/Alterstore_i.h"
#include "business/framework/ConcurrencyImpl.h"
#include "business/framework/NamedPropertyImpl.h"
#include "business/framework/ObjectInfoImpl.h"
#include "business/framework/PersistentObjectImpl.h"
#include "business/framework/SavedReadOnlyStates.h"
#include "business/framework/ServiceImpl.h"
#include "business/shared/ChangeManagementValidationHelper.h"
#include "dataaccess/framework/ConnectionSupport.h"
#include "dataaccess/framework/PropertyTypeInfoSupport.h"
#include "vyComErrorImpl.h"

#include <map>
#include <optional>

namespace QZSettings {
struct ISettings;
}

class CChangeEventDetail
    : public ChangeManagementValidationHelper,
      public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CChangeEventDetail, &CLSID_ChangeEventDetail>,
      public ISupportErrorInfo,
      public CDualInterface<IChangeEventDetail>,
      public vyLogComErrorImpl<CChangeEventDetail>,
      public IPersistentObjectImpl<CChangeEventDetail>,
      public CObjectImpl<CChangeEventDetail, &CLSID_ChangeEventDetailDataSource>,
      public IRequireFactoryManagerImpl<CChangeEventDetail>,
      public INamedPropertyImpl<CChangeEventDetail>,
      public ISupportPropertyTypeInfoImpl<CChangeEventDetail>,
      public CObjectSupportPropertyTypeInfoImpl<CChangeEventDetail>,
      public IConcurrencyImpl<CChangeEventDetail>,
      public IObjectInfoImpl<CChangeEventDetail>,
      public ISupportCloningImpl<CChangeEventDetail>,
      public IConnectionEventsImpl<CChangeEventDetail>,
      public IRequireDataFileManagerImpl<CChangeEventDetail>,
      public IRequireDataConnectionImpl<CChangeEventDetail>,
      public IUnitTestPropertiesImpl<CChangeEventDetail> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.ChangeEventDetail";

  VY_COM_INTERFACES(CChangeEventDetail,
                    VY_COM_ENTRY(IChangeEventDetail),
                    VY_COM_ENTRY2(IDispatch, IChangeEventDetail),
                    VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObject),
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager),
                    VY_COM_ENTRY(vyMiddleLayer::ISupportPropertyTypeInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::INamedProperty),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IConcurrency),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IObjectInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::ISupportCloning),
                    VY_COM_ENTRY(vyDataConnection::IConnectionEvents),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection),
                    VY_COM_ENTRY(vyDataFileManager::IRequireDataFileManager),
                    VY_COM_ENTRY(Costrail::IUnitTestProperties),
                    VY_COM_ENTRY_SELF(CLSID_ChangeEventDetail))
  VY_MULTI_DISPATCH_ONLY(CChangeEventDetail, IChangeEventDetail, vyMiddleLayerBusiness::IPersistentObject,
                         vyFactoryManager::IRequireFactoryManager, vyMiddleLayer::ISupportPropertyTypeInfo,
                         vyMiddleLayerBusiness::INamedProperty, vyMiddleLayerBusiness::IConcurrency,
                         vyMiddleLayerBusiness::IObjectInfo, vyMiddleLayerBusiness::ISupportCloning,
                         vyDataConnection::IConnectionEvents, vyDataConnection::IRequireDataConnection,
                         vyDataFileManager::IRequireDataFileManager, Costrail::IUnitTestProperties)
  VY_SUPPORTS_ERROR_INFO_FOR(IChangeEventDetail)

  CChangeEventDetail();
  ~CChangeEventDetail() override;

  static QString GetRegistryScript();
  static HINSTANCE ResourceInstance() { return BusinessResourceInstance(); }
  static const CDomainPropertySpecMapInfo& GetDomainPropertySpecMap();

  // The validation helper's questions.
  HRESULT GetContract(BSTR* contract) override;
  HRESULT GetJCJobID(BSTR* jcJobId) override;
  HRESULT GetQZJobID(long* jobIndex) override;
  IUnknown* GetObjectFactory() override;
  HRESULT GetExtra(BSTR* extra) override;
  HRESULT GetCostCode(BSTR* costCode) override;

  // The detail's own operations, reached through the implementation.
  virtual HRESULT get_UnitPriceContractItem(VARIANT_BOOL* v);
  virtual HRESULT put_UnitPriceContractItem(VARIANT_BOOL v);
  virtual HRESULT put_HaveEstimatesBeenSent(VARIANT_BOOL sent);
  virtual HRESULT put_HasRevenueBeenSent(VARIANT_BOOL sent);
  virtual HRESULT put_CEStatus(EnumCEStatusType status);

  // The persistence hooks.
  HRESULT AfterObjectPopulated() override;
  HRESULT BeforeSave() override { return S_OK; }
  HRESULT AfterSave(bool wasUpdate, vyMiddleLayerDataAccess::IDataSource* ds) override;
  HRESULT BeforeDelete() override;
  [[nodiscard]] HRESULT SetNextID();
  HRESULT AddResourcesToDataFileManager();
  // A detail may move to another data connection at any time.
  bool CanChangeDataConnection() const { return true; }
  // Takes the place of the pre-put check for the four properties outside
  // the data source: refuses a read-only property (306) or one outside the
  // object state (305), but not a read-only object.
  [[nodiscard]] virtual HRESULT BeforeNonDatasourcePropertyPut(BSTR name, VARIANT value);
  HRESULT DoValidValueForPropertyTest(VARIANT_BOOL* valid, BSTR name, VARIANT value, IValidationFailure** failure);
  // The detail's own IsValidValueForProperty: the framework's, timed.
  using INamedPropertyImpl<CChangeEventDetail>::IsValidValueForProperty;

  // IChangeEventDetail
#include "business/changeevents/ChangeEventDetailMembers.inc"
#include "business/changeevents/ChangeEventDetailRules.inc"

 private:
  bool installedSuiteFactory_ = false;
  VARIANT_BOOL doTotalling_ = VARIANT_FALSE;
  CComPtr<IUnknown> resourceDataSource_;
};
