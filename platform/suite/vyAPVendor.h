// The payables vendor: its address-book contact, tax group and default
// cost code and category, loaded by the vendor id ("ID"); and the
// company's payables settings that the module reads.
#pragma once

#include "com/dispatch.h"

namespace vyAPBusiness {

// The company's payables settings (answered by the payables controls).
struct IAPSettings : IDispatch {
  // The tax group that payables use when a vendor names none.
  virtual HRESULT get_DefaultTaxGroup(BSTR* group) = 0;
};

struct IAPVendor : IDispatch {
  virtual HRESULT get_VendorID(BSTR* value) = 0;
  virtual HRESULT get_ContactID(BSTR* value) = 0;
  virtual HRESULT get_TaxGroup(BSTR* value) = 0;
  virtual HRESULT get_DefaultCostCode(BSTR* value) = 0;
  virtual HRESULT get_DefaultCategory(BSTR* value) = 0;
  // The vendor of an address-book contact; an empty id and VARIANT_FALSE when none.
  virtual HRESULT FindByContact(BSTR contactId, BSTR* vendorId, VARIANT_BOOL* exists) = 0;
};

}  // namespace vyAPBusiness

template <> inline constexpr IID IIDOf<vyAPBusiness::IAPSettings> = MakeGuid("E7B79DA9-5464-4B05-8A0F-7A7A4CDD6C6B");
template <> inline constexpr IID IIDOf<vyAPBusiness::IAPVendor> = MakeGuid("1770BF8B-0816-4EBD-BD83-E01C5517C12C");

namespace vyAPBusiness {
inline constexpr CLSID CLSID_APVendor = MakeGuid("D7A1297A-DA57-4066-8C33-0D12034BAB5C");
inline constexpr char kAPVendorProgId[] = "vyAPBusiness.APVendor";
}  // namespace vyAPBusiness

VY_DISPATCH_TABLE(vyAPBusiness::IAPVendor,
                  DispGet<&vyAPBusiness::IAPVendor::get_VendorID>("VendorID", 1),
                  DispGet<&vyAPBusiness::IAPVendor::get_ContactID>("ContactID", 2),
                  DispGet<&vyAPBusiness::IAPVendor::get_TaxGroup>("TaxGroup", 3),
                  DispGet<&vyAPBusiness::IAPVendor::get_DefaultCostCode>("DefaultCostCode", 4),
                  DispGet<&vyAPBusiness::IAPVendor::get_DefaultCategory>("DefaultCategory", 5))


VY_DISPATCH_TABLE(vyAPBusiness::IAPSettings,
                  DispGet<&vyAPBusiness::IAPSettings::get_DefaultTaxGroup>("DefaultTaxGroup", 1))
