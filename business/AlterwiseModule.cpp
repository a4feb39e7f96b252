// The COM module of the business library: the object map of its business
// classes, the module's registry script (the AppID), and the server exports.
#include "business/AlterwiseModule.h"

#include "business/Alterwise_i.h"
#include "business/memory/MemoryIterators.h"
#include "ComponentServerExports.h"
#include "com/atlbase.h"
#include "dataaccess/framework/Registration.h"

#include <span>

// Collects the library's COM classes into one object map and hands it to a single module object,
// which InitAlterwiseModule sets up and TermAlterwiseModule shuts down. Classes with a class
// object enter the map through ClassObjectEntry; five iterators enter through
// NonCreatableObjectEntry, as a CLSID and a function that builds their registry script. The AppID
// script stands apart from the map and goes to the server exports. Init must run before anything
// relies on the map, since theModule knows nothing of it until then.
CComModule theModule;

// The registry script of the change events' iterator, made in objectmap/.
QString ChangeEventIteratorScript();

// Each class and its entry, made in objectmap/, a family of classes a source.
#define VY_BUSINESS_ENTRY(T) \
  class T;                   \
  VY_EXTERN_OBJECT_ENTRY(T)
// The macro only forward-declares each class, so this source builds without the class headers. A
// name here needs a matching ClassObjectEntry line in ObjectMap: the declaration alone puts
// nothing in the map. These lines are sorted by name, while the map keeps its own order.
VY_BUSINESS_ENTRY(CAddon);
VY_BUSINESS_ENTRY(CAddonMemoryContainer);
VY_BUSINESS_ENTRY(CBatch);
VY_BUSINESS_ENTRY(CCCOTransactionHandler);
VY_BUSINESS_ENTRY(CCEDetailMemoryContainer);
VY_BUSINESS_ENTRY(CCEDtoCCODMapper);
VY_BUSINESS_ENTRY(CCEPricingView);
VY_BUSINESS_ENTRY(CCEPricingViewContainer);
VY_BUSINESS_ENTRY(CCEPricingViewIterator);
VY_BUSINESS_ENTRY(CCETotaller);
VY_BUSINESS_ENTRY(CCETransactionHandler);
VY_BUSINESS_ENTRY(CCItoCCODMapper);
VY_BUSINESS_ENTRY(CChangeEvent);
VY_BUSINESS_ENTRY(CChangeEventContainer);
VY_BUSINESS_ENTRY(CChangeEventDetail);
VY_BUSINESS_ENTRY(CChangeEventMemoryContainer);
VY_BUSINESS_ENTRY(CChangeManagementFamilySharedObject);
VY_BUSINESS_ENTRY(CChangeOrder);
VY_BUSINESS_ENTRY(CChangeOrderContainer);
VY_BUSINESS_ENTRY(CCommitmentCO);
VY_BUSINESS_ENTRY(CCommitmentCOContainer);
VY_BUSINESS_ENTRY(CCommitmentCODetail);
VY_BUSINESS_ENTRY(CCommitmentCODetailMemoryContainer);
VY_BUSINESS_ENTRY(CCommitmentCODetailMemoryIterator);
VY_BUSINESS_ENTRY(CCommitmentCOIterator);
VY_BUSINESS_ENTRY(CCorrLogEntry);
VY_BUSINESS_ENTRY(CCorrLogEntryContainer);
VY_BUSINESS_ENTRY(CCorrLogEntryIterator);
VY_BUSINESS_ENTRY(CJCAndCNValidationHelper);
VY_BUSINESS_ENTRY(CLightCEDetail);
VY_BUSINESS_ENTRY(CLightCEDetailMemoryContainer);
VY_BUSINESS_ENTRY(CLightCEMemoryContainer);
VY_BUSINESS_ENTRY(CLightChangeEvent);
VY_BUSINESS_ENTRY(CLightChangeOrder);
VY_BUSINESS_ENTRY(CLightCommitmentCODetailMemoryContainer);
VY_BUSINESS_ENTRY(CReportTotals);

namespace {

// A class registered without a class object: the containers that hand it
// out make it in process.
QString RegisteredOnlyScript(const CLSID& clsid, const char* coclass) {
  // Only the middle of the text varies: for "AddonMemoryIterator" it ends in "AddonMemoryIterator
  // Class".
  const QString description = QStringLiteral("Brackwater Change Management %1 Class").arg(QString::fromLatin1(coclass));
  // The Latin-1 buffer behind constData() is a temporary that lives until this return expression
  // ends, so the pointer must not be kept beyond the call.
  return ChangeManagementClassScript(clsid, coclass, description.toLatin1().constData(), APPID_Alterwise,
                                     LIBID_Alterwise);
}
// A map entry takes the address of a function without arguments, so this wrapper binds the CLSID
// and the name. The two must name the same class, as nothing checks one against the other.
QString AddonMemoryIteratorScript() { return RegisteredOnlyScript(CLSID_AddonMemoryIterator, "AddonMemoryIterator"); }
QString CEDetailMemoryIteratorScript() {
  return RegisteredOnlyScript(CLSID_CEDetailMemoryIterator, "CEDetailMemoryIterator");
}
// Not to be confused with ChangeEventIteratorScript, which belongs to another CLSID and is only
// declared in this source.
QString ChangeEventMemoryIteratorScript() {
  return RegisteredOnlyScript(CLSID_ChangeEventMemoryIterator, "ChangeEventMemoryIterator");
}
QString ChangeOrderIteratorScript() { return RegisteredOnlyScript(CLSID_ChangeOrderIterator, "ChangeOrderIterator"); }

// The library's classes, one a line, in their order of registration.
std::span<ObjectMapEntry> ObjectMap() {
  // Static, because the returned span only points at the array and would dangle over a local one.
  // The entries are not const, so whoever holds the span can write to them.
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
      ClassObjectEntry<CCorrLogEntry>(),
      ClassObjectEntry<CCorrLogEntryIterator>(),
      ClassObjectEntry<CCorrLogEntryContainer>(),
      ClassObjectEntry<CJCAndCNValidationHelper>(),
      ClassObjectEntry<CLightCEDetail>(),
      ClassObjectEntry<CLightCEDetailMemoryContainer>(),
      ClassObjectEntry<CLightChangeEvent>(),
      ClassObjectEntry<CLightCEMemoryContainer>(),
      ClassObjectEntry<CLightChangeOrder>(),
      ClassObjectEntry<CLightCommitmentCODetailMemoryContainer>(),
      ClassObjectEntry<CReportTotals>(),
  };
  // The span takes its length from the array, so a new line needs no count to be changed and no
  // end marker.
  return objectMap;
}

// Uses the same APPID_Alterwise that RegisteredOnlyScript passes for the iterators; if they
// differed, those classes would refer to an application id that this script does not register.
QString AlterwiseModuleScript() { return ComponentAppIdScript("Alterwise", APPID_Alterwise); }

}  // namespace

void InitAlterwiseModule(HINSTANCE instance) {
  // The 1 and 0 agree with the "1.0" in the title; change them together.
  theModule.SetTypeLibInfo({LIBID_Alterwise, 1, 0, 0x0409, QStringLiteral("Brackwater Alterwise 1.0 Type Library")});
  // The only call of ObjectMap, so the array is built during the first Init. LIBID_Alterwise has
  // static storage, which keeps its address valid for as long as the module may hold it.
  theModule.Init(ObjectMap(), instance, &LIBID_Alterwise);
}

void TermAlterwiseModule() { theModule.Term(); }

// Takes the function's name, not its result, so the script is not built at this point.
VY_COMPONENT_SERVER_EXPORTS(AlterwiseModuleScript)
