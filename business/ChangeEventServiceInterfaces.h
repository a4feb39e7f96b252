// The shared services that a change event and its detail set call: the
// totaller and its totals, the transaction handler, the add-on set and the
// add-on, and the report totals; and the commitment change-order details
// that a change event's detail set locks.
#pragma once

#include "business/addons/IAddon.h"
#include "business/commitments/ICommitmentCODetail.h"
#include "business/shared/ICETotaller.h"
#include "business/shared/ICETransactionHandler.h"
#include "business/shared/ReportTotals.h"
#include "business/shared/SuppressTotaller.h"
#include "com/dispatch.h"

// The set in which the change event's detail set locks the commitment
// change-order details that its details are linked to.
inline constexpr CLSID CLSID_LightCommitmentCODetailMemoryContainer = MakeGuid("9C94231D-8160-4A6B-8C88-4B26003464B4");
inline constexpr IID IID_ILightCommitmentCODetailMemoryContainer = MakeGuid("6A2B75A9-E09C-4394-9253-70F19ABB37F4");
