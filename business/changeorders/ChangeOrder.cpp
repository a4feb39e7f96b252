/*
 * Builds a change order's property table, answers its plain getters and setters by property name,
 * and tears the order down. The table ties each name to a value policy, a category mask and, for
 * most names, a pair of accessors; it is made once and shared by all change orders. The generated
 * accessors look their value up by the same name, so a name has to agree in the table and in the
 * accessor list. The validation questions take the stored value directly instead, and a property
 * with only a generated getter has a setter with rules of its own.
 */
#include "business/changeorders/ChangeOrder.h"

#include "business/Alterwise_i.h"
#include "business/IChangeManagementFamilySharedObject.h"
#include "business/IChangeEventMemoryContainer.h"
#include "business/changeorders/ChangeOrderPolicies.h"
#include "core/suite/qzrecordids.h"
#include "core/suite/qzsuitemanager.h"
#include "dataaccess/framework/Registration.h"
#include "suite/dataaccess/vyDataFileManager.h"
#include "win/module.h"

namespace {

using namespace changeorder;
using changeevents::PlainGet;
using changeevents::PlainPut;
using changeevents::StoredValue;
using vyMiddleLayerBusiness::ISupportMemorySet;

// Every property belongs to the standard category and to the limited one of
// a change order loaded for a list.
constexpr long kCategoryMask = 0x8000 | qzcoocLimitedCOForLists;

}  // namespace

CChangeOrder::CChangeOrder() = default;

CChangeOrder::~CChangeOrder() {
  qzRecordIds::DeleteKeyFactory();
  // Only the order that installed the suite factory removes it.
  if (installedSuiteFactory_) qzVYOrmoSuiteManager::DeleteFactory();
  // Closing the source gives up the row lock taken by EnableObjectForWrites. Failures are dropped,
  // since a destructor has nobody to report them to.
  if (lockingDataSource_) {
    VARIANT_BOOL opened = VARIANT_FALSE;
    if (SUCCEEDED(lockingDataSource_->IsOpened(&opened)) && opened == VARIANT_TRUE) (void)lockingDataSource_->Close();
  }
  ClearAndReleaseSet(changeEvents_);
  ClearAndReleaseSet(removedChangeEvents_);
}

// Clears the set before letting it go, so its members and their locks are dropped even if someone
// else still holds the set. A null set is simply passed over, and the pointer is null afterwards.
void CChangeOrder::ClearAndReleaseSet(CComPtr<IChangeEventMemoryContainer>& set) {
  if (CComQIPtr<ISupportMemorySet> memorySet(set.p); memorySet) (void)memorySet->ClearSet();
  set.Release();
}

QString CChangeOrder::GetRegistryScript() {
  return ChangeManagementClassScript(CLSID_ChangeOrder, "ChangeOrder", "Brackwater Change Management ChangeOrder Class",
                                     APPID_Alterwise, LIBID_Alterwise);
}

