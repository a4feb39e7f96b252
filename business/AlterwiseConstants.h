// What Alterwise's business objects share: the message ids they report
// through the module's string table, and the settings, codes and names of
// the suite they pass on.
#pragma once

#include "com/types.h"

// Alterwise's own messages (Alterwise.strings).
inline constexpr long kFailedToCreateKey = 106;       // "Failed to create key"
inline constexpr long kFailedToQueryInterface = 108;  // "Failed to Query Interface"
inline constexpr long kFailedToSetDefault = 114;      // "Failed to set the default value"
// The middle layer's numbers (vyMiddleLayerMessage::kUnexpectedException and
// kNullSetOutPointer), not Alterwise's: Alterwise.strings has no text under
// them, so reported through the module's table they read "Unknown Error".
inline constexpr long kUnhandledException = 151;  // an exception caught in a method
inline constexpr long kNullOutPointer = 153;      // a null out pointer

// New documents (details, add-ons, log entries) take their ids from the key
// factory's document table.
inline constexpr char kDocumentKeyTable[] = "QZ Document";
inline constexpr short kDocumentKeyTableNumber = 0;

// A detail's every property is open to the full and the limited state
// (loaded and saved in the standard and the limited category).
inline constexpr long kDetailAccessMask = 0x8001;

// The locking mode in which the objects load and initialise their member
// sets: the members are locked.
inline constexpr long kLockingMode = 1;
// A filter item's operation: the property equals the value.
inline constexpr long kFilterEquals = 0;

// The product's code in the security manager's task keys ("QZ:<task>").
inline constexpr char kProductCode[] = "QZ";

// An amount counts as zero strictly inside this distance of it.
inline constexpr double kZeroTolerance = 0.00001;

// How a job bills: through contracts, or as a quick-bill job.
inline constexpr long kQuickBillMethod = 1;
inline constexpr long kContractsBillingMethod = 2;
// The billing level of a quick-bill job not billed by cost code; at any
// other level a quick-bill job bills by cost code, so its revenue needs one.
inline constexpr long kBillingLevelWithoutCostCodes = 1;

// The failure codes of the completion tests of details and add-ons.
inline constexpr long vfcQZContractItemRequiredToSendRevenueTran = 127;
inline constexpr long vfcQZCostCodeRequiredToSendRevenueTran = 128;
inline constexpr long vfcQZCostCodeRequiredToSendEstimateTran = 129;
inline constexpr long vfcQZCategoryRequiredToSendEstimateTran = 130;
