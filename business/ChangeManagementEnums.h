// The enumerations of Alterwise's type library that the change events, their
// details and their sets share.
#pragma once

enum EnumCEStatusType : long {
  CES_UNKNOWN = 0,
  CES_NOT_ISSUED = 1,
  CES_PENDING_1 = 2,
  CES_PENDING_2 = 3,
  CES_PENDING_3 = 4,
  CES_APPROVED_NOT_RELEASED = 5,
  CES_APPROVED_RELEASED = 6,
  CES_APPROVED_POSTED = 7,
  CES_DENIED = 8,
  CES_VOIDED = 9,
};

enum EnumCEPricingMethodType : long {
  CE_PRICINGMETHODTYPE_UNKNOWN = 0,
  CE_PRICINGMETHODTYPE_LUMPSUM = 1,
  CE_PRICINGMETHODTYPE_TIMEANDMATERIAL = 2,
};

enum EnumCEEstimateStatusType : long {
  CEES_UNKNOWN = 0,
  CEES_NOT_ISSUED = 1,
  CEES_PENDING = 2,
  CEES_APPROVED = 3,
};

enum EnumRestrictedModeType : long {
  RM_UNKNOWN = 0,
  RM_NOT_RESTRICTED = 1,
  RM_RFI_RESTRICTED = 2,          // made from a request for information
  RM_CHANGE_ORDER_RESTRICTED = 3,  // made inside a change order
};

enum EnumDetailType : long {
  DT_UNKNOWN = 0,
  DT_AMOUNT = 1,
  DT_SUBTOTAL = 2,
  DT_LAST = 3,
};

enum EnumTransactionPopuateFor : long {
  TRAN_POPULATE_FOR_UNKNOWN = 0,
  TRAN_POPULATE_FOR_DELETE = 1,
  TRAN_POPULATE_FOR_ADD = 2,
  TRAN_POPULATE_FOR_CHANGE = 3,
};

// Whether an object could be made writable, and why not.
enum QZChangeManagementObjectReadOnlyStatusEnum : long {
  qzcorosNOT_READONLY = 1,
  qzcorosREADONLY_FUNCTION_SECURITY = 2,
  qzcorosREADONLY_RECORD_IN_USE = 3,
  qzcorosREADONLY_OTHER = 4,
};

// Whether a contract item may prefill a detail (there is no 2).
enum EnumQZCIValidation : long {
  qzciINVALID = 0,
  qzciINVALID_UNITPRICE_LUMPSUM_ERROR = 1,
  qzciVALID_FOR_PREFILL = 3,
  qzciVALID_NO_PREFILL = 4,
};
