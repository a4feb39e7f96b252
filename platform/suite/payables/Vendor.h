// The payables vendor (see suite/vyAPVendor.h).
#pragma once

#include "com/atlbase.h"
#include "suite/lookup/rowobject.h"
#include "suite/registration.h"
#include "suite/vyAPVendor.h"

// Presents one row of the vendor table as a COM object. The property getters read columns of
// whatever row binding_ holds, while Rows tells the binding which table and ProgID it works with
// and which error stands for a missing row.
class CAPVendor : public CComObjectRootEx<CComSingleThreadModel>,
                  public CComCoClass<CAPVendor, &vyAPBusiness::CLSID_APVendor>,
                  public IDispatchImpl<vyAPBusiness::IAPVendor>,
                  public vysuite::lookup::PersistentRowImpl<CAPVendor>,
                  public vysuite::RequireDataConnectionImpl {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyAPBusiness::CLSID_APVendor, vyAPBusiness::kAPVendorProgId, "Payables Vendor")
  VY_COM_INTERFACES(CAPVendor, VY_COM_ENTRY(vyAPBusiness::IAPVendor), VY_COM_ENTRY2(IDispatch, vyAPBusiness::IAPVendor),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObject),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection))

  static const vysuite::lookup::RowClass& Rows() {
    // A function-local static is built on first use, so it is ready when the first vendor's
    // binding_ is constructed, and all vendors share it.
    static const vysuite::lookup::RowClass rows{vysuite::jc::kVendors, vyAPBusiness::kAPVendorProgId,
                                                VYIO_E_NO_SUCH_ROW};
    return rows;
  }
  vysuite::lookup::RowBinding& Binding() { return binding_; }

  HRESULT get_VendorID(BSTR* value) override { return binding_.GetText(value, "VendorID"); }
  HRESULT get_ContactID(BSTR* value) override { return binding_.GetText(value, "ContactID"); }
  HRESULT get_TaxGroup(BSTR* value) override { return binding_.GetText(value, "TaxGroup"); }
  // The property and column names differ here and in the next getter; the string must match the
  // table's column.
  HRESULT get_DefaultCostCode(BSTR* value) override { return binding_.GetText(value, "CostCodeID"); }
  HRESULT get_DefaultCategory(BSTR* value) override { return binding_.GetText(value, "CategoryID"); }
  // Uses the binding only for its table, so the vendor held by this object stays as it was.
  HRESULT FindByContact(BSTR contactId, BSTR* vendorId, VARIANT_BOOL* exists) override;

 private:
  vysuite::lookup::RowBinding binding_{Rows()};
};
