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
#include "business/changeevents/ChangeEventContainer.h"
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
QString ChangeEventMemoryIteratorScript() {
  return RegisteredOnlyScript(CLSID_ChangeEventMemoryIterator, "ChangeEventMemoryIterator");
}
QString ChangeOrderIteratorScript() { return RegisteredOnlyScript(CLSID_ChangeOrderIterator, "ChangeOrderIterator"); }

// The library's classes, one a line, in their order of registration.
std::span<ObjectMapEntry> ObjectMap() {
  static ObjectMapEntry objectMap[] = {
      ObjectEntry<CAddon>(),
      ObjectEntry<CCETotaller>(),
      ObjectEntry<CAddonMemoryContainer>(),
      NonCreatableObjectEntry(&CLSID_AddonMemoryIterator, &AddonMemoryIteratorScript),
      ObjectEntry<CBatch>(),
      ObjectEntry<CCCOTransactionHandler>(),
      ObjectEntry<CCEDetailMemoryContainer>(),
      ObjectEntry<CChangeEventDetail>(),
      NonCreatableObjectEntry(&CLSID_CEDetailMemoryIterator, &CEDetailMemoryIteratorScript),
      ObjectEntry<CCEDtoCCODMapper>(),
      ObjectEntry<CCEPricingView>(),
      ObjectEntry<CCEPricingViewIterator>(),
      ObjectEntry<CCEPricingViewContainer>(),
      ObjectEntry<CCETransactionHandler>(),
      ObjectEntry<CChangeEvent>(),
      NonCreatableObjectEntry(&CLSID_ChangeEventIterator, &CChangeEventIterator::GetRegistryScript),
      ObjectEntry<CChangeEventContainer>(),
      ObjectEntry<CChangeEventMemoryContainer>(),
      NonCreatableObjectEntry(&CLSID_ChangeEventMemoryIterator, &ChangeEventMemoryIteratorScript),
      ObjectEntry<CChangeManagementFamilySharedObject>(),
      ObjectEntry<CChangeOrder>(),
      ObjectEntry<CChangeOrderContainer>(),
      NonCreatableObjectEntry(&CLSID_ChangeOrderIterator, &ChangeOrderIteratorScript),
      ObjectEntry<CCItoCCODMapper>(),
      ObjectEntry<CCommitmentCO>(),
      ObjectEntry<CCommitmentCOIterator>(),
      ObjectEntry<CCommitmentCOContainer>(),
      ObjectEntry<CCommitmentCODetail>(),
      ObjectEntry<CCommitmentCODetailMemoryContainer>(),
      ObjectEntry<CCommitmentCODetailMemoryIterator>(),
      ObjectEntry<CJCAndCNValidationHelper>(),
      ObjectEntry<CLightCEDetail>(),
      ObjectEntry<CLightCEDetailMemoryContainer>(),
      ObjectEntry<CLightChangeEvent>(),
      ObjectEntry<CLightCEMemoryContainer>(),
      ObjectEntry<CLightChangeOrder>(),
      ObjectEntry<CLightCommitmentCODetailMemoryContainer>(),
      ObjectEntry<CReportTotals>(),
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
