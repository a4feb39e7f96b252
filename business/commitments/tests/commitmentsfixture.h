// The change event's test folder with what commitment change-order details
// need besides: tax groups, commitments and their items, a vendor, payables
// installed and tracking taxes, and records of change events, change orders
// and change-event details written straight through their data sources.
// Also a scripted commitment change order, the parent that details ask for
// their set, id, vendor and running total.
#pragma once

#include "../../changeevents/tests/changeeventfixture.h"

#include "business/commitments/ICommitmentCODetail.h"
#include "business/commitments/ICommitmentCODetailMemoryContainer.h"
#include "com/atlbase.h"
#include "vyDataAccess.h"
#include "suite/vyMiddleLayerBusiness.h"

#include <vector>

namespace commitmentstest {

using changeeventtest::ErrorText;
using changeeventtest::Text;

// The parent of the details under test: answers GetCCODSet, ID,
// APVendorID and UpdateTotal by name, as the order's dispatch does.
class CScriptedCommitmentCO : public CComObjectRootEx<CComSingleThreadModel>,
                              public vyMiddleLayerBusiness::IPersistentObject {
 public:
  VY_COM_INTERFACES(CScriptedCommitmentCO, VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObject),
                    VY_COM_ENTRY2(IDispatch, vyMiddleLayerBusiness::IPersistentObject))
  HRESULT New() override { return E_NOTIMPL; }
  HRESULT Load(VARIANT) override { return E_NOTIMPL; }
  HRESULT Save() override { return E_NOTIMPL; }
  HRESULT Delete() override { return E_NOTIMPL; }
  HRESULT IsValid(IValidationFailure**, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IsPersisted(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IsDirty(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*, UINT*) override;

  long id = 0;
  CComBSTR vendor;
  CComPtr<IUnknown> detailSet;
  std::vector<double> totals;  // what UpdateTotal was told, in order
};

class CommitmentsFixture : public changeeventtest::ChangeEventFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Payables' tax tracking and the job cost's category use for this folder.
  void TrackTaxes(bool tracked);
  void UseCategories(bool used);
  // A new record written through the data source of that class.
  void InsertRow(const CLSID& dataSource, std::initializer_list<std::pair<const char*, CComVariant>> columns);
  // A new detail made by the factory manager and made new.
  CComPtr<ICommitmentCODetail> NewCommitmentDetail();
  // A detail set of order `orderId` in locking mode 1, with the scripted
  // order as its parent.
  CComPtr<ICommitmentCODetailMemoryContainer> NewDetailSet(CScriptedCommitmentCO* order);
  CComPtr<CComObject<CScriptedCommitmentCO>> NewOrder(long id);
  // A new object of class `clsid`, given the factory manager.
  template <class I>
  CComPtr<I> Create(const CLSID& clsid) {
    CComQIPtr<IObjectFactory> factory(FactoryManager());
    CComPtr<I> made;
    EXPECT_EQ(S_OK, factory->CreateObject(clsid, IIDOf<I>, reinterpret_cast<void**>(&made)));
    CComQIPtr<vyFactoryManager::IRequireFactoryManager> needs(made.p);
    if (needs) {
      EXPECT_EQ(S_OK, needs->SetFactoryManager(FactoryManager()));
    }
    return made;
  }

  static double Double(ICommitmentCODetail* detail, HRESULT (ICommitmentCODetail::*getter)(double*));
  static long Long(ICommitmentCODetail* detail, HRESULT (ICommitmentCODetail::*getter)(LONG*));
  static QString String(ICommitmentCODetail* detail, HRESULT (ICommitmentCODetail::*getter)(BSTR*));
  // The code and description of the failure of a property value test.
  static std::pair<long, QString> ValueFailure(IUnknown* object, const char* property, const CComVariant& value);
  // The code and description of the object's first failure; {0, ""} when valid.
  static std::pair<long, QString> ObjectFailure(IUnknown* object);
};

}  // namespace commitmentstest
