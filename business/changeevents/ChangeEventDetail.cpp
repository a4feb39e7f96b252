/*
 * Implements the life cycle and property table of a change-event detail line. The framework finds
 * properties by name in one shared table, which ties each name to a value policy and accessors.
 * After loading, a hook gives an unsaved line its key and default type, then sets the read-only
 * locks in a fixed order; saving refreshes the contract-item lock, and deleting fills the
 * transaction map. Accessors that go through StoredValue read the property values directly, while
 * setters go through a pre-put check first.
 */
#include "business/changeevents/ChangeEventDetail.h"

#include "business/AlterwiseConstants.h"
#include "business/Alterwise_i.h"
#include "business/changeevents/PlainAccessors.h"
#include "core/contacts/qzaddressbook.h"
#include "core/records/sectionrecords.h"
#include "core/suite/qzsuitemanager.h"
#include "dataaccess/framework/DataConnectionScope.h"
#include "dataaccess/framework/Registration.h"
#include "suite/CostrailLookups.h"
#include "win/module.h"

namespace {

using namespace changeevents::policies;

// The computed properties, read-only once a detail is filled.
constexpr const char* kComputedProperties[] = {"ProductionUnitDescription", "TotalCost", "TotalAmount", "PhaseCodeItem",
                                               "CommitmentCONumber"};

}  // namespace

using changeevents::StoredValue;

CChangeEventDetail::CChangeEventDetail() = default;

CChangeEventDetail::~CChangeEventDetail() {
  // The flag is set in AfterObjectPopulated only when this detail installed the suite factory, so
  // a detail that found one already in place leaves it alone.
  if (installedSuiteFactory_) qzVYOrmoSuiteManager::DeleteFactory();
  qzAddressBookInterface::Instance()->ReleaseContactSet();
}

QString CChangeEventDetail::GetRegistryScript() {
  return ChangeManagementClassScript(CLSID_ChangeEventDetail, "ChangeEventDetail",
                                     "Brackwater Change Management ChangeEventDetail Class", APPID_Alterwise,
                                     LIBID_Alterwise);
}

