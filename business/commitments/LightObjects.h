// The light objects: a change event, a change order and a change-event
// detail read through the same data sources as the full objects, with only
// the properties of their own table and none of the full objects' rules,
// totals, sets or rights.  Callers load one by id for the one or two
// values they need of another record.
#pragma once

#include "CMultiDispatch.h"
#include "business/commitments/ILightObjects.h"
#include "business/framework/ObjectInfoImpl.h"
#include "business/framework/PersistentObjectImpl.h"
#include "business/framework/ServiceImpl.h"
#include "dataaccess/Alterstore_i.h"
#include "vyComErrorImpl.h"

// What the three light classes share: the framework's persistence over the
// data source `DataSource`, object information, and validation hooks that
// find every value valid.  They hold no data connection of their own; a
// load takes the data source's for the time of the load.
template <class T, class I, const CLSID* Clsid, const CLSID* DataSource>
class CLightObjectBase : public CComObjectRootEx<CComSingleThreadModel>,
                         public CComCoClass<T, Clsid>,
                         public ISupportErrorInfo,
                         public CDualInterface<I>,
                         public vyLogComErrorImpl<T>,
                         public IPersistentObjectImpl<T>,
                         public CObjectImpl<T, DataSource>,
                         public IRequireFactoryManagerImpl<T>,
                         public IObjectInfoImpl<T> {
 public:
  static HINSTANCE ResourceInstance();
  HRESULT InterfaceSupportsErrorInfo(REFIID iid) override { return iid == IIDOf<I> ? S_OK : S_FALSE; }
  HRESULT DoValidValueForPropertyTest(VARIANT_BOOL* valid, BSTR, VARIANT, IValidationFailure**) {
    if (!valid) return E_POINTER;
    *valid = VARIANT_TRUE;
    return S_OK;
  }
  IDataConnection* DataConnection() { return connection_; }
  HRESULT put_DataConnection(IDataConnection* connection) {
    connection_ = connection;
    return S_OK;
  }

 protected:
  template <class Policy>
  HRESULT Get(const char* name, typename Policy::Value* out, const char* method) {
    return this->template GetTypedProperty<Policy>(name, out, method);
  }
  template <class Policy>
  HRESULT Put(const char* name, typename Policy::Value value, const char* method) {
    return this->template PutTypedProperty<Policy>(name, value, method);
  }

 private:
  CComPtr<IDataConnection> connection_;
};

#define LIGHT_OBJECT_MAP(Class, Interface, Clsid)                                                                  \
  VY_COM_INTERFACES(Class, VY_COM_ENTRY(Interface), VY_COM_ENTRY2(IDispatch, Interface),                    \
                    VY_COM_ENTRY(ISupportErrorInfo), VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObject), \
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager),                                   \
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IObjectInfo), VY_COM_ENTRY_SELF(Clsid))             \
  VY_MULTI_DISPATCH_ONLY(Class, Interface, vyMiddleLayerBusiness::IPersistentObject,                        \
                         vyFactoryManager::IRequireFactoryManager, vyMiddleLayerBusiness::IObjectInfo)

class CLightChangeEvent
    : public CLightObjectBase<CLightChangeEvent, ILightChangeEvent, &CLSID_LightChangeEvent,
                              &CLSID_ChangeEventDataSource> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.LightChangeEvent";
  LIGHT_OBJECT_MAP(CLightChangeEvent, ILightChangeEvent, CLSID_LightChangeEvent)
  static QString GetRegistryScript();
  static const CDomainPropertySpecMapInfo& GetDomainPropertySpecMap();

  HRESULT get_ID(LONG* v) override;
  HRESULT get_NumberSortAs(BSTR* v) override;
  HRESULT get_JCJobID(BSTR* v) override;
  HRESULT get_Description(BSTR* v) override;
  HRESULT get_PricingMethod(EnumCEPricingMethodType* v) override;
  HRESULT get_ChangeOrderID(LONG* v) override;
  HRESULT get_Number(BSTR* v) override;
};

class CLightChangeOrder
    : public CLightObjectBase<CLightChangeOrder, ILightChangeOrder, &CLSID_LightChangeOrder,
                              &CLSID_ChangeOrderDataSource> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.LightChangeOrder";
  LIGHT_OBJECT_MAP(CLightChangeOrder, ILightChangeOrder, CLSID_LightChangeOrder)
  static QString GetRegistryScript();
  static const CDomainPropertySpecMapInfo& GetDomainPropertySpecMap();

  HRESULT get_ID(LONG* v) override;
  HRESULT get_Number(BSTR* v) override;
  HRESULT get_NumberSortAs(BSTR* v) override;
};

#define LIGHT_CED_TEXT(Name)             \
  HRESULT get_##Name(BSTR* v) override; \
  HRESULT put_##Name(BSTR v) override;
#define LIGHT_CED_AMOUNT(Name)             \
  HRESULT get_##Name(double* v) override; \
  HRESULT put_##Name(double v) override;
class CLightCEDetail
    : public CLightObjectBase<CLightCEDetail, ILightCEDetail, &CLSID_LightCEDetail,
                              &CLSID_ChangeEventDetailDataSource> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.LightCEDetail";
  LIGHT_OBJECT_MAP(CLightCEDetail, ILightCEDetail, CLSID_LightCEDetail)
  static QString GetRegistryScript();
  static const CDomainPropertySpecMapInfo& GetDomainPropertySpecMap();

  HRESULT get_ID(LONG* v) override;
  HRESULT get_ChangeEventID(LONG* v) override;
  HRESULT get_Sequence(double* v) override;
  LIGHT_CED_TEXT(JCJobID)
  LIGHT_CED_TEXT(Extra)
  LIGHT_CED_TEXT(CostCode)
  LIGHT_CED_TEXT(Category)
  LIGHT_CED_TEXT(Description)
  LIGHT_CED_TEXT(LaborCategory)
  LIGHT_CED_TEXT(MaterialCategory)
  LIGHT_CED_TEXT(EquipmentCategory)
  LIGHT_CED_TEXT(SubcontractCategory)
  LIGHT_CED_TEXT(OtherCategory)
  LIGHT_CED_TEXT(OverheadCategory)
  LIGHT_CED_AMOUNT(UnitCost)
  LIGHT_CED_AMOUNT(UnitPrice)
  LIGHT_CED_TEXT(CommittmentNumber)
  LIGHT_CED_TEXT(APVendorID)
  LIGHT_CED_AMOUNT(SubcontractUnitCost)
  LIGHT_CED_AMOUNT(MaterialUnitCost)
};
#undef LIGHT_CED_TEXT
#undef LIGHT_CED_AMOUNT
#undef LIGHT_OBJECT_MAP

// The registry script of a light class: ProgIDs of their own rather than
// the change-management ones.
QString LightClassScript(const CLSID& clsid, const char* coclass, const char* description, const QString& progId,
                         const QString& versionedProgId);
