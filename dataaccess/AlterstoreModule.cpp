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
#include "dataaccess/corrlog/CorrLogEntryDataSource.h"
#include "dataaccess/commitment/CommitmentCODetailDataSource.h"
#include "dataaccess/framework/Registration.h"
#include "dataaccess/pricingview/CEPricingViewDataSource.h"
#include "dataaccess/reporttotals/ReportTotalsDataSource.h"

#include <span>

CComModule theModule;

// Each data source's source file makes its entries.
VY_EXTERN_OBJECT_ENTRY(CAddonDataSource);
// The bookmarks are declared and mapped beside their data sources for the sake of registration:
// CAddonBookmark, for one, sets kHasClassObject to false and is made by its data source instead.
VY_EXTERN_OBJECT_ENTRY(CAddonBookmark);
VY_EXTERN_OBJECT_ENTRY(CChangeEventDataSource);
VY_EXTERN_OBJECT_ENTRY(CChangeEventBookmark);
VY_EXTERN_OBJECT_ENTRY(CChangeEventDetailDataSource);
VY_EXTERN_OBJECT_ENTRY(CChangeEventDetailBookmark);
VY_EXTERN_OBJECT_ENTRY(CChangeOrderDataSource);
VY_EXTERN_OBJECT_ENTRY(CChangeOrderBookmark);
VY_EXTERN_OBJECT_ENTRY(CCommitmentCODataSource);
VY_EXTERN_OBJECT_ENTRY(CCommitmentCOBookmark);
VY_EXTERN_OBJECT_ENTRY(CCommitmentCODetailDataSource);
VY_EXTERN_OBJECT_ENTRY(CCommitmentCODetailBookmark);
VY_EXTERN_OBJECT_ENTRY(CCorrLogEntryDataSource);
VY_EXTERN_OBJECT_ENTRY(CCorrLogEntryBookmark);
VY_EXTERN_OBJECT_ENTRY(CCEPricingViewDataSource);
VY_EXTERN_OBJECT_ENTRY(CCEPricingViewBookmark);
VY_EXTERN_OBJECT_ENTRY(CBatchDataSource);
// The batch and report-totals data sources stand alone, with no bookmark class in the map.
VY_EXTERN_OBJECT_ENTRY(CReportTotalsDataSource);

namespace {

// The creatable classes; each data-source class adds its entries here.
std::span<ObjectMapEntry> ObjectMap() {
  // Static because the returned span only refers to the array: a local one would be gone when Init
  // reads it. A new class needs an entry here, a VY_EXTERN_OBJECT_ENTRY above and a
  // VY_OBJECT_ENTRY in its own source file, as AddonDataSource.cpp has for its two.
  static ObjectMapEntry objectMap[] = {
      ClassObjectEntry<CAddonDataSource>(),         ClassObjectEntry<CAddonBookmark>(),
      ClassObjectEntry<CChangeEventDataSource>(),   ClassObjectEntry<CChangeEventBookmark>(),
      ClassObjectEntry<CChangeEventDetailDataSource>(), ClassObjectEntry<CChangeEventDetailBookmark>(),
      ClassObjectEntry<CChangeOrderDataSource>(),   ClassObjectEntry<CChangeOrderBookmark>(),
      ClassObjectEntry<CCommitmentCODataSource>(),  ClassObjectEntry<CCommitmentCOBookmark>(),
      ClassObjectEntry<CCommitmentCODetailDataSource>(), ClassObjectEntry<CCommitmentCODetailBookmark>(),
      ClassObjectEntry<CCorrLogEntryDataSource>(),  ClassObjectEntry<CCorrLogEntryBookmark>(),
      ClassObjectEntry<CCEPricingViewDataSource>(), ClassObjectEntry<CCEPricingViewBookmark>(),
      ClassObjectEntry<CBatchDataSource>(),        ClassObjectEntry<CReportTotalsDataSource>(),
  };
  // The span takes its length from the array (eight pairs and two single classes make 18), so
  // there is no closing entry and no count to keep in step.
  return objectMap;
}

}  // namespace

void InitAlterstoreModule(HINSTANCE instance) {
  // The 1 and 0 are the version that the name also spells as 1.0, so the two change together.
  theModule.SetTypeLibInfo({LIBID_Alterstore, 1, 0, 0x0409, QStringLiteral("Alterstore 1.0 Type Library")});
  // The same library id goes to both calls, which ties the object map to the type library
  // described above.
  theModule.Init(ObjectMap(), instance, &LIBID_Alterstore);
}

void TermAlterstoreModule() { theModule.Term(); }

VY_COMPONENT_SERVER_EXPORTS(AlterstoreModuleScript)
