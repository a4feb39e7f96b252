/*
 * Looks up a vendor by its contact directly in the vendor table, without loading the row into this
 * object.
 */
#include "suite/payables/Vendor.h"

#include "com/bstr.h"

HRESULT CAPVendor::FindByContact(BSTR contactId, BSTR* vendorId, VARIANT_BOOL* exists) {
  if (!vendorId || !exists) return E_POINTER;
  *vendorId = nullptr;
  *exists = VARIANT_FALSE;
  HRESULT hr = S_OK;
  const auto vendor =
      vysuite::jc::TableStore(DataFolder(), binding_.Table())
          .Find({{QStringLiteral("ContactID"), vyioValue::FromText(QStringFromBSTR(contactId))}}, &hr);
  // No match is a valid answer: S_OK, an empty ID and VARIANT_FALSE.
  if (FAILED(hr) && hr != VYIO_E_NO_SUCH_ROW) return hr;
  *vendorId = SysAllocStringFromQString(vendor ? vendor->Text(QStringLiteral("VendorID")) : QString());
  *exists = vendor ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}
