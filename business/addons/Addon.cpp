/*
 * Builds the add-on's property table and carries its loading, saving, key creation and validation.
 * The framework calls the persistence hooks: AfterObjectPopulated gives a new line its ID and
 * default type, or restores the read-only shape of a loaded one. Inside, code reaches properties
 * by name through Property and the Stored readers, which skip the accessors' checks, and writes
 * with PutSilently, leaving announcements to separate calls. The property table is one static
 * shared by all instances, while the suite factory is global and is removed by the add-on that
 * installed it.
 */
#include "business/addons/Addon.h"

#include "business/AlterwiseConstants.h"
#include "business/Alterwise_i.h"
#include "business/addons/AddonRules.h"
#include "business/changeevents/PlainAccessors.h"
#include "core/records/sectionrecords.h"
#include "core/suite/qzsuitemanager.h"
#include "dataaccess/framework/DataConnectionScope.h"
#include "dataaccess/framework/Registration.h"
#include "suite/CostrailLookups.h"
#include "win/module.h"

namespace {

using namespace changeevents::policies;
using AddonKind = Enum_DomainPropertyPolicies<EnumAddonType>;

// Every add-on property belongs to the add-on's one property group.
constexpr long kAddonAccessMask = 0x8000;

}  // namespace

CAddon::CAddon() = default;

// installedSuiteFactory_ is set only when this object put the global suite factory in place, so an
// add-on that found one already there leaves it alone.
CAddon::~CAddon() {
  qzKeyFactory::DeleteKeyFactory();
  totaller_.Release();
  handler_.Release();
  if (installedSuiteFactory_) qzVYOrmoSuiteManager::DeleteFactory();
}

QString CAddon::GetRegistryScript() {
  return ChangeManagementClassScript(CLSID_Addon, "Addon", "Brackwater Change Management Addon Class", APPID_Alterwise,
                                     LIBID_Alterwise);
}

