/*
 * Ties a change event's named properties to its typed accessors, handles its limited state, and
 * makes, hands out and tears down the objects it depends on. GetDomainPropertySpecMap links each
 * property name to a getter and setter, while the plain accessors near the end run from the typed
 * method to the stored value under the same name. Details and Addons let Initialize make the child
 * sets on first need, and the two container getters pass them to callers unless the event is
 * limited. On destruction the totaller must let go of those sets before the event releases them.
 */
#include "business/changeevents/ChangeEvent.h"

#include "business/Alterwise_i.h"
#include "business/changeevents/PlainAccessors.h"
#include "core/suite/qzrecordids.h"
#include "core/suite/qzsuitemanager.h"
#include "dataaccess/framework/Registration.h"
#include "suite/CostrailLookups.h"
#include "suite/dataaccess/vyDataFileManager.h"
#include "win/module.h"

namespace {

using namespace changeevents::policies;

// The contacts, notes, file links and change-order number belong to the
// full object only; every other property is open to a limited one as well.
constexpr long kFullOnly = kChangeEventFullState;
// This is 0x8001: the full-state bit 0x8000 joined with the limited bit 0x0001. It differs from
// kFullOnly in the lowest bit alone.
constexpr long kFullAndLimited = kChangeEventLimitedState;

}  // namespace

CChangeEvent::CChangeEvent() = default;

// The child sets go first: they may still hold this event as their parent.
// The process's key factory goes too; the next record id makes a new one.
CChangeEvent::~CChangeEvent() {
  ReleaseTotaller();
  details_.Release();
  addons_.Release();
  // The row lock taken for writing lasts until this source is closed, so it is closed explicitly
  // rather than merely released. If IsOpened fails or reports the source shut, Close is skipped.
  // The result of Close is dropped because a destructor has no caller to report it to.
  if (writeDataSource_) {
    VARIANT_BOOL opened = VARIANT_FALSE;
    if (SUCCEEDED(writeDataSource_->IsOpened(&opened)) && opened == VARIANT_TRUE) (void)writeDataSource_->Close();
  }
  qzRecordIds::DeleteKeyFactory();
  // Only an event whose flag is set takes the suite manager's factory down with it; the
  // destruction of another event leaves that factory alone.
  if (installedSuiteFactory_) qzVYOrmoSuiteManager::DeleteFactory();
}

// The totaller holds both sets and every member holds the totaller: unless it
// lets go of the sets first, none of them is ever freed and the rows their
// members locked stay locked.
void CChangeEvent::ReleaseTotaller() {
  // Without a totaller there is nothing to undo. A repeated call also ends here, because the first
  // one leaves the pointer null.
  if (!totaller_) return;
  // The totaller holds no reference on its sinks: the event takes itself off
  // before it goes.
  (void)totaller_->RemoveSink(static_cast<ICETotalsSink*>(this));
  (void)totaller_->ReleaseContainers();
  // Released last, since both calls above go through this pointer. Their results are ignored so
  // that a failure in either cannot keep the event's reference alive.
  totaller_.Release();
}

QString CChangeEvent::GetRegistryScript() {
  return ChangeManagementClassScript(CLSID_ChangeEvent, "ChangeEvent", "Brackwater Change Management ChangeEvent Class",
                                     APPID_Alterwise, LIBID_Alterwise);
}

