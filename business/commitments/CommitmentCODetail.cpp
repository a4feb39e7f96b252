/*
 * Implements one detail line of a commitment change order as a set of named, typed properties. A
 * static table ties each property name to a value kind and its accessors, and the line's own steps
 * read stored values through helpers that turn a missing or unusable value into zero or empty
 * text. After loading, a hook sets which fields are read-only, except under the access mask for
 * linking. A line without a record id gets one before its first save or when its identity is asked
 * for, and an id already present is kept.
 */
#include "business/commitments/CommitmentCODetail.h"

#include "business/AlterwiseConstants.h"
#include "business/Alterwise_i.h"
#include "business/changeevents/PlainAccessors.h"
#include "business/framework/BusinessModule.h"
#include "core/records/sectionrecords.h"
#include "core/suite/qzsuitemanager.h"
#include "core/suite/qztiming.h"
#include "dataaccess/commitment/CommitmentCODetailDataSource.h"
#include "dataaccess/framework/DataConnectionScope.h"
#include "dataaccess/framework/Registration.h"

namespace {

using changeevents::PlainGet;
using changeevents::PlainPut;
using changeevents::StoredValue;
using namespace changeevents::policies;
using CustomLong = QZCustomLong_DomainPropertyPolicies;
using CustomText = QZCustomBstr_DomainPropertyPolicies;

constexpr char kCommitmentCODetailSource[] = "commitmentcodetail";

}  // namespace

CCommitmentCODetail::CCommitmentCODetail() = default;

CCommitmentCODetail::~CCommitmentCODetail() {
  qzKeyFactory::DeleteKeyFactory();
  // Only the line that installed the suite factory in AfterObjectPopulated removes it; a line that
  // found one already there leaves it alone.
  if (installedSuiteFactory_) qzVYOrmoSuiteManager::DeleteFactory();
}

QString CCommitmentCODetail::GetRegistryScript() {
  return ChangeManagementClassScript(CLSID_CommitmentCODetail, "CommitmentCODetail", "CommitmentCODetail Class",
                                     APPID_Alterwise, LIBID_Alterwise);
}

const CDomainPropertySpecMapInfo& CCommitmentCODetail::GetDomainPropertySpecMap() {
  // Built on the first call and shared by every line afterwards, so nothing that belongs to a
  // single object may go into it.
  static const CDomainPropertySpecMapInfo info = [] {
    CDomainPropertySpecMapInfo made;
    CDomainPropertySpecMap& map = made.specs;
    // The policy argument is passed only for its type, which selects the value kind of the
    // property; the object itself is not used. Each entry gets the same access mask.
    const auto add = [&](const char* name, auto policy, auto getter, auto setter) -> CDomainPropertySpecBase& {
      return AddDomainPropertySpec<CCommitmentCODetail, decltype(policy)>(map, name, getter, setter, kDetailAccessMask);
    };
// One name yields the property's text name and both accessors, so they cannot drift apart. Code
// that looks a property up by string, such as LongValue("ID"), depends on this spelling.
#define CCOD_PROPERTY(Name, Policy) add(#Name, Policy{}, &CCommitmentCODetail::get_##Name, &CCommitmentCODetail::put_##Name)
    // ID is the only entry given the first-pass flag, and it is also the single key named at the
    // end of the table.
    CCOD_PROPERTY(ID, Long).SetFlags(vyPropertyPass::kBuilderDefault | vyPropertyPass::kFirstPass);
    CCOD_PROPERTY(CommitmentCOID, Long);
    // Registered with a null setter, unlike ChangeRequestDetailID after it, so the table offers no
    // accessor for writing it.
    add("ChangeRequestID", Long{}, &CCommitmentCODetail::get_ChangeRequestID, nullptr);
    CCOD_PROPERTY(ChangeRequestDetailID, CustomLong);
    CCOD_PROPERTY(ChangeOrderID, Long);
    CCOD_PROPERTY(Description, Text);
    CCOD_PROPERTY(Units, Amount);
    CCOD_PROPERTY(UnitCost, Amount);
    CCOD_PROPERTY(UnitDescription, Text);
    CCOD_PROPERTY(TaxGroup, CustomText);
    CCOD_PROPERTY(PreTaxAmount, Amount);
    CCOD_PROPERTY(Tax, Amount);
    CCOD_PROPERTY(Amount, Amount);
    CCOD_PROPERTY(QZJobID, Long);
    CCOD_PROPERTY(JCJobID, Text);
    CCOD_PROPERTY(Extra, Text);
    CCOD_PROPERTY(CostCode, Text);
    CCOD_PROPERTY(Category, Text);
    CCOD_PROPERTY(CommitmentItemID, Long);
    CCOD_PROPERTY(Commitment, Text);
    CCOD_PROPERTY(CommitmentItem, Short);
    CCOD_PROPERTY(ReferenceNumber, Text);
    CCOD_PROPERTY(PriceDate, Date);
    CCOD_PROPERTY(Source, Text);
    CCOD_PROPERTY(SourceNumber, Text);
    CCOD_PROPERTY(Reason, Text);
    CCOD_PROPERTY(BackCharge, Flag);
    CCOD_PROPERTY(MiscText, Text);
    CCOD_PROPERTY(MiscContact, Text);
    CCOD_PROPERTY(MiscDate, Date);
    CCOD_PROPERTY(MiscList, Text);
    CCOD_PROPERTY(MiscAmount, Amount);
    CCOD_PROPERTY(LastUsedNonCostedTax, Amount);
    CCOD_PROPERTY(UserPreTaxAmount, Flag);
    CCOD_PROPERTY(UserAmount, Flag);
    // Computed: never read from or written to the data source.
    add("ChangeRequestNumber", Text{}, &CCommitmentCODetail::get_ChangeRequestNumber, nullptr).SetFlags(0);
    CCOD_PROPERTY(ChangeOrderNumber, Text).SetFlags(0);
    CCOD_PROPERTY(CILinkExists, Flag).SetFlags(0);
    CCOD_PROPERTY(CRLinkExists, Flag).SetFlags(0);
#undef CCOD_PROPERTY
    made.keyNames = {CComBSTR(QStringLiteral("ID"))};
    return made;
  }();
  return info;
}

