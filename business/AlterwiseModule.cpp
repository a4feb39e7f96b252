// The COM module of the business library: the object map of its business
// classes, the module's registry script (the AppID), and the server exports.
#include "business/AlterwiseModule.h"

#include "business/Alterwise_i.h"
#include "business/addons/Addon.h"
#include "business/addons/AddonMemoryContainer.h"
#include "business/changeevents/ChangeEvent.h"
#include "business/changeevents/CEDetailMemoryContainer.h"
#include "business/changeevents/ChangeEventDetail.h"
#include "business/shared/CETotaller.h"
#include "business/shared/CETransactionHandler.h"
#include "business/shared/ReportTotals.h"
#include "business/shared/ChangeManagementFamilySharedObject.h"
#include "business/changeevents/ChangeEventMemoryContainer.h"
#include "business/shared/CCOTransactionHandler.h"
#include "business/commitments/CommitmentCOContainer.h"
#include "business/commitments/CommitmentCODetailMemoryContainer.h"
#include "business/commitments/LightMemoryContainers.h"
#include "business/commitments/CEDetailMapper.h"
#include "business/commitments/CommitmentItemMapper.h"
#include "business/batch/Batch.h"
#include "business/changeorders/ChangeOrderContainer.h"
#include "business/pricingviews/CEPricingViewContainer.h"
#include "business/validation/JCAndCNValidationHelper.h"
#include "business/memory/MemoryIterators.h"
#include "ComponentServerExports.h"
#include "com/atlbase.h"
#include "dataaccess/framework/Registration.h"

#include <span>

CComModule theModule;

namespace {

// A class registered without a class object: the containers that hand it
// out make it in process.
QString RegisteredOnlyScript(const CLSID& clsid, const char* coclass) {
  const QString description = QStringLiteral("Brackwater Change Management %1 Class").arg(QString::fromLatin1(coclass));
  return ChangeManagementClassScript(clsid, coclass, description.toLatin1().constData(), APPID_Alterwise,
                                     LIBID_Alterwise);
}
QString AddonMemoryIteratorScript() { return RegisteredOnlyScript(CLSID_AddonMemoryIterator, "AddonMemoryIterator"); }
QString CEDetailMemoryIteratorScript() {
  return RegisteredOnlyScript(CLSID_CEDetailMemoryIterator, "CEDetailMemoryIterator");
}
QString ChangeEventIteratorScript() { return RegisteredOnlyScript(CLSID_ChangeEventIterator, "ChangeEventIterator"); }
QString ChangeOrderIteratorScript() { return CChangeOrderIterator::GetRegistryScript(); }
QString ChangeEventMemoryIteratorScript() {
  return RegisteredOnlyScript(CLSID_ChangeEventMemoryIterator, "ChangeEventMemoryIterator");
}

// The library's classes, in registration order, one a line; each business
// class adds its line at the end as it is built.
std::span<ObjectMapEntry> ObjectMap() {
  static ObjectMapEntry objectMap[] = {
      ObjectEntry<CChangeEvent>(),
      ObjectEntry<CChangeEventDetail>(),
      ObjectEntry<CAddon>(),
      ObjectEntry<CAddonMemoryContainer>(),
      ObjectEntry<CCETotaller>(),
      ObjectEntry<CCETransactionHandler>(),
      ObjectEntry<CReportTotals>(),
      ObjectEntry<CChangeManagementFamilySharedObject>(),
      ObjectEntry<CCEDetailMemoryContainer>(),
      ObjectEntry<CChangeEventMemoryContainer>(),
      NonCreatableObjectEntry(&CLSID_AddonMemoryIterator, &AddonMemoryIteratorScript),
      NonCreatableObjectEntry(&CLSID_CEDetailMemoryIterator, &CEDetailMemoryIteratorScript),
      NonCreatableObjectEntry(&CLSID_ChangeEventIterator, &ChangeEventIteratorScript),
      NonCreatableObjectEntry(&CLSID_ChangeEventMemoryIterator, &ChangeEventMemoryIteratorScript),
      ObjectEntry<CBatch>(),
      ObjectEntry<CCEPricingView>(),
      ObjectEntry<CCEPricingViewIterator>(),
      ObjectEntry<CCEPricingViewContainer>(),
      ObjectEntry<CJCAndCNValidationHelper>(),
      ObjectEntry<CCCOTransactionHandler>(),
      ObjectEntry<CCommitmentCO>(),
      ObjectEntry<CCommitmentCOContainer>(),
      ObjectEntry<CCommitmentCOIterator>(),
      ObjectEntry<CCommitmentCODetail>(),
      ObjectEntry<CCommitmentCODetailMemoryContainer>(),
      ObjectEntry<CLightChangeEvent>(),
      ObjectEntry<CLightChangeOrder>(),
      ObjectEntry<CLightCEDetail>(),
      ObjectEntry<CLightCEMemoryContainer>(),
      ObjectEntry<CLightCEDetailMemoryContainer>(),
      ObjectEntry<CLightCommitmentCODetailMemoryContainer>(),
      ObjectEntry<CCItoCCODMapper>(),
      ObjectEntry<CCEDtoCCODMapper>(),
      ObjectEntry<CChangeOrder>(),
      ObjectEntry<CChangeOrderContainer>(),
      NonCreatableObjectEntry(&CLSID_ChangeOrderIterator, &ChangeOrderIteratorScript),
  };
  return objectMap;
}

QString AlterwiseModuleScript() { return ComponentAppIdScript("Alterwise", APPID_Alterwise); }

}  // namespace

void InitAlterwiseModule(HINSTANCE instance) {
  theModule.SetTypeLibInfo({LIBID_Alterwise, 1, 0, 0x0409, QStringLiteral("Brackwater Alterwise 1.0 Type Library")});
  theModule.Init(ObjectMap(), instance, &LIBID_Alterwise);
}

void TermAlterwiseModule() { theModule.Term(); }

VY_COMPONENT_SERVER_EXPORTS(AlterwiseModuleScript)