// The lambda fills the table on the first call and every later call returns the same object, so
// the table belongs to the class and must not depend on one event's state. Initialisation of a
// function-local static runs once even when first calls coincide.
const CDomainPropertySpecMapInfo& CChangeEvent::GetDomainPropertySpecMap() {
  static const CDomainPropertySpecMapInfo info = [] {
    CDomainPropertySpecMapInfo made;
    CDomainPropertySpecMap& map = made.specs;
// One identifier supplies the property's name as text and both accessor names: RFIID yields
// "RFIID", get_RFIID and put_RFIID. Renaming an accessor here therefore also renames the property
// that callers look up by name.
#define CE_PROPERTY(Name, Policy, Mask) AddDomainPropertySpec<CChangeEvent, Policy>(map, #Name, &CChangeEvent::get_##Name, &CChangeEvent::put_##Name, Mask)
    // ID adds the first-pass flag to the builder's defaults. Apart from ChangeOrderNumber below,
    // the other entries keep the flags that AddDomainPropertySpec gives them.
    CE_PROPERTY(ID, Long, kFullAndLimited).SetFlags(vyPropertyPass::kBuilderDefault | vyPropertyPass::kFirstPass);
    CE_PROPERTY(FormType, Text, kFullAndLimited);
    CE_PROPERTY(QZJobID, Long, kFullAndLimited);
    CE_PROPERTY(Contract, Text, kFullAndLimited);
    CE_PROPERTY(ContractItem, Text, kFullAndLimited);
    CE_PROPERTY(JCJobID, Text, kFullAndLimited);
    CE_PROPERTY(Extra, Text, kFullAndLimited);
    CE_PROPERTY(ChangeOrderID, Long, kFullAndLimited);
    CE_PROPERTY(Number, Text, kFullAndLimited);
    CE_PROPERTY(NumberSortAs, Text, kFullAndLimited);
    CE_PROPERTY(Sequence, Long, kFullAndLimited);
    CE_PROPERTY(Description, Text, kFullAndLimited);
    // The first Date is the property's name and the second is the policy for its value type; the
    // Status entry below reads the same way.
    CE_PROPERTY(Date, Date, kFullAndLimited);
    CE_PROPERTY(Source, Text, kFullAndLimited);
    CE_PROPERTY(SourceNumber, Text, kFullAndLimited);
    CE_PROPERTY(RFIID, Long, kFullAndLimited);
    CE_PROPERTY(ScheduleImpact, Text, kFullAndLimited);
    CE_PROPERTY(Scope, Text, kFullAndLimited);
    CE_PROPERTY(Status, Status, kFullAndLimited);
    CE_PROPERTY(PrelinkRevenueStatus, Status, kFullAndLimited);
    CE_PROPERTY(ActualRevenueStatus, Status, kFullAndLimited);
    CE_PROPERTY(PreApprovedRevenueStatus, Status, kFullAndLimited);
    CE_PROPERTY(ActualRevenueSentDate, Date, kFullAndLimited);
    CE_PROPERTY(PricingMethod, Pricing, kFullAndLimited);
    CE_PROPERTY(TotalEstimate, Amount, kFullAndLimited);
    CE_PROPERTY(TotalPrice, Amount, kFullAndLimited);
    CE_PROPERTY(NotIssuedPrice, Amount, kFullAndLimited);
    CE_PROPERTY(Pending_1_Price, Amount, kFullAndLimited);
    CE_PROPERTY(Pending_2_Price, Amount, kFullAndLimited);
    CE_PROPERTY(Pending_3_Price, Amount, kFullAndLimited);
    CE_PROPERTY(ApprovedPrice, Amount, kFullAndLimited);
    CE_PROPERTY(ResponseDueDate, Date, kFullAndLimited);
    CE_PROPERTY(Urgency, Text, kFullAndLimited);
    CE_PROPERTY(StartedOnDate, Date, kFullAndLimited);
    CE_PROPERTY(Reason, Text, kFullAndLimited);
    CE_PROPERTY(ProceedOrApprovalDate, Date, kFullAndLimited);
    CE_PROPERTY(CompletionDate, Date, kFullAndLimited);
    CE_PROPERTY(Internal, Flag, kFullAndLimited);
    CE_PROPERTY(SpecSection, Text, kFullAndLimited);
    CE_PROPERTY(WorkOrder, Text, kFullAndLimited);
    CE_PROPERTY(ActualEstimateStatus, EstimateStatus, kFullAndLimited);
    CE_PROPERTY(ActualEstimateSentDate, Date, kFullAndLimited);
    CE_PROPERTY(PrelinkEstimateSentDate, Date, kFullAndLimited);
    CE_PROPERTY(MiscCheckBox, Flag, kFullAndLimited);
    CE_PROPERTY(MiscDate, Date, kFullAndLimited);
    CE_PROPERTY(MiscText, Text, kFullAndLimited);
    CE_PROPERTY(MiscList, Text, kFullAndLimited);
    CE_PROPERTY(MiscAmount, Amount, kFullAndLimited);
    CE_PROPERTY(EstimatePath, Text, kFullAndLimited);
    CE_PROPERTY(ToContact, Text, kFullOnly);
    CE_PROPERTY(FromContact, Text, kFullOnly);
    CE_PROPERTY(MiscContact, Text, kFullOnly);
    CE_PROPERTY(InitiatedByContact, Text, kFullOnly);
    CE_PROPERTY(ApprovalGivenByContact, Text, kFullOnly);
    CE_PROPERTY(CcContacts, Text, kFullOnly);
    CE_PROPERTY(Notes, Text, kFullOnly);
    CE_PROPERTY(FileLinks, Links, kFullOnly);
    // Shown only: the data source neither reads nor writes it.
    CE_PROPERTY(ChangeOrderNumber, Text, kFullOnly).SetFlags(0);
#undef CE_PROPERTY
    // ID is the only key, spelled as in the first entry of the table.
    made.keyNames = {CComBSTR(QStringLiteral("ID"))};
    return made;
  }();
  return info;
}

