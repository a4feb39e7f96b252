// The value policies of the commitment change order's properties, and the
// small values its rules write.
#pragma once

#include "business/changeevents/PlainAccessors.h"
#include "business/commitments/ICommitmentCO.h"
#include "business/framework/DomainPropertyPolicies.h"
#include "business/shared/OleDates.h"


namespace commitmentco {

using namespace changeevents::policies;

// The status keeps the value it was loaded with, as the custom properties do.
struct QZCustomCCOStatusEnum_DomainPropertyPolicies : Enum_DomainPropertyPolicies<QZCommitmentCOStatusEnum> {
  static constexpr bool kKeepsBaseline = true;
};
using CustomText = QZCustomBstr_DomainPropertyPolicies;
using CustomDate = QZCustomDate_DomainPropertyPolicies;
using CustomFlag = QZCustomVariantBool_DomainPropertyPolicies;
using CustomStatus = QZCustomCCOStatusEnum_DomainPropertyPolicies;
using TransactionStatus = Enum_DomainPropertyPolicies<EnumCCOTransactionStatusType>;

inline CComVariant FlagValue(VARIANT_BOOL value) {
  CComVariant flag;
  flag.vt = VT_BOOL;
  flag.boolVal = value;
  return flag;
}

using oledate::Now;

// The security manager's tasks for editing "Release to accounting" and for
// approving a commitment change.
inline constexpr long kEditReleaseToAccountingTask = 3855;
inline constexpr long kApproveCommitmentChangeTask = 3856;

// A number strictly inside this distance of zero counts as zero.
inline bool IsZero(double value) { return value > -0.00001 && value < 0.00001; }

}  // namespace commitmentco
