// The COM module of the business library: the object map of its business
// classes, the module's registry script (the AppID), and the server exports.
#include "business/AlterwiseModule.h"

#include "business/Alterwise_i.h"
#include "business/memory/MemoryIterators.h"
#include "ComponentServerExports.h"
#include "com/atlbase.h"
#include "dataaccess/framework/Registration.h"

#include <span>

CComModule theModule;

// The entries are made in objectmap/, a family of classes a source, with the
// registry script of the change events' iterator.
QString ChangeEventIteratorScript();
class CAddon;
class CAddonMemoryContainer;
class CBatch;
class CCCOTransactionHandler;
class CCEDetailMemoryContainer;
class CCEDtoCCODMapper;
class CCEPricingView;
class CCEPricingViewContainer;
class CCEPricingViewIterator;
class CCETotaller;
class CCETransactionHandler;
class CCItoCCODMapper;
class CChangeEvent;
class CChangeEventContainer;
class CChangeEventDetail;
class CChangeEventMemoryContainer;
class CChangeManagementFamilySharedObject;
class CChangeOrder;
class CChangeOrderContainer;
class CCommitmentCO;
class CCommitmentCOContainer;
class CCommitmentCODetail;
class CCommitmentCODetailMemoryContainer;
class CCommitmentCODetailMemoryIterator;
class CCommitmentCOIterator;
class CJCAndCNValidationHelper;
class CLightCEDetail;
class CLightCEDetailMemoryContainer;
class CLightCEMemoryContainer;
class CLightChangeEvent;
class CLightChangeOrder;
class CLightCommitmentCODetailMemoryContainer;
class CReportTotals;

VY_EXTERN_OBJECT_ENTRY(CAddon);
VY_EXTERN_OBJECT_ENTRY(CAddonMemoryContainer);
VY_EXTERN_OBJECT_ENTRY(CBatch);
VY_EXTERN_OBJECT_ENTRY(CCCOTransactionHandler);
VY_EXTERN_OBJECT_ENTRY(CCEDetailMemoryContainer);
VY_EXTERN_OBJECT_ENTRY(CCEDtoCCODMapper);
VY_EXTERN_OBJECT_ENTRY(CCEPricingView);
VY_EXTERN_OBJECT_ENTRY(CCEPricingViewContainer);
VY_EXTERN_OBJECT_ENTRY(CCEPricingViewIterator);
VY_EXTERN_OBJECT_ENTRY(CCETotaller);
VY_EXTERN_OBJECT_ENTRY(CCETransactionHandler);
VY_EXTERN_OBJECT_ENTRY(CCItoCCODMapper);
VY_EXTERN_OBJECT_ENTRY(CChangeEvent);
VY_EXTERN_OBJECT_ENTRY(CChangeEventContainer);
VY_EXTERN_OBJECT_ENTRY(CChangeEventDetail);
VY_EXTERN_OBJECT_ENTRY(CChangeEventMemoryContainer);
VY_EXTERN_OBJECT_ENTRY(CChangeManagementFamilySharedObject);
VY_EXTERN_OBJECT_ENTRY(CChangeOrder);
VY_EXTERN_OBJECT_ENTRY(CChangeOrderContainer);
VY_EXTERN_OBJECT_ENTRY(CCommitmentCO);
VY_EXTERN_OBJECT_ENTRY(CCommitmentCOContainer);
VY_EXTERN_OBJECT_ENTRY(CCommitmentCODetail);
VY_EXTERN_OBJECT_ENTRY(CCommitmentCODetailMemoryContainer);
VY_EXTERN_OBJECT_ENTRY(CCommitmentCODetailMemoryIterator);
VY_EXTERN_OBJECT_ENTRY(CCommitmentCOIterator);
VY_EXTERN_OBJECT_ENTRY(CJCAndCNValidationHelper);
VY_EXTERN_OBJECT_ENTRY(CLightCEDetail);
VY_EXTERN_OBJECT_ENTRY(CLightCEDetailMemoryContainer);
VY_EXTERN_OBJECT_ENTRY(CLightCEMemoryContainer);
VY_EXTERN_OBJECT_ENTRY(CLightChangeEvent);
VY_EXTERN_OBJECT_ENTRY(CLightChangeOrder);
VY_EXTERN_OBJECT_ENTRY(CLightCommitmentCODetailMemoryContainer);
VY_EXTERN_OBJECT_ENTRY(CReportTotals);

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
      ClassObjectEntry<CAddon>(),
      ClassObjectEntry<CCETotaller>(),
      ClassObjectEntry<CAddonMemoryContainer>(),
      NonCreatableObjectEntry(&CLSID_AddonMemoryIterator, &AddonMemoryIteratorScript),
      ClassObjectEntry<CBatch>(),
      ClassObjectEntry<CCCOTransactionHandler>(),
      ClassObjectEntry<CCEDetailMemoryContainer>(),
      ClassObjectEntry<CChangeEventDetail>(),
      NonCreatableObjectEntry(&CLSID_CEDetailMemoryIterator, &CEDetailMemoryIteratorScript),
      ClassObjectEntry<CCEDtoCCODMapper>(),
      ClassObjectEntry<CCEPricingView>(),
      ClassObjectEntry<CCEPricingViewIterator>(),
      ClassObjectEntry<CCEPricingViewContainer>(),
      ClassObjectEntry<CCETransactionHandler>(),
      ClassObjectEntry<CChangeEvent>(),
      NonCreatableObjectEntry(&CLSID_ChangeEventIterator, &ChangeEventIteratorScript),
      ClassObjectEntry<CChangeEventContainer>(),
      ClassObjectEntry<CChangeEventMemoryContainer>(),
      NonCreatableObjectEntry(&CLSID_ChangeEventMemoryIterator, &ChangeEventMemoryIteratorScript),
      ClassObjectEntry<CChangeManagementFamilySharedObject>(),
      ClassObjectEntry<CChangeOrder>(),
      ClassObjectEntry<CChangeOrderContainer>(),
      NonCreatableObjectEntry(&CLSID_ChangeOrderIterator, &ChangeOrderIteratorScript),
      ClassObjectEntry<CCItoCCODMapper>(),
      ClassObjectEntry<CCommitmentCO>(),
      ClassObjectEntry<CCommitmentCOIterator>(),
      ClassObjectEntry<CCommitmentCOContainer>(),
      ClassObjectEntry<CCommitmentCODetail>(),
      ClassObjectEntry<CCommitmentCODetailMemoryContainer>(),
      ClassObjectEntry<CCommitmentCODetailMemoryIterator>(),
      ClassObjectEntry<CJCAndCNValidationHelper>(),
      ClassObjectEntry<CLightCEDetail>(),
      ClassObjectEntry<CLightCEDetailMemoryContainer>(),
      ClassObjectEntry<CLightChangeEvent>(),
      ClassObjectEntry<CLightCEMemoryContainer>(),
      ClassObjectEntry<CLightChangeOrder>(),
      ClassObjectEntry<CLightCommitmentCODetailMemoryContainer>(),
      ClassObjectEntry<CReportTotals>(),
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