const CDomainPropertySpecMapInfo& CAddon::GetDomainPropertySpecMap() {
  static const CDomainPropertySpecMapInfo info = [] {
    CDomainPropertySpecMapInfo made;
    CDomainPropertySpecMap& map = made.specs;
// AddonProperties.inc is expanded here into one spec per property; the header expands the same
// list into the accessor declarations, so an entry added there reaches both and needs its get_ and
// put_ defined.
#define ADDON_PROPERTY(Name, CType, Policy, Dispid) \
  AddDomainPropertySpec<CAddon, Policy>(map, #Name, &CAddon::get_##Name, &CAddon::put_##Name, kAddonAccessMask);
#include "business/addons/AddonProperties.inc"
#undef ADDON_PROPERTY
    map[CComBSTR(QStringLiteral("ID"))]->SetFlags(vyPropertyPass::kBuilderDefault | vyPropertyPass::kFirstPass);
    // Outside the data source: neither loaded nor saved, set only by prefills.
    AddDomainPropertySpec<CAddon, Flag>(map, "HaveEstimatesBeenSent", nullptr, nullptr, kAddonAccessMask).SetFlags(0);
    AddDomainPropertySpec<CAddon, Flag>(map, "HasRevenueBeenSent", nullptr, nullptr, kAddonAccessMask).SetFlags(0);
    AddDomainPropertySpec<CAddon, Status>(map, "CEStatus", nullptr, nullptr, kAddonAccessMask).SetFlags(0);
    made.keyNames = {CComBSTR(QStringLiteral("ID"))};
    return made;
  }();
  return info;
}

// ---------------------------------------------------------------------------
// Stored values, read and written without the object's checks.

CDomainPropertyBase& CAddon::Property(const char* name) {
  // An unknown name throws instead of returning null, so callers use the reference without a test.
  CDomainPropertyBase* property = GetDomainProperty(CComBSTR(QString::fromLatin1(name)));
  if (!property) throw vyMiddleLayerException(E_UNEXPECTED);
  return *property;
}

CComVariant CAddon::Stored(const char* name) {
  CComVariant value;
  (void)Property(name).GetValue(&value);
  return value;
}

// A value that cannot be converted, such as VT_NULL or the text abc, reads as 0, so callers cannot
// tell it from a stored 0. Fractions are rounded: 2.6 reads as 3.
LONG CAddon::StoredLong(const char* name) {
  CComVariant value = Stored(name);
  return SUCCEEDED(VariantChangeType(&value, &value, 0, VT_I4)) ? value.lVal : 0;
}

double CAddon::StoredDouble(const char* name) {
  CComVariant value = Stored(name);
  return SUCCEEDED(VariantChangeType(&value, &value, 0, VT_R8)) ? value.dblVal : 0.0;
}

QString CAddon::StoredText(const char* name) {
  const CComVariant value = Stored(name);
  return value.vt == VT_BSTR ? QStringFromBSTR(value.bstrVal) : QString();
}

// VARIANT_TRUE converts to -1, so the test is for nonzero and not for 1.
bool CAddon::StoredFlag(const char* name) { return StoredLong(name) != 0; }

EnumAddonType CAddon::StoredType() { return static_cast<EnumAddonType>(StoredLong("AddonType")); }

// Stored under the property's own type, as the data source takes it back
// (a flag as VT_BOOL even when it comes as VT_I2).
void CAddon::PutSilently(const char* name, const CComVariant& value) {
  CDomainPropertyBase& property = Property(name);
  CComVariant typed(value);
  if (FAILED(VariantChangeType(&typed, &typed, 0, property.GetSpec()->GetVarType()))) typed = value;
  property.PutValue(typed, true);
}

HRESULT CAddon::Announce(const char* name, const CComVariant& value) {
  return UpdateValue(CComBSTR(QString::fromLatin1(name)), value);
}

HRESULT CAddon::AnnounceReadOnly(const char* name, bool readOnly) {
  return UpdateReadOnlyStatus(CComBSTR(QString::fromLatin1(name)), readOnly);
}

// To clear and lock: the empty value of the property's kind, stored marked
// changed, the read-only flag set, and the listeners told.
void CAddon::ClearAndLock(const char* name) {
  CDomainPropertyBase& property = Property(name);
  CComVariant cleared;
  switch (property.GetSpec()->GetVarType()) {
    case VT_BSTR:
      cleared = CComBSTR(QString());
      break;
    case VT_BOOL:
      // PutSilently turns this 0 into the property's VT_BOOL, but the event below carries the
      // VT_I2 as it is here.
      cleared.vt = VT_I2;
      cleared.iVal = 0;
      break;
    default:
      cleared = 0.0;
  }
  PutSilently(name, cleared);
  property.SetReadOnly(true);
  // Told last, so a listener that reads the property back finds it cleared and locked.
  FirePropertyUpdateEvent(CComBSTR(QString::fromLatin1(name)), VARIANT_TRUE, cleared);
}

// All of them are unlocked silently first, then announced in the same order.
HRESULT CAddon::Unlock(std::initializer_list<const char*> names) {
  for (const char* name : names) Property(name).SetReadOnly(false);
  // A listener reacting to the first name finds the others writable already. The first failure
  // ends the loop, leaving later names unlocked but not announced.
  for (const char* name : names) {
    const HRESULT hr = AnnounceReadOnly(name, false);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// ---------------------------------------------------------------------------
// The validation helper's questions.

HRESULT CAddon::GetContract(BSTR* contract) { return changeevents::StoredValue<Text>(*this, "Contract", contract); }
HRESULT CAddon::GetJCJobID(BSTR* jcJobId) { return changeevents::StoredValue<Text>(*this, "JCJobID", jcJobId); }
HRESULT CAddon::GetQZJobID(long* jobIndex) {
  LONG job = 0;
  const HRESULT hr = changeevents::StoredValue<Long>(*this, "QZJobID", &job);
  *jobIndex = job;
  return hr;
}
IUnknown* CAddon::GetObjectFactory() { return GetFactoryManager(); }
HRESULT CAddon::GetExtra(BSTR* extra) { return changeevents::StoredValue<Text>(*this, "Extra", extra); }
HRESULT CAddon::GetCostCode(BSTR* costCode) { return changeevents::StoredValue<Text>(*this, "CostCode", costCode); }

// ---------------------------------------------------------------------------
// The persistence hooks.

HRESULT CAddon::AfterObjectPopulated() {
  static constexpr char kMethod[] = "CAddon::AfterObjectPopulated()";
  return RunReported<CAddon, IAddon>(kMethod, [&] {
    // A factory that is already in place is kept; without one, this add-on installs its own
    // manager and remembers that for the destructor.
    if (!qzVYOrmoSuiteManager::GetFactory() && GetFactoryManager()) {
      CComPtr<IFactoryManager> manager(GetFactoryManager());
      qzVYOrmoSuiteManager::SetFactoryManager(manager);
      installedSuiteFactory_ = true;
    }
    VARIANT_BOOL persisted = VARIANT_FALSE;
    ThrowIfFailed(IsPersisted(&persisted));
    if (persisted == VARIANT_TRUE) {
      ThrowIfFailed(_InitializeBasedOnType());
      // A subtotal at Sequence 1 with ChangeEventID 12 goes on to SetAddOnReadOnly; with
      // ChangeEventID 0, or at Sequence 2, it keeps the state its type gave it.
      const bool firstSubtotal =
          StoredType() == AT_SUBTOTAL && StoredDouble("Sequence") == 1.0 && StoredLong("ChangeEventID") != 0;
      if (firstSubtotal) (void)SetAddOnReadOnly(VARIANT_TRUE);
    } else {
      ThrowIfFailed(SetNextID());
      ThrowIfFailed(put_AddonType(AT_PERCENTAGE));
      Property("ContractItem").SetReadOnly(true);
      ThrowIfFailed(AnnounceReadOnly("ContractItem", true));
    }
    ThrowIfFailed(_InitializeCategory());
    (void)ResetContractItemReadOnlyStatus();
    return S_OK;
  });
}

HRESULT CAddon::BeforeSave() {
  LONG job = 0;
  // The job number itself is dropped; only the getter's HRESULT matters, and a failure is passed
  // to the framework.
  return get_QZJobID(&job);
}

// The save is already done, so a failure to reset the contract item's state is ignored and not
// reported as a failed save.
HRESULT CAddon::AfterSave(bool, vyMiddleLayerDataAccess::IDataSource*) {
  (void)ResetContractItemReadOnlyStatus();
  return S_OK;
}

HRESULT CAddon::BeforeDelete() { return PopulateTransactionMap(TRAN_POPULATE_FOR_DELETE); }

HRESULT CAddon::SetNextID() {
  static constexpr char kMethod[] = "CAddon::SetNextID()";
  return RunReported<CAddon, IAddon>(kMethod, [&] {
    CDataConnectionScope scope(DataConnection());
    vyNum<long> id;
    const long hr = qzKeyFactory::GenerateRecordIDWithoutUI(id, CString(kDocumentKeyTable), kDocumentKeyTableNumber);
    if (FAILED(hr)) return ReportModuleErrorWithCause<IAddon>(static_cast<HRESULT>(hr), kFailedToCreateKey, kMethod);
    PutSilently("ID", CComVariant(static_cast<LONG>(id.Value())));
    return static_cast<HRESULT>(hr);
  });
}

// ---------------------------------------------------------------------------
// Validation: the four job-cost references, each by its validator.

HRESULT CAddon::DoValidValueForPropertyTest(VARIANT_BOOL* valid, BSTR name, VARIANT value,
                                            IValidationFailure** failure) {
  *valid = VARIANT_TRUE;
  CCompositePropertyValidator* validator = nullptr;
  const HRESULT hr = addonrules::ValidatorFor(QStringFromBSTR(name), &validator);
  // A property without a validator gives null and a success code, so it returns here with valid
  // still VARIANT_TRUE.
  if (FAILED(hr) || !validator) return hr;
  return validator->IsValidValue(valid, &value, failure, GetUnknown());
}

HRESULT CAddon::DoObjectIsValidTest(VARIANT_BOOL* valid, IValidationFailure** failure) {
  if (!valid || !failure) return E_POINTER;
  *valid = VARIANT_TRUE;
  // Stops at the first reference that does not pass, so failure describes that one only, and a
  // success code can come with valid not VARIANT_TRUE.
  for (const char* name : addonrules::kValidatedProperties) {
    CComVariant value = Stored(name);
    CCompositePropertyValidator* validator = nullptr;
    // The validator is used without a null test, so a name added to kValidatedProperties needs one
    // in ValidatorFor too.
    HRESULT hr = addonrules::ValidatorFor(QString::fromLatin1(name), &validator);
    if (FAILED(hr)) return hr;
    hr = validator->IsValidValue(valid, &value, failure, GetUnknown());
    if (FAILED(hr) || *valid != VARIANT_TRUE) return hr;
  }
  return S_OK;
}