// ---------------------------------------------------------------------------
// The validation helper's questions: the stored values, without the read check.

using changeevents::StoredValue;

HRESULT CChangeEvent::GetContract(BSTR* contract) { return StoredValue<Text>(*this, "Contract", contract); }
HRESULT CChangeEvent::GetJCJobID(BSTR* jcJobId) { return StoredValue<Text>(*this, "JCJobID", jcJobId); }
// The stored value is read as LONG and handed over as long, hence the local. It is copied out even
// when the read fails, so only the HRESULT tells a stored 0 from a failure. The out pointer is not
// checked and must not be null.
HRESULT CChangeEvent::GetQZJobID(long* jobIndex) {
  LONG job = 0;
  const HRESULT hr = StoredValue<Long>(*this, "QZJobID", &job);
  *jobIndex = job;
  return hr;
}
IUnknown* CChangeEvent::GetObjectFactory() { return GetFactoryManager(); }

// ---------------------------------------------------------------------------
// The object state.

void CChangeEvent::SetAccessMask(long state) {
  // This compares the whole value instead of testing a bit: 0x8001 sets the flag, but 0x8003 does
  // not. IsLimited looks only at the lowest bit of the access mask, so the two tests agree for the
  // defined states but are not interchangeable.
  limited_ = state == kChangeEventLimitedState;
  CObjectImpl::SetAccessMask(state);
}

// A limited event allows every name without asking the framework's read check, including the
// properties the table marks as full only. For any other event the framework's answer stands.
HRESULT CChangeEvent::BeforePropertyGet(const CComBSTR& name) {
  if (limited_) return S_OK;
  return IPersistentObjectImpl::BeforePropertyGet(name);
}

// The change-event data source registers the document file with the
// data-file manager; the event keeps the one it made for that.
HRESULT CChangeEvent::AddResourcesToDataFileManager() {
  if (resourceDataSource_) return S_OK;
  return RunReported<CChangeEvent, vyDataFileManager::IRequireDataFileManager>(
      "CChangeEvent::AddResourcesToDataFileManager()", [&] {
        CComQIPtr<IObjectFactory> factory(GetFactoryManager());
        // The query gives null when there is no factory manager as well as when the manager lacks
        // IObjectFactory, so both cases end in E_FAIL.
        if (!factory) return E_FAIL;
        CComPtr<vyDataFileManager::IRequireDataFileManager> source;
        HRESULT hr = factory->CreateObject(CLSID_ChangeEventDataSource, IIDOf<vyDataFileManager::IRequireDataFileManager>,
                                           reinterpret_cast<void**>(&source));
        if (FAILED(hr)) return hr;
        if (FAILED(hr = source->SetDataFileManager(DataFileManager()))) return hr;
        // Kept only after creation and SetDataFileManager have both succeeded. A failed attempt
        // leaves the member empty, so the next call tries again instead of returning early at the
        // guard.
        resourceDataSource_ = source;
        return S_OK;
      });
}

// ---------------------------------------------------------------------------
// The child objects.