const CDomainPropertySpecMapInfo& CChangeEventDetail::GetDomainPropertySpecMap() {
  // The table is built once, on the first call, and then shared by all details, so it must hold
  // nothing that belongs to a single instance.
  static const CDomainPropertySpecMapInfo info = [] {
    CDomainPropertySpecMapInfo made;
    CDomainPropertySpecMap& map = made.specs;
    // The policy argument serves only for its type, which picks the template. The returned
    // reference lets a caller chain SetFlags onto the entry just added.
    const auto add = [&](const char* name, auto policy, auto getter, auto setter) -> CDomainPropertySpecBase& {
      return AddDomainPropertySpec<CChangeEventDetail, decltype(policy)>(map, name, getter, setter, kDetailAccessMask);
    };
// The property name is the macro argument turned into text, so it must match the accessor names
// letter for letter. Renaming a getter here also renames the property that callers look up.
#define CED_PROPERTY(Name, Policy) add(#Name, Policy{}, &CChangeEventDetail::get_##Name, &CChangeEventDetail::put_##Name)
    CED_PROPERTY(ChangeEventID, Long);
    CED_PROPERTY(ID, Long).SetFlags(vyPropertyPass::kBuilderDefault | vyPropertyPass::kFirstPass);
    CED_PROPERTY(Sequence, Amount);
    CED_PROPERTY(QZJobID, Long);
    CED_PROPERTY(JCJobID, Text);
    CED_PROPERTY(Contract, Text);
    CED_PROPERTY(ContractItem, Text);
    CED_PROPERTY(UnitPriceContractItem, Flag);
    CED_PROPERTY(Extra, Text);
    CED_PROPERTY(CostCode, Text);
    CED_PROPERTY(Category, Text);
    CED_PROPERTY(SpecSection, Text);
    CED_PROPERTY(Number, Text);
    CED_PROPERTY(Description, Text);
    CED_PROPERTY(DetailType, DetailKind);
    CED_PROPERTY(Date, Date);
    CED_PROPERTY(Quantity, Amount);
    CED_PROPERTY(UnitOfMeasure, Text);
    CED_PROPERTY(ProductionUnits, Amount);
    CED_PROPERTY(ProductionUnitDescription, Text);
// Each use adds seven properties. Labor gives LaborCategory, LaborQuantity, LaborUnitOfMeasure,
// LaborUnitPrice, LaborPriceAmount, LaborUnitCost and LaborCostAmount; the six cost types together
// give 42.
#define CED_COST_TYPE(Type)                      \
  CED_PROPERTY(Type##Category, Text);            \
  CED_PROPERTY(Type##Quantity, Amount);          \
  CED_PROPERTY(Type##UnitOfMeasure, Text);       \
  CED_PROPERTY(Type##UnitPrice, Amount);         \
  CED_PROPERTY(Type##PriceAmount, Amount);       \
  CED_PROPERTY(Type##UnitCost, Amount);          \
  CED_PROPERTY(Type##CostAmount, Amount)
    CED_COST_TYPE(Labor);
    CED_COST_TYPE(Material);
    CED_COST_TYPE(Equipment);
    CED_COST_TYPE(Subcontract);
    CED_COST_TYPE(Other);
    CED_COST_TYPE(Overhead);
#undef CED_COST_TYPE
    CED_PROPERTY(TotalAmount, Amount);
    CED_PROPERTY(TotalCost, Amount);
    CED_PROPERTY(UnitPrice, Amount);
    CED_PROPERTY(Price, Amount);
    CED_PROPERTY(UnitCost, Amount);
    CED_PROPERTY(CostAmount, Amount);
    CED_PROPERTY(QuoteRequestDate, Date);
    CED_PROPERTY(QuoteDueDate, Date);
    CED_PROPERTY(QuoteNumber, Text);
    CED_PROPERTY(QuoteDate, Date);
    CED_PROPERTY(QuoteAmount, Amount);
    CED_PROPERTY(QuoteReceivedDate, Date);
    CED_PROPERTY(ScheduleImpact, Text);
    CED_PROPERTY(NoImpact, Flag);
    CED_PROPERTY(APVendorID, Text);
    CED_PROPERTY(CommittmentNumber, Text);
    CED_PROPERTY(Comments, Text);
    // Written out by hand because the property name has a small "b" in "box" while the accessors
    // have a capital one, which the macro cannot express.
    add("MiscCheckbox", Flag{}, &CChangeEventDetail::get_MiscCheckBox, &CChangeEventDetail::put_MiscCheckBox);
    CED_PROPERTY(MiscDate, Date);
    CED_PROPERTY(MiscText, Text);
    CED_PROPERTY(MiscList, Text);
    CED_PROPERTY(MiscAmount, Amount);
    CED_PROPERTY(UserPrice, Flag);
    CED_PROPERTY(UserCostAmount, Flag);
// Each use adds two flags, such as UserLaborPriceAmount and UserLaborCostAmount, making twelve for
// the six cost types.
#define CED_USER_FLAGS(Type)               \
  CED_PROPERTY(User##Type##PriceAmount, Flag); \
  CED_PROPERTY(User##Type##CostAmount, Flag)
    CED_USER_FLAGS(Labor);
    CED_USER_FLAGS(Material);
    CED_USER_FLAGS(Equipment);
    CED_USER_FLAGS(Subcontract);
    CED_USER_FLAGS(Other);
    CED_USER_FLAGS(Overhead);
#undef CED_USER_FLAGS
    CED_PROPERTY(VendorContact, Text);
    CED_PROPERTY(MiscContact, Text);
    CED_PROPERTY(CommitmentCOIndex, Long);
    CED_PROPERTY(CommitmentCODetailIndex, Long);
    CED_PROPERTY(PhaseCodeItem, Text);
#undef CED_PROPERTY
    // Outside the data source: neither loaded nor saved, and (but for the
    // change-order number's getter) without accessors of the table.
    add("CommitmentCONumber", Text{}, &CChangeEventDetail::get_CommitmentCONumber, nullptr).SetFlags(0);
    add("HaveEstimatesBeenSent", Flag{}, nullptr, nullptr).SetFlags(0);
    add("HasRevenueBeenSent", Flag{}, nullptr, nullptr).SetFlags(0);
    add("PricingMethod", Pricing{}, nullptr, nullptr).SetFlags(0);
    add("CEStatus", Status{}, nullptr, nullptr).SetFlags(0);
    // ID alone identifies a detail; ChangeEventID is an ordinary property here and no part of the
    // key.
    made.keyNames = {CComBSTR(QStringLiteral("ID"))};
    return made;
  }();
  return info;
}

// ---------------------------------------------------------------------------
// The validation helper's questions: the stored values, without the read check.

HRESULT CChangeEventDetail::GetContract(BSTR* contract) { return StoredValue<Text>(*this, "Contract", contract); }
HRESULT CChangeEventDetail::GetJCJobID(BSTR* jcJobId) { return StoredValue<Text>(*this, "JCJobID", jcJobId); }
HRESULT CChangeEventDetail::GetQZJobID(long* jobIndex) {
  // The local starts at 0 and is copied out whether or not the read succeeds, so a caller must go
  // by the returned HRESULT.
  LONG job = 0;
  const HRESULT hr = StoredValue<Long>(*this, "QZJobID", &job);
  *jobIndex = job;
  return hr;
}
IUnknown* CChangeEventDetail::GetObjectFactory() { return GetFactoryManager(); }
HRESULT CChangeEventDetail::GetExtra(BSTR* extra) { return StoredValue<Text>(*this, "Extra", extra); }
HRESULT CChangeEventDetail::GetCostCode(BSTR* costCode) { return StoredValue<Text>(*this, "CostCode", costCode); }

// ---------------------------------------------------------------------------
// The persistence hooks.

HRESULT CChangeEventDetail::AfterObjectPopulated() {
  static constexpr char kMethod[] = "CChangeEventDetail::AfterObjectPopulated()";
  return RunReported<CChangeEventDetail, IChangeEventDetail>(kMethod, [&] {
    // The suite factory is shared, so it is installed only when none exists and this detail has a
    // factory manager to offer. The flag set below makes the destructor undo exactly this step.
    if (!qzVYOrmoSuiteManager::GetFactory() && GetFactoryManager()) {
      CComPtr<IFactoryManager> manager(GetFactoryManager());
      qzVYOrmoSuiteManager::SetFactoryManager(manager);
      installedSuiteFactory_ = true;
    }
    VARIANT_BOOL persisted = VARIANT_FALSE;
    ThrowIfFailed(IsPersisted(&persisted));
    // Only an unsaved detail gets a fresh key and starts as DT_AMOUNT; a loaded one keeps its
    // stored values. This runs before the locks below, since put_DetailType goes through the
    // pre-put check.
    if (persisted != VARIANT_TRUE) {
      ThrowIfFailed(SetNextID());
      ThrowIfFailed(put_DetailType(DT_AMOUNT));
    }
    // The whole-detail lock first and the contract-item rule after it, so
    // that the rule's decision stands after loading.
    EnumDetailType type = DT_UNKNOWN;
    (void)StoredValue<DetailKind>(*this, "DetailType", &type);
    (void)SetDetailReadOnly(type == DT_SUBTOTAL ? VARIANT_TRUE : VARIANT_FALSE);
    (void)ResetContractItemReadOnlyStatus();
    // The computed properties are locked last, so that no earlier step in this hook can leave one
    // of them open.
    for (const char* name : kComputedProperties) (void)UpdateReadOnlyStatus(CComBSTR(QString::fromLatin1(name)), true);
    return S_OK;
  });
}

HRESULT CChangeEventDetail::SetNextID() {
  static constexpr char kMethod[] = "CChangeEventDetail::SetNextID()";
  return RunReported<CChangeEventDetail, IChangeEventDetail>(kMethod, [&] {
    // The scope lives until the lambda returns, so it covers the key generation below.
    CDataConnectionScope scope(DataConnection());
    vyNum<long> id;
    const long hr = qzKeyFactory::GenerateRecordIDWithoutUI(id, CString(kDocumentKeyTable), kDocumentKeyTableNumber);
    // A failed key generation returns before ID is touched, so the old value stays.
    if (FAILED(hr)) return ReportModuleErrorWithCause<IChangeEventDetail>(static_cast<HRESULT>(hr), kFailedToCreateKey, kMethod);
    // The value is put on the property itself rather than through put_ID, so the setter's check
    // does not apply to a generated key.
    GetDomainProperty(CComBSTR(QStringLiteral("ID")))->PutValue(CComVariant(static_cast<LONG>(id.Value())), true);
    return S_OK;
  });
}

HRESULT CChangeEventDetail::AfterSave(bool, vyMiddleLayerDataAccess::IDataSource*) {
  // A failure code from the lock refresh is dropped, so it cannot turn a finished save into a
  // failed one; only a thrown middle-layer exception changes the result.
  try {
    (void)ResetContractItemReadOnlyStatus();
    return S_OK;
  } catch (const vyMiddleLayerException& carried) {
    return carried.Result();
  }
}

// The deleted detail's values go to the transaction handler as reversals.
HRESULT CChangeEventDetail::BeforeDelete() {
  return RunReported<CChangeEventDetail, IChangeEventDetail>(
      "CChangeEventDetail::BeforeDelete()", [&] { return PopulateTransactionMap(TRAN_POPULATE_FOR_DELETE); });
}

HRESULT CChangeEventDetail::AddResourcesToDataFileManager() {
  // The source is made once and then kept. It is stored only on success, so a failed attempt
  // leaves the member null and the next call tries again.
  if (resourceDataSource_) return S_OK;
  return RunReported<CChangeEventDetail, IChangeEventDetail>("CChangeEventDetail::AddResourcesToDataFileManager()", [&] {
    CComQIPtr<IObjectFactory> factory(GetFactoryManager());
    if (!factory) return E_FAIL;
    CComPtr<IUnknown> source;
    const HRESULT hr = factory->CreateObject(CLSID_ChangeEventDetailDataSource,
                                             IID_IChangeEventDetailDataSource, reinterpret_cast<void**>(&source));
    if (SUCCEEDED(hr)) resourceDataSource_ = source;
    return hr;
  });
}

HRESULT CChangeEventDetail::BeforeNonDatasourcePropertyPut(BSTR name, VARIANT value) {
  static constexpr char kMethod[] = "CChangeEventDetail::BeforeNonDatasourcePropertyPut()";
  return RunReported<CChangeEventDetail, IChangeEventDetail>(kMethod, [&] {
    // The tests run from general to specific: unknown name, read-only, not accessible, then the
    // value itself. The first one that fails decides which error is reported.
    const CDomainPropertyBase* property = GetDomainProperty(CComBSTR(name));
    if (!property) return ReportMiddleLayerError<IChangeEventDetail>(E_INVALIDARG, vyMiddleLayerMessage::kUnknownProperty, kMethod);
    if (property->IsReadOnly()) {
      return ReportMiddleLayerError<IChangeEventDetail>(E_FAIL, vyMiddleLayerMessage::kPropertyReadOnly, kMethod);
    }
    if (!Accessible(*property)) {
      return ReportMiddleLayerError<IChangeEventDetail>(E_FAIL, vyMiddleLayerMessage::kPropertyNotAccessible, kMethod);
    }
    VARIANT_BOOL valid = VARIANT_FALSE;
    CComPtr<IValidationFailure> failure;
    const HRESULT hr = DoValidValueForPropertyTest(&valid, name, value, &failure);
    // A failure here means the test could not be carried out; a value that was tested and refused
    // comes back as success with valid still false.
    if (FAILED(hr)) return hr;
    if (valid == VARIANT_TRUE) {
      // An accepted value makes any earlier validation out of date, so the object counts as
      // unvalidated again.
      SetValidated(false);
      return S_OK;
    }
    // The message starts with the property name, as in "PricingMethod: " followed by the failure
    // text.
    const QString text = CComBSTR(name).ToQString() + QStringLiteral(": ") + vyObjectImpl::FailureText(failure, false);
    return ReportError<IChangeEventDetail>(E_FAIL, text, nullptr);
  });
}

// ---------------------------------------------------------------------------
// The detail's small operations.

HRESULT CChangeEventDetail::UpdatePropertyValue(BSTR name, VARIANT value) {
  // Only two names have any effect; any other name returns S_OK and changes nothing.
  return RunReported<CChangeEventDetail, IChangeEventDetail>("CChangeEventDetail::UpdatePropertyValue()", [&] {
    const CComBSTR property(name);
    if (property == CComBSTR(QStringLiteral("VendorContact"))) {
      CComBSTR vendor;
      // The passed value is ignored for VendorContact: the detail's own getter supplies the text
      // that is written back.
      ThrowIfFailed(get_VendorContact(&vendor));
      (void)UpdateValue(property, CComVariant(vendor));
    } else if (property == CComBSTR(QStringLiteral("CommittmentNumber")) && value.vt == VT_BSTR) {
      CComVariant copy(value);
      (void)UpdateValue(property, copy);
    }
    return S_OK;
  });
}

HRESULT CChangeEventDetail::get_bDoTotalling(VARIANT_BOOL* v) {
  if (!v) return E_POINTER;
  *v = doTotalling_;
  return S_OK;
}

HRESULT CChangeEventDetail::put_bDoTotalling(VARIANT_BOOL v) {
  // The value is kept as given: a caller that puts 1 reads back 1, not VARIANT_TRUE, which is -1.
  doTotalling_ = v;
  return S_OK;
}

HRESULT CChangeEventDetail::SetSharedObject(IUnknown* shared) {
  if (!shared) return E_INVALIDARG;
  CComQIPtr<Costrail::IJCJob> job(shared);
  // An object that does not offer IJCJob is accepted and ignored with S_OK; only a null pointer is
  // an error.
  return job ? _ShareJobObject(job) : S_OK;
}

// Only VARIANT_TRUE marks the properties changed; any other value clears them.
HRESULT CChangeEventDetail::SetObjectDirty(VARIANT_BOOL dirty) {
  for (auto& [name, property] : DomainProperties()) property->SetDirty(dirty == VARIANT_TRUE);
  return S_OK;
}

// A guarded setter: the pre-put check, then the store.  A subtotal line is
// then locked but for its event, sequence and description, is named
// "Subtotal", and prices itself as the sum of the lines above it.
HRESULT CChangeEventDetail::put_DetailType(EnumDetailType type) {
  HRESULT hr = changeevents::PlainPut<DetailKind>(*this, "DetailType", type);
  // The type is already stored at this point. A failed put, or any type but DT_SUBTOTAL, ends
  // here, so the locking and naming below apply to subtotals alone.
  if (FAILED(hr) || type != DT_SUBTOTAL) return hr;
  // Everything is locked first and the three exceptions are opened afterwards; in the other order
  // this loop would lock them again. The first failure stops the work, and locks already set
  // remain.
  for (auto& [name, property] : DomainProperties()) {
    if (FAILED(hr = UpdateReadOnlyStatus(CComBSTR(name), true))) return hr;
  }
  for (const char* open : {"ChangeEventID", "Sequence", "Description"}) {
    if (FAILED(hr = UpdateReadOnlyStatus(CComBSTR(QString::fromLatin1(open)), false))) return hr;
  }
  // Description has just been reopened, so it is open when the fixed text goes in. Totals come
  // last, once the line is stored as a subtotal.
  if (FAILED(hr = UpdateValue(CComBSTR(QStringLiteral("Description")), CComVariant(u"Subtotal")))) return hr;
  return CalculateTotals();
}