// ---------------------------------------------------------------------------
// Typed values without the read check, for the detail's own steps.

// Read as a VARIANT: the custom kinds (ChangeRequestDetailID, TaxGroup)
// are other policies than the plain ones.
namespace {
CComVariant StoredAs(CCommitmentCODetail& detail, const char* name, VARTYPE type) {
  CComVariant value;
  if (CDomainPropertyBase* property = detail.GetDomainProperty(CComBSTR(QString::fromLatin1(name)))) {
    (void)property->GetValue(&value);
  }
  // A value that cannot be converted, such as null text, comes back as an empty VARIANT, so
  // callers must test vt before reading it. An empty value does convert: it becomes 0 for the
  // numeric types and empty text for VT_BSTR.
  if (FAILED(value.ChangeType(type))) value = CComVariant();
  return value;
}
}  // namespace

// A missing, null or non-numeric value reads as 0.0, so a caller cannot tell it from a real zero
// amount.
double CCommitmentCODetail::AmountValue(const char* name) {
  const CComVariant value = StoredAs(*this, name, VT_R8);
  return value.vt == VT_R8 ? value.dblVal : 0.0;
}

// Zero doubles as "not set": PrefillID takes it to mean that an id is needed, and the link flags
// take it to mean no link.
long CCommitmentCODetail::LongValue(const char* name) {
  const CComVariant value = StoredAs(*this, name, VT_I4);
  return value.vt == VT_I4 ? value.lVal : 0;
}

// Returns its own copy of the text, because the local VARIANT frees its string when the method
// ends.
CComBSTR CCommitmentCODetail::TextValue(const char* name) {
  const CComVariant value = StoredAs(*this, name, VT_BSTR);
  return value.vt == VT_BSTR && value.bstrVal ? CComBSTR(value.bstrVal) : CComBSTR(QString());
}

HRESULT CCommitmentCODetail::GetJCJobID(BSTR* jcJobId) { return StoredValue<Text>(*this, "JCJobID", jcJobId); }
// Goes through LongValue and so cannot fail: a line without a job answers 0 with S_OK. The text
// questions around it pass on whatever StoredValue returns.
HRESULT CCommitmentCODetail::GetQZJobID(long* jobIndex) {
  *jobIndex = LongValue("QZJobID");
  return S_OK;
}
HRESULT CCommitmentCODetail::GetExtra(BSTR* extra) { return StoredValue<Text>(*this, "Extra", extra); }
HRESULT CCommitmentCODetail::GetCostCode(BSTR* costCode) { return StoredValue<Text>(*this, "CostCode", costCode); }

// ---------------------------------------------------------------------------
// The framework's hooks.