CComPtr<IUnknown> CChangeEvent::Details() {
  // Failure arrives as an exception, not as a null pointer, so a COM method should call this
  // inside a RunReported body, as GetDetailContainer does.
  if (!details_) ThrowIfFailed(Initialize());
  // Covers an Initialize that reports success yet leaves no set; callers can then use the result
  // without a null test.
  if (!details_) throw vyMiddleLayerException(E_FAIL);
  return details_;
}

CComPtr<IUnknown> CChangeEvent::Addons() {
  if (!addons_) ThrowIfFailed(Initialize());
  if (!addons_) throw vyMiddleLayerException(E_FAIL);
  return addons_;
}

HRESULT CChangeEvent::GetDetailContainer(ICEDetailMemoryContainer** details) {
  static constexpr char kMethod[] = "CChangeEvent::GetDetailContainer()";
  if (!details) return ReportMiddleLayerError<IChangeEvent>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
  *details = nullptr;
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    // Tested before Details() is called, so asking a limited event for its details does not set
    // off Initialize.
    if (IsLimited()) {
      return ReportError<IChangeEvent>(
          E_FAIL, QStringLiteral("CChangeEvent::GetDetailContainer - Limited change event objects don't contain details"),
          kMethod);
    }
    // The pointer from Details() is a temporary that lives until this statement ends.
    // QueryInterface adds a reference of its own, which the caller has to release.
    return Details()->QueryInterface(IID_ICEDetailMemoryContainer, reinterpret_cast<void**>(details));
  });
}

// Follows the same order as GetDetailContainer: the out pointer is checked, then cleared, and only
// then can anything fail, so an early error leaves the caller with null rather than a stale
// pointer.
HRESULT CChangeEvent::GetAddonContainer(IAddonMemoryContainer** addons) {
  static constexpr char kMethod[] = "CChangeEvent::GetAddonContainer()";
  if (!addons) return ReportMiddleLayerError<IChangeEvent>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
  *addons = nullptr;
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    if (IsLimited()) {
      return ReportError<IChangeEvent>(
          E_FAIL, QStringLiteral("CChangeEvent::GetAddonContainer - Limited change event objects don't contain add-ons"),
          kMethod);
    }
    return Addons()->QueryInterface(IID_IAddonMemoryContainer, reinterpret_cast<void**>(addons));
  });
}

HRESULT CChangeEvent::DetailHasDataChanged(VARIANT_BOOL hasData) {
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::DetailHasDataChanged()", [&] {
    // Only VARIANT_TRUE, which is -1, counts as having data; a caller passing 1 would be taken to
    // mean no data.
    return UpdateReadOnlyStatus(CComBSTR(QStringLiteral("PricingMethod")), hasData == VARIANT_TRUE);
  });
}

HRESULT CChangeEvent::SetSharedObject(IUnknown* shared) {
  if (!shared) return E_INVALIDARG;
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::SetSharedObject()", [&] {
    // The job interface is tried first, so an object that offers both interfaces is shared as a
    // job and never reaches sharedObject_.
    CComQIPtr<Costrail::IJCJob> job(shared);
    if (job) {
      ThrowIfFailed(_ShareJobObject(job));
    } else {
      CComPtr<IUnknown> family;
      // An object offering neither interface is passed over without an error: the method still
      // returns S_OK and sharedObject_ keeps its earlier value.
      if (SUCCEEDED(shared->QueryInterface(IID_IChangeManagementFamilySharedObject, reinterpret_cast<void**>(&family)))) {
        sharedObject_ = family;
      }
    }
    // The detail and add-on sets, once made by Initialize, hand it on to
    // their members.
    return S_OK;
  });
}

// ---------------------------------------------------------------------------
// The plain accessors.

#define CE_PLAIN_GET(Name, Policy, V) \
  HRESULT CChangeEvent::get_##Name(V* v) { return changeevents::PlainGet<Policy>(*this, #Name, v); }
// V has to match the type in the class's declaration exactly, otherwise the generated definition
// belongs to no declared member and does not compile.
#define CE_PLAIN_PUT(Name, Policy, V) \
  HRESULT CChangeEvent::put_##Name(V v) { return changeevents::PlainPut<Policy>(*this, #Name, v); }
#define CE_PLAIN(Name, Policy, V) CE_PLAIN_GET(Name, Policy, V) CE_PLAIN_PUT(Name, Policy, V)

