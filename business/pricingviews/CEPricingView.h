// CCEPricingView: one saved layout of the change-event pricing grid (its
// pricing method, view type and name, frozen columns and the column layout
// as text), persisted through the pricing-view data source.  It checks no
// values and asks for no rights; its one behaviour of its own is drawing a
// record id for a new view.
#pragma once

#include "business/framework/BusinessModule.h"
#include "CMultiDispatch.h"
#include "business/framework/ConcurrencyImpl.h"
#include "business/framework/NamedPropertyImpl.h"
#include "business/framework/ObjectInfoImpl.h"
#include "business/framework/PersistentObjectImpl.h"
#include "business/framework/ServiceImpl.h"
#include "business/pricingviews/ICEPricingView.h"
#include "suite/dataaccess/vyValidationFailure.h"
#include "dataaccess/Alterstore_i.h"
#include "dataaccess/framework/ConnectionSupport.h"
#include "dataaccess/framework/PropertyTypeInfoSupport.h"
#include "vyComErrorImpl.h"

class CCEPricingView : public CComObjectRootEx<CComSingleThreadModel>,
                       public CComCoClass<CCEPricingView, &CLSID_CEPricingView>,
                       public ISupportErrorInfo,
                       public CDualInterface<ICEPricingView>,
                       public vyLogComErrorImpl<CCEPricingView>,
                       public IPersistentObjectImpl<CCEPricingView>,
                       public CObjectImpl<CCEPricingView, &CLSID_CEPricingViewDataSource>,
                       public IRequireFactoryManagerImpl<CCEPricingView>,
                       public IConnectionEventsImpl<CCEPricingView>,
                       public IRequireDataConnectionImpl<CCEPricingView>,
                       public INamedPropertyImpl<CCEPricingView>,
                       public ISupportPropertyTypeInfoImpl<CCEPricingView>,
                       public CObjectSupportPropertyTypeInfoImpl<CCEPricingView>,
                       public IConcurrencyImpl<CCEPricingView> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.CEPricingView";

  VY_COM_INTERFACES(CCEPricingView,
                    VY_COM_ENTRY(ICEPricingView),
                    VY_COM_ENTRY2(IDispatch, ICEPricingView),
                    VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObject),
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager),
                    VY_COM_ENTRY(vyDataConnection::IConnectionEvents),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection),
                    VY_COM_ENTRY(vyMiddleLayer::ISupportPropertyTypeInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::INamedProperty),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IConcurrency),
                    VY_COM_ENTRY_SELF(CLSID_CEPricingView))
  VY_MULTI_DISPATCH_ONLY(CCEPricingView, ICEPricingView, vyMiddleLayerBusiness::IPersistentObject,
                         vyFactoryManager::IRequireFactoryManager, vyDataConnection::IConnectionEvents,
                         vyDataConnection::IRequireDataConnection, vyMiddleLayer::ISupportPropertyTypeInfo,
                         vyMiddleLayerBusiness::INamedProperty, vyMiddleLayerBusiness::IConcurrency)

  CCEPricingView();
  ~CCEPricingView() override;

  static QString GetRegistryScript();
  static HINSTANCE ResourceInstance() { return BusinessResourceInstance(); }
  static const CDomainPropertySpecMapInfo& GetDomainPropertySpecMap();

  [[nodiscard]] HRESULT InterfaceSupportsErrorInfo(REFIID iid) override;

  // Every value of every property is valid; the view has no rules.
  [[nodiscard]] HRESULT DoValidValueForPropertyTest(VARIANT_BOOL* valid, BSTR name, VARIANT value,
                                                    IValidationFailure** failure);
  // A new view draws its record id; a loaded one keeps its own.
  [[nodiscard]] HRESULT AfterObjectPopulated() override;
  // The view may move to another data connection at any time.
  bool CanChangeDataConnection() const;
  // The data source of the view's row, running by "ID" (see the body).
  [[nodiscard]] HRESULT CreateDataSource(CDataSourceProxy* out) override;

  [[nodiscard]] HRESULT get_ID(LONG* pVal) override;
  [[nodiscard]] HRESULT get_Name(QZPricingViewNameEnum* pVal) override;
  [[nodiscard]] HRESULT put_Name(QZPricingViewNameEnum newVal) override;
  [[nodiscard]] HRESULT get_ViewMethod(QZPricingViewMethodEnum* pVal) override;
  [[nodiscard]] HRESULT put_ViewMethod(QZPricingViewMethodEnum newVal) override;
  [[nodiscard]] HRESULT get_Columns(BSTR* pVal) override;
  [[nodiscard]] HRESULT put_Columns(BSTR newVal) override;
  [[nodiscard]] HRESULT get_FreezeColumn(SHORT* pVal) override;
  [[nodiscard]] HRESULT put_FreezeColumn(SHORT newVal) override;
  [[nodiscard]] HRESULT get_ViewType(QZPricingViewVTypeEnum* pVal) override;
  [[nodiscard]] HRESULT put_ViewType(QZPricingViewVTypeEnum newVal) override;

 private:
  // The next id of the key "QZ PricingView" into "ID", marked changed.
  [[nodiscard]] HRESULT PrefillID();
};
