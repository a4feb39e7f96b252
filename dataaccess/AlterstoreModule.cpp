// The COM module of the change-management data access: the object map of its
// data sources and bookmarks, the module's registry script, and the server
// exports.
#include "dataaccess/AlterstoreModule.h"

#include "ComponentServerExports.h"
#include "com/atlbase.h"
#include "dataaccess/Alterstore_i.h"
#include "dataaccess/addon/AddonDataSource.h"
#include "dataaccess/batch/BatchDataSource.h"
#include "dataaccess/change/ChangeEventDataSource.h"
#include "dataaccess/change/ChangeEventDetailDataSource.h"
#include "dataaccess/changeorder/ChangeOrderDataSource.h"
#include "dataaccess/commitment/CommitmentCODataSource.h"
#include "dataaccess/commitment/CommitmentCODetailDataSource.h"
#include "dataaccess/framework/Registration.h"
#include "dataaccess/pricingview/CEPricingViewDataSource.h"
#include "dataaccess/reporttotals/ReportTotalsDataSource.h"

#include <span>

CComModule theModule;

namespace {

// The creatable classes; each data-source class adds its entry here.
std::span<ObjectMapEntry> ObjectMap() {
  static ObjectMapEntry objectMap[] = {
      ObjectEntry<CAddonDataSource>(),         ObjectEntry<CAddonBookmark>(),
      ObjectEntry<CChangeEventDataSource>(),   ObjectEntry<CChangeEventBookmark>(),
      ObjectEntry<CChangeEventDetailDataSource>(), ObjectEntry<CChangeEventDetailBookmark>(),
      ObjectEntry<CChangeOrderDataSource>(),   ObjectEntry<CChangeOrderBookmark>(),
      ObjectEntry<CCommitmentCODataSource>(),  ObjectEntry<CCommitmentCOBookmark>(),
      ObjectEntry<CCommitmentCODetailDataSource>(), ObjectEntry<CCommitmentCODetailBookmark>(),
      ObjectEntry<CCEPricingViewDataSource>(), ObjectEntry<CCEPricingViewBookmark>(),
      ObjectEntry<CBatchDataSource>(),        ObjectEntry<CReportTotalsDataSource>(),
  };
  return objectMap;
}

}  // namespace

void InitAlterstoreModule(HINSTANCE instance) {
  theModule.SetTypeLibInfo({LIBID_Alterstore, 1, 0, 0x0409, QStringLiteral("Alterstore 1.0 Type Library")});
  theModule.Init(ObjectMap(), instance, &LIBID_Alterstore);
}

void TermAlterstoreModule() { theModule.Term(); }

VY_COMPONENT_SERVER_EXPORTS(AlterstoreModuleScript)