// A name belongs in this group only while its setter needs nothing beyond PlainPut. Moving one to
// the getter-only group calls for a handwritten put_ method, because the property table takes the
// address of both accessors for each entry.
CE_PLAIN(FormType, Text, BSTR)
CE_PLAIN(Description, Text, BSTR)
CE_PLAIN(Date, Date, DATE)
CE_PLAIN(ToContact, Text, BSTR)
CE_PLAIN(Source, Text, BSTR)
CE_PLAIN(SourceNumber, Text, BSTR)
CE_PLAIN(RFIID, Long, LONG)
CE_PLAIN(ScheduleImpact, Text, BSTR)
CE_PLAIN(Scope, Text, BSTR)
CE_PLAIN(FromContact, Text, BSTR)
CE_PLAIN(ResponseDueDate, Date, DATE)
CE_PLAIN(StartedOnDate, Date, DATE)
CE_PLAIN(Reason, Text, BSTR)
CE_PLAIN(Internal, Flag, VARIANT_BOOL)
CE_PLAIN(SpecSection, Text, BSTR)
CE_PLAIN(WorkOrder, Text, BSTR)
CE_PLAIN(MiscCheckBox, Flag, VARIANT_BOOL)
CE_PLAIN(MiscDate, Date, DATE)
CE_PLAIN(MiscList, Text, BSTR)
CE_PLAIN(TotalEstimate, Amount, double)
CE_PLAIN(TotalPrice, Amount, double)
CE_PLAIN(MiscAmount, Amount, double)
CE_PLAIN(MiscContact, Text, BSTR)
CE_PLAIN(JCJobID, Text, BSTR)
CE_PLAIN(InitiatedByContact, Text, BSTR)
CE_PLAIN(ApprovalGivenByContact, Text, BSTR)
CE_PLAIN(Notes, Text, BSTR)
CE_PLAIN(FileLinks, Links, vyComUtils::IStringCollection*)
CE_PLAIN(MiscText, Text, BSTR)
CE_PLAIN(CcContacts, Text, BSTR)
CE_PLAIN(NumberSortAs, Text, BSTR)
CE_PLAIN(EstimatePath, Text, BSTR)
CE_PLAIN(PrelinkRevenueStatus, Status, EnumCEStatusType)
CE_PLAIN(PreApprovedRevenueStatus, Status, EnumCEStatusType)
CE_PLAIN(NotIssuedPrice, Amount, double)
CE_PLAIN(Pending_1_Price, Amount, double)
CE_PLAIN(Pending_2_Price, Amount, double)
CE_PLAIN(Pending_3_Price, Amount, double)
CE_PLAIN(ApprovedPrice, Amount, double)
CE_PLAIN(Urgency, Text, BSTR)
CE_PLAIN(CompletionDate, Date, DATE)
CE_PLAIN(PrelinkEstimateSentDate, Date, DATE)
// Getters whose setters carry rules of their own.
CE_PLAIN_GET(ID, Long, LONG)
CE_PLAIN_GET(Sequence, Long, LONG)
CE_PLAIN_GET(QZJobID, Long, LONG)
CE_PLAIN_GET(Number, Text, BSTR)
CE_PLAIN_GET(ChangeOrderID, Long, LONG)
CE_PLAIN_GET(Status, Status, EnumCEStatusType)
CE_PLAIN_GET(Contract, Text, BSTR)
CE_PLAIN_GET(ContractItem, Text, BSTR)
CE_PLAIN_GET(Extra, Text, BSTR)
CE_PLAIN_GET(ActualEstimateStatus, EstimateStatus, EnumCEEstimateStatusType)
CE_PLAIN_GET(ActualEstimateSentDate, Date, DATE)
CE_PLAIN_GET(PricingMethod, Pricing, EnumCEPricingMethodType)
CE_PLAIN_GET(ActualRevenueSentDate, Date, DATE)
CE_PLAIN_GET(ChangeOrderNumber, Text, BSTR)
CE_PLAIN_GET(ProceedOrApprovalDate, Date, DATE)
CE_PLAIN_GET(ActualRevenueStatus, Status, EnumCEStatusType)

#undef CE_PLAIN
#undef CE_PLAIN_PUT
#undef CE_PLAIN_GET