HRESULT CCommitmentCODetail::AfterObjectPopulated() {
  const qzTiming timing("CCommitmentCODetail::AfterObjectPopulated", kCommitmentCODetailSource);
  return RunReported<CCommitmentCODetail, ICommitmentCODetail>("CCommitmentCO::AfterObjectPopulated()", [&] {
    // The suite factory is shared beyond this object, so it is installed only when none exists and
    // this line has a factory manager to give. The flag records that the destructor has to remove
    // it.
    if (!qzVYOrmoSuiteManager::GetFactory() && GetFactoryManager()) {
      CComPtr<IFactoryManager> manager(GetFactoryManager());
      qzVYOrmoSuiteManager::SetFactoryManager(manager);
      installedSuiteFactory_ = true;
    }
    VARIANT_BOOL persisted = VARIANT_FALSE;
    ThrowIfFailed(IsPersisted(&persisted));
    // A line opened only for linking stops here, so none of the read-only settings below are
    // applied to it.
    if (GetAccessMask() == qzCCODLimitedForLinking) return S_OK;
    ThrowIfFailed(_SetReadOnly({"Tax"}, true));
    // The tax setting is passed as the read-only state: Amount can be entered only while taxes are
    // not tracked, whereas Tax is closed in both cases.
    ThrowIfFailed(_SetReadOnly({"Amount"}, TaxesTracked()));
    ThrowIfFailed(_SetReadOnly({"ChangeRequestNumber", "ChangeOrderNumber", "CommitmentItem"}, true));
    return _UpdateLinkedReadOnlyStatus(false);
  });
}

HRESULT CCommitmentCODetail::BeforeSave() {
  const qzTiming timing("CCommitmentCODetail::BeforeSave", kCommitmentCODetailSource);
  // A saved line keeps its id. For a new one it does no harm if SetObjectIdentityProperties has
  // run already, since PrefillID does nothing once ID is set.
  return GetPersisted() ? S_OK : PrefillID();
}

HRESULT CCommitmentCODetail::SetObjectIdentityProperties() {
  const qzTiming timing("CCommitmentCODetail::SetObjectIdentityProperties", kCommitmentCODetailSource);
  return PrefillID();
}

HRESULT CCommitmentCODetail::PrefillID() {
  static constexpr char kMethod[] = "CCommitmentCODetail::PrefillID()";
  return RunReported<CCommitmentCODetail, ICommitmentCODetail>(kMethod, [&] {
    // Makes repeated calls harmless: without this test, each call would draw another record id and
    // change the line's key.
    if (LongValue("ID") != 0) return S_OK;
    CDataConnectionScope scope(DataConnection());
    vyNum<long> id;
    const long hr = qzKeyFactory::GenerateRecordIDWithoutUI(id, CString(kDocumentKeyTable), kDocumentKeyTableNumber);
    // The generator returns a plain long that is read as an HRESULT. On failure ID stays 0, so a
    // later call tries again.
    if (FAILED(hr)) return ReportModuleErrorWithCause<ICommitmentCODetail>(static_cast<HRESULT>(hr), kFailedToCreateKey, kMethod);
    // Writes to the property object directly, not through put_ID, and relies on the table above
    // registering the key under exactly this name.
    GetDomainProperty(CComBSTR(QStringLiteral("ID")))->PutValue(CComVariant(static_cast<LONG>(id.Value())), true);
    return S_OK;
  });
}

HRESULT CCommitmentCODetail::AddResourcesToDataFileManager() {
  // The data source is created once and then kept. It is stored only on success, so a failed
  // attempt leaves the member empty and the next call tries again.
  if (resourceDataSource_) return S_OK;
  return RunReported<CCommitmentCODetail, ICommitmentCODetail>("CCommitmentCODetail::AddResourcesToDataFileManager()", [&] {
    CComQIPtr<IObjectFactory> factory(GetFactoryManager());
    if (!factory) return E_FAIL;
    CComPtr<IUnknown> source;
    // The object is asked for by its own interface but held as IUnknown, which works because every
    // COM interface begins with IUnknown's methods.
    const HRESULT hr = factory->CreateObject(CLSID_CommitmentCODetailDataSource, IIDOf<ICommitmentCODetailDataSource>,
                                             reinterpret_cast<void**>(&source));
    if (SUCCEEDED(hr)) resourceDataSource_ = source;
    return hr;
  });
}

HRESULT CCommitmentCODetail::get_Parent(vyMiddleLayerBusiness::IPersistentObject** parent) {
  if (!parent) return E_POINTER;
  *parent = parent_;
  // The caller receives a reference of its own and must release it. A line without a parent
  // returns null with S_OK, so callers have to check the pointer as well as the result.
  if (parent_) parent_->AddRef();
  return S_OK;
}

HRESULT CCommitmentCODetail::put_Parent(vyMiddleLayerBusiness::IPersistentObject* parent) {
  parent_ = parent;
  return S_OK;
}

HRESULT CCommitmentCODetail::SetObjectAddedToSetFlag() {
  addedToSet_ = true;
  return S_OK;
}

// ---------------------------------------------------------------------------
// The plain accessors.

#define CCOD_PLAIN_GET(Name, Policy, Type) \
  HRESULT CCommitmentCODetail::get_##Name(Type* v) { return PlainGet<Policy>(*this, #Name, v); }
#define CCOD_PLAIN_PUT(Name, Policy, Type) \
  HRESULT CCommitmentCODetail::put_##Name(Type v) { return PlainPut<Policy>(*this, #Name, v); }
