// Object-map entries of the business library: the add-ons and the services the business objects
// share. They are made here, apart from the object map in AlterwiseModule.cpp, so that no one
// source instantiates the COM templates of every class.
#include "business/addons/Addon.h"
#include "business/addons/AddonMemoryContainer.h"
#include "business/shared/CCOTransactionHandler.h"
#include "business/shared/CETotaller.h"
#include "business/shared/CETransactionHandler.h"
#include "business/shared/ChangeManagementFamilySharedObject.h"
#include "business/shared/ReportTotals.h"
#include "business/validation/JCAndCNValidationHelper.h"

VY_OBJECT_ENTRY(CAddon);
VY_OBJECT_ENTRY(CAddonMemoryContainer);
VY_OBJECT_ENTRY(CCETotaller);
VY_OBJECT_ENTRY(CCETransactionHandler);
VY_OBJECT_ENTRY(CCCOTransactionHandler);
VY_OBJECT_ENTRY(CReportTotals);
VY_OBJECT_ENTRY(CChangeManagementFamilySharedObject);
VY_OBJECT_ENTRY(CJCAndCNValidationHelper);
