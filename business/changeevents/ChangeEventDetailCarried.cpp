// The values a detail carries from its change event and keeps outside the
// data source: the pricing method, the event's status and whether its
// estimates and revenue were sent.  Each passes the detail's check for such
// values before it is stored.  None is written with the detail, so none
// marks the detail changed: the event hands them down after every save,
// and a saved event must not look unsaved for them.
#include "business/changeevents/ChangeEventDetail.h"

#include "business/changeevents/PlainAccessors.h"

#include <QStringList>

namespace {


HRESULT StoreCarried(CChangeEventDetail& detail, const char* name, const CComVariant& value) {
  const CComBSTR key(QString::fromLatin1(name));
  const HRESULT hr = detail.BeforeNonDatasourcePropertyPut(key, value);
  if (FAILED(hr)) return hr;
  CDomainPropertyBase* property = detail.GetDomainProperty(key);
  if (!property) return E_UNEXPECTED;
  property->PutValue(value, false);
  return S_OK;
}

CComVariant CarriedFlag(VARIANT_BOOL value) {
  CComVariant flag;
  flag.vt = VT_BOOL;
  flag.boolVal = value == VARIANT_TRUE ? VARIANT_TRUE : VARIANT_FALSE;
  return flag;
}

}  // namespace

bool CChangeEventDetail::IsCarriedProperty(const QString& name) {
  static const QStringList kCarried = {QStringLiteral("PricingMethod"), QStringLiteral("HaveEstimatesBeenSent"),
                                       QStringLiteral("HasRevenueBeenSent"), QStringLiteral("CEStatus")};
  return kCarried.contains(name);
}

HRESULT CChangeEventDetail::put_PricingMethod(EnumCEPricingMethodType method) {
  return StoreCarried(*this, "PricingMethod", CComVariant(static_cast<LONG>(method)));
}

HRESULT CChangeEventDetail::get_PricingMethod(EnumCEPricingMethodType* method) {
  if (!method) return S_OK;
  return changeevents::StoredValue<changeevents::policies::Pricing>(*this, "PricingMethod", method);
}

HRESULT CChangeEventDetail::put_CEStatus(EnumCEStatusType status) {
  return StoreCarried(*this, "CEStatus", CComVariant(static_cast<LONG>(status)));
}

HRESULT CChangeEventDetail::put_HaveEstimatesBeenSent(VARIANT_BOOL sent) {
  return StoreCarried(*this, "HaveEstimatesBeenSent", CarriedFlag(sent));
}

HRESULT CChangeEventDetail::put_HasRevenueBeenSent(VARIANT_BOOL sent) {
  return StoreCarried(*this, "HasRevenueBeenSent", CarriedFlag(sent));
}