#define CCOD_PLAIN(Name, Policy, Type) CCOD_PLAIN_GET(Name, Policy, Type) CCOD_PLAIN_PUT(Name, Policy, Type)
// Each policy here must match the one in the property table, as with CustomLong for
// ChangeRequestDetailID and CustomText for TaxGroup. Entries made with CCOD_PLAIN_GET get no plain
// setter; where the table names a put_ for them, switching to CCOD_PLAIN would define that method
// twice.
CCOD_PLAIN(ID, Long, LONG)
CCOD_PLAIN(CommitmentCOID, Long, LONG)
CCOD_PLAIN_GET(ChangeRequestID, Long, LONG)
CCOD_PLAIN_GET(ChangeRequestDetailID, CustomLong, LONG)
CCOD_PLAIN_GET(ChangeOrderID, Long, LONG)
CCOD_PLAIN(Description, Text, BSTR)
CCOD_PLAIN_GET(Units, Amount, double)
CCOD_PLAIN_GET(UnitCost, Amount, double)
CCOD_PLAIN(UnitDescription, Text, BSTR)
CCOD_PLAIN_GET(TaxGroup, CustomText, BSTR)
CCOD_PLAIN_GET(PreTaxAmount, Amount, double)
CCOD_PLAIN(Tax, Amount, double)
CCOD_PLAIN_GET(Amount, Amount, double)
CCOD_PLAIN_GET(QZJobID, Long, LONG)
CCOD_PLAIN(JCJobID, Text, BSTR)
CCOD_PLAIN(Extra, Text, BSTR)
CCOD_PLAIN(CostCode, Text, BSTR)
CCOD_PLAIN(Category, Text, BSTR)
CCOD_PLAIN_GET(CommitmentItemID, Long, LONG)
CCOD_PLAIN(Commitment, Text, BSTR)
CCOD_PLAIN(CommitmentItem, Short, short)
CCOD_PLAIN(ReferenceNumber, Text, BSTR)
CCOD_PLAIN(PriceDate, Date, DATE)
CCOD_PLAIN(Source, Text, BSTR)
CCOD_PLAIN(SourceNumber, Text, BSTR)
CCOD_PLAIN(Reason, Text, BSTR)
CCOD_PLAIN(BackCharge, Flag, VARIANT_BOOL)
CCOD_PLAIN(MiscText, Text, BSTR)
CCOD_PLAIN(MiscContact, Text, BSTR)
CCOD_PLAIN(MiscDate, Date, DATE)
CCOD_PLAIN(MiscList, Text, BSTR)
CCOD_PLAIN(MiscAmount, Amount, double)
CCOD_PLAIN(LastUsedNonCostedTax, Amount, double)
CCOD_PLAIN(UserPreTaxAmount, Flag, VARIANT_BOOL)
CCOD_PLAIN(UserAmount, Flag, VARIANT_BOOL)
#undef CCOD_PLAIN
#undef CCOD_PLAIN_GET
#undef CCOD_PLAIN_PUT

// The link flags follow the links; what is put on them is kept but never read.
HRESULT CCommitmentCODetail::get_CILinkExists(VARIANT_BOOL* v) {
  // Worked out on each call from the stored item id: 42 gives true, while 0 or a missing value
  // gives false.
  if (!v) return E_POINTER;
  *v = LongValue("CommitmentItemID") != 0 ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}
// Accepts the value so that setting the flag succeeds, but makes or breaks no link; the getter
// changes only when CommitmentItemID does.
HRESULT CCommitmentCODetail::put_CILinkExists(VARIANT_BOOL v) {
  ciLinkPut_ = v;
  return S_OK;
}
// Looks at ChangeRequestID and not at ChangeRequestDetailID, so a line holding only the detail id
// reads as not linked.
HRESULT CCommitmentCODetail::get_CRLinkExists(VARIANT_BOOL* v) {
  if (!v) return E_POINTER;
  *v = LongValue("ChangeRequestID") != 0 ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}
HRESULT CCommitmentCODetail::put_CRLinkExists(VARIANT_BOOL v) {
  crLinkPut_ = v;
  return S_OK;
}

// Gives the baseline value, not the current one, so a caller can compare it with
// get_ChangeRequestDetailID to see whether the link has been changed.
HRESULT CCommitmentCODetail::get_PersistedChangeRequestDetailID(LONG* v) {
  if (!v) return E_POINTER;
  // The baseline is read through the QZ property type, so the cast must name the same policy as
  // the table. If the entry there changed to plain Long, the cast would give null and the call
  // would return E_UNEXPECTED.
  auto* typed = dynamic_cast<QZDomainProperty<CustomLong>*>(GetDomainProperty(CComBSTR(QStringLiteral("ChangeRequestDetailID"))));
  if (!typed) return E_UNEXPECTED;
  return typed->GetBaselineValue(v);
}
