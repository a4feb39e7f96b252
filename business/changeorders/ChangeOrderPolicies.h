// The value policies of the change order's properties and the small values
// its rules write.
#pragma once

#include "business/changeevents/PlainAccessors.h"
#include "business/changeorders/IChangeOrder.h"
#include "business/framework/DomainPropertyPolicies.h"

namespace changeorder {

using namespace changeevents::policies;
using OrderStatus = Enum_DomainPropertyPolicies<QZChangeOrderStatusEnum>;

inline CComVariant FlagValue(VARIANT_BOOL value) {
  CComVariant flag;
  flag.vt = VT_I2;
  flag.iVal = value;
  return flag;
}

// A direct write: the property takes the value under its policy's stored
// type (a flag as VT_BOOL, a date as VT_DATE, as its column takes it) and
// is marked changed; no setter runs and no event fires.
template <class Policy, class T>
[[nodiscard]] HRESULT DirectWrite(T& object, const char* name, typename Policy::Value value) {
  auto* typed = dynamic_cast<CDomainProperty<Policy>*>(object.GetDomainProperty(CComBSTR(QString::fromLatin1(name))));
  return typed ? typed->PutTypedValue(value, true) : E_UNEXPECTED;
}

}  // namespace changeorder
