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

}  // namespace changeorder