const CDomainPropertySpecMapInfo& CChangeOrder::GetDomainPropertySpecMap() {
  static const CDomainPropertySpecMapInfo info = [] {
    CDomainPropertySpecMapInfo made;
    CDomainPropertySpecMap& map = made.specs;
// Turns one name into the table key and both accessor pointers: CO_PROPERTY(Notes, Text) gives
// "Notes", get_Notes and put_Notes. Both accessors must therefore exist, even where IChangeOrder
// offers no setter, as for TotalPrice.
#define CO_PROPERTY(Name, Policy) \
  AddDomainPropertySpec<CChangeOrder, Policy>(map, #Name, &CChangeOrder::get_##Name, &CChangeOrder::put_##Name, kCategoryMask)
    CO_PROPERTY(ID, Long).SetFlags(vyPropertyPass::kBuilderDefault | vyPropertyPass::kFirstPass);
    CO_PROPERTY(QZJobID, Long);
    CO_PROPERTY(JCJobID, Text);
    CO_PROPERTY(Number, Text);
    CO_PROPERTY(NumberSortAs, Text);
    CO_PROPERTY(Description, Text);
    CO_PROPERTY(Date, Date);
    CO_PROPERTY(EstimateTransactionDate, Date);
    CO_PROPERTY(ScheduleImpact, Text);
    CO_PROPERTY(RevisedCompletionDate, Date);
    CO_PROPERTY(ContractID, Text);
    CO_PROPERTY(ContractItem, Text);
    CO_PROPERTY(Status, OrderStatus);
    CO_PROPERTY(ReleaseToAccounting, Flag);
    CO_PROPERTY(PostApproved, Flag);
    CO_PROPERTY(TotalPrice, Amount);
    CO_PROPERTY(Notes, Text);
    CO_PROPERTY(FileLinks, Links);
    CO_PROPERTY(ToContact, Text);
    CO_PROPERTY(FromContact, Text);
#undef CO_PROPERTY
    // Stamped by the save only: no accessors.
    AddDomainPropertySpec<CChangeOrder, Date>(map, "PostApprovedDate", nullptr, nullptr, kCategoryMask);
    AddDomainPropertySpec<CChangeOrder, Date>(map, "PostApprovedTime", nullptr, nullptr, kCategoryMask);
    made.keyNames = {CComBSTR(QStringLiteral("ID"))};
    return made;
  }();
  return info;
}

// ---------------------------------------------------------------------------
// The validation helper's questions: the stored values, without the read check.

HRESULT CChangeOrder::GetContract(BSTR* contract) { return StoredValue<Text>(*this, "ContractID", contract); }
HRESULT CChangeOrder::GetJCJobID(BSTR* jcJobId) { return StoredValue<Text>(*this, "JCJobID", jcJobId); }
HRESULT CChangeOrder::GetQZJobID(long* jobIndex) {
  // A local LONG is used because LONG and long are different types and may differ in size. It
  // starts at 0, so the caller gets 0 if nothing is stored into it, even on a failure.
  LONG job = 0;
  const HRESULT hr = StoredValue<Long>(*this, "QZJobID", &job);
  *jobIndex = job;
  return hr;
}
IUnknown* CChangeOrder::GetObjectFactory() { return GetFactoryManager(); }

// ---------------------------------------------------------------------------
// The plain accessors.

#define CO_PLAIN_GET(Name, Policy, V) \
  HRESULT CChangeOrder::get_##Name(V* v) { return PlainGet<Policy>(*this, #Name, v); }
#define CO_PLAIN_PUT(Name, Policy, V) \
  HRESULT CChangeOrder::put_##Name(V v) { return PlainPut<Policy>(*this, #Name, v); }
#define CO_PLAIN(Name, Policy, V) \
  CO_PLAIN_GET(Name, Policy, V)   \
  CO_PLAIN_PUT(Name, Policy, V)

CO_PLAIN(ID, Long, LONG)
CO_PLAIN_GET(QZJobID, Long, LONG)
CO_PLAIN_GET(Number, Text, BSTR)
CO_PLAIN(NumberSortAs, Text, BSTR)
CO_PLAIN(Description, Text, BSTR)
CO_PLAIN(Date, Date, DATE)
CO_PLAIN(ScheduleImpact, Text, BSTR)
CO_PLAIN(RevisedCompletionDate, Date, DATE)
CO_PLAIN_GET(ContractID, Text, BSTR)
CO_PLAIN_GET(ContractItem, Text, BSTR)
CO_PLAIN_GET(Status, OrderStatus, QZChangeOrderStatusEnum)
CO_PLAIN_GET(ReleaseToAccounting, Flag, VARIANT_BOOL)
CO_PLAIN_GET(PostApproved, Flag, VARIANT_BOOL)
CO_PLAIN(TotalPrice, Amount, double)
CO_PLAIN(JCJobID, Text, BSTR)
CO_PLAIN(ToContact, Text, BSTR)
CO_PLAIN(FromContact, Text, BSTR)
CO_PLAIN(Notes, Text, BSTR)
CO_PLAIN(FileLinks, Links, vyComUtils::IStringCollection*)

#undef CO_PLAIN
#undef CO_PLAIN_PUT
#undef CO_PLAIN_GET

// ---------------------------------------------------------------------------
// Small tools of the setters with rules.

HRESULT CChangeOrder::UpdateNamed(const char* name, const VARIANT& value) {
  return UpdateValue(CComBSTR(QString::fromLatin1(name)), value);
}

HRESULT CChangeOrder::SetPropertyLocked(const char* name, bool locked) {
  return UpdateReadOnlyStatus(CComBSTR(QString::fromLatin1(name)), locked);
}

bool CChangeOrder::IsPropertyLocked(const char* name) {
  // A name for which no property is found gives false, the same answer as an unlocked one, so a
  // misspelt name goes unnoticed.
  const CDomainPropertyBase* property = GetDomainProperty(CComBSTR(QString::fromLatin1(name)));
  return property && property->IsReadOnly();
}
