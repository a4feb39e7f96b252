/*
 * Holds the property table of a commitment change order, its plain accessors and its small locking
 * and refresh operations. The table ties each property name to a getter, a setter and a value
 * policy. The plain accessors are generated by macros and find the stored value under the same
 * name, so table and accessors have to agree. Properties whose setters carry logic get only their
 * getter from the macros. Locking and updating by name go through the object's own property
 * interface.
 */
#include "business/commitments/CommitmentCO.h"

#include "business/Alterwise_i.h"
#include "business/commitments/CommitmentCOPolicies.h"
#include "core/suite/qzrecordids.h"
#include "dataaccess/framework/Registration.h"
#include "suite/dataaccess/vyDataFileManager.h"
#include "win/module.h"

namespace {

using namespace commitmentco;
using changeevents::PlainGet;
using changeevents::PlainPut;

constexpr long kGroupMask = 0x8000;

}  // namespace

CCommitmentCO::CCommitmentCO() = default;

// The detail set goes first: it may still hold this order as its parent.
CCommitmentCO::~CCommitmentCO() {
  qzRecordIds::DeleteKeyFactory();
  details_.Release();
  // Closes the data source only if it is open. Failures are ignored, since a destructor has no
  // caller to report them to.
  if (writeDataSource_) {
    VARIANT_BOOL opened = VARIANT_FALSE;
    if (SUCCEEDED(writeDataSource_->IsOpened(&opened)) && opened == VARIANT_TRUE) (void)writeDataSource_->Close();
  }
}

QString CCommitmentCO::GetRegistryScript() {
  return ChangeManagementClassScript(CLSID_CommitmentCO, "CommitmentCO", "CommitmentCO Class", APPID_Alterwise,
                                     LIBID_Alterwise);
}

// The table is built once, on the first call, and shared by all orders; the returned reference
// stays valid for the rest of the program.
const CDomainPropertySpecMapInfo& CCommitmentCO::GetDomainPropertySpecMap() {
  static const CDomainPropertySpecMapInfo info = [] {
    CDomainPropertySpecMapInfo made;
    CDomainPropertySpecMap& map = made.specs;
// The name given here becomes the text key and also picks get_Name and put_Name. A new property
// therefore needs a row here and an accessor pair under the same name, with the same policy.
#define CCO_PROPERTY(Name, Policy) AddDomainPropertySpec<CCommitmentCO, Policy>(map, #Name, &CCommitmentCO::get_##Name, &CCommitmentCO::put_##Name, kGroupMask)
    CCO_PROPERTY(ID, Long).SetFlags(vyPropertyPass::kBuilderDefault | vyPropertyPass::kFirstPass);
    CCO_PROPERTY(QZJobID, Long);
    CCO_PROPERTY(JCJobID, Text);
    CCO_PROPERTY(CommitmentID, Long);
    CCO_PROPERTY(Commitment, Text);
    CCO_PROPERTY(APVendorID, CustomText);
    CCO_PROPERTY(Description, Text);
    CCO_PROPERTY(Number, Text);
    CCO_PROPERTY(NumberSortAs, Text);
    CCO_PROPERTY(Date, Date);
    CCO_PROPERTY(ScheduleImpact, Text);
    CCO_PROPERTY(RevisedCompletionDate, CustomDate);
    CCO_PROPERTY(Scope, Text);
    CCO_PROPERTY(SignedDate, Date);
    CCO_PROPERTY(MiscText, Text);
    CCO_PROPERTY(Status, CustomStatus);
    CCO_PROPERTY(ReleaseToAccounting, Flag);
    CCO_PROPERTY(ReviseCommitment, CustomFlag);
    CCO_PROPERTY(Total, Amount);
    CCO_PROPERTY(ReviseCommitmentDate, Date);
    CCO_PROPERTY(ReviseCommitmentTime, Date);
    CCO_PROPERTY(NotIssuedAmount, Amount);
    CCO_PROPERTY(PendingAmount, Amount);
    CCO_PROPERTY(ApprovedAmount, Amount);
    CCO_PROPERTY(PreApprovedStatus, TransactionStatus);
    CCO_PROPERTY(ActualStatus, TransactionStatus);
    CCO_PROPERTY(ToContact, Text);
    CCO_PROPERTY(FromContact, Text);
    CCO_PROPERTY(Notes, Text);
    CCO_PROPERTY(FileLinks, Links);
#undef CCO_PROPERTY
    made.keyNames = {CComBSTR(QStringLiteral("ID"))};
    return made;
  }();
  return info;
}

// ---------------------------------------------------------------------------
// The validation helper's questions: the stored values, without the read check.

// A commitment change order belongs to no contract: it has none to give.
HRESULT CCommitmentCO::GetContract(BSTR* contract) { return contract ? E_NOTIMPL : E_POINTER; }
HRESULT CCommitmentCO::GetJCJobID(BSTR* jcJobId) { return changeevents::StoredValue<Text>(*this, "JCJobID", jcJobId); }
// The value is read into a LONG, the property's own type, and then copied to the caller's long.
// The copy happens even when the read fails, so callers must check the result; the pointer must
// not be null.
HRESULT CCommitmentCO::GetQZJobID(long* jobIndex) {
  LONG job = 0;
  const HRESULT hr = changeevents::StoredValue<Long>(*this, "QZJobID", &job);
  *jobIndex = job;
  return hr;
}
IUnknown* CCommitmentCO::GetObjectFactory() { return GetFactoryManager(); }

// The data source registers the document file with the data-file manager;
// the order keeps the one it made for that.
HRESULT CCommitmentCO::AddResourcesToDataFileManager() {
  // A data source kept from an earlier call means that the work is done, so repeated calls cost
  // nothing.
  if (resourceDataSource_) return S_OK;
  return RunReported<CCommitmentCO, vyDataFileManager::IRequireDataFileManager>(
      "CCommitmentCO::AddResourcesToDataFileManager()", [&] {
        CComQIPtr<IObjectFactory> factory(GetFactoryManager());
        if (!factory) return E_FAIL;
        CComPtr<vyDataFileManager::IRequireDataFileManager> source;
        HRESULT hr = factory->CreateObject(CLSID_CommitmentCODataSource,
                                           IIDOf<vyDataFileManager::IRequireDataFileManager>,
                                           reinterpret_cast<void**>(&source));
        if (FAILED(hr)) return hr;
        // The source is kept only after it has accepted the manager, so a failed attempt leaves
        // the member empty and a later call tries again.
        if (FAILED(hr = source->SetDataFileManager(DataFileManager()))) return hr;
        resourceDataSource_ = source;
        return S_OK;
      });
}

// ---------------------------------------------------------------------------
// The plain accessors.

#define CCO_PLAIN_GET(Name, Policy, V) \
  HRESULT CCommitmentCO::get_##Name(V* v) { return PlainGet<Policy>(*this, #Name, v); }
// Makes both accessors, while CCO_PLAIN_GET makes the getter alone. For example, the Scope row
// becomes get_Scope and put_Scope, which pass "Scope" to PlainGet and PlainPut with the Text
// policy.
#define CCO_PLAIN(Name, Policy, V) \
  CCO_PLAIN_GET(Name, Policy, V)   \
  HRESULT CCommitmentCO::put_##Name(V v) { return PlainPut<Policy>(*this, #Name, v); }

// The second column must match the policy in the property table, and the third is the type used in
// the accessors' signatures.
CCO_PLAIN(ID, Long, LONG)
CCO_PLAIN_GET(QZJobID, Long, LONG)
CCO_PLAIN(JCJobID, Text, BSTR)
CCO_PLAIN(CommitmentID, Long, LONG)
CCO_PLAIN_GET(Commitment, Text, BSTR)
CCO_PLAIN(APVendorID, CustomText, BSTR)
CCO_PLAIN(Description, Text, BSTR)
CCO_PLAIN_GET(Number, Text, BSTR)
CCO_PLAIN(NumberSortAs, Text, BSTR)
CCO_PLAIN(Date, Date, DATE)
CCO_PLAIN(ScheduleImpact, Text, BSTR)
CCO_PLAIN(RevisedCompletionDate, CustomDate, DATE)
CCO_PLAIN(Scope, Text, BSTR)
CCO_PLAIN(SignedDate, Date, DATE)
CCO_PLAIN(MiscText, Text, BSTR)
CCO_PLAIN_GET(Status, CustomStatus, QZCommitmentCOStatusEnum)
CCO_PLAIN(ReleaseToAccounting, Flag, VARIANT_BOOL)
CCO_PLAIN_GET(ReviseCommitment, CustomFlag, VARIANT_BOOL)
CCO_PLAIN_GET(Total, Amount, double)
CCO_PLAIN(ReviseCommitmentDate, Date, DATE)
CCO_PLAIN(ReviseCommitmentTime, Date, DATE)
CCO_PLAIN(NotIssuedAmount, Amount, double)
CCO_PLAIN(PendingAmount, Amount, double)
CCO_PLAIN(ApprovedAmount, Amount, double)
CCO_PLAIN(PreApprovedStatus, TransactionStatus, EnumCCOTransactionStatusType)
CCO_PLAIN(ActualStatus, TransactionStatus, EnumCCOTransactionStatusType)
CCO_PLAIN(ToContact, Text, BSTR)
CCO_PLAIN(FromContact, Text, BSTR)
CCO_PLAIN(Notes, Text, BSTR)
CCO_PLAIN(FileLinks, Links, vyComUtils::IStringCollection*)

#undef CCO_PLAIN
#undef CCO_PLAIN_GET

// ---------------------------------------------------------------------------
// Small tools of the setters with logic.

// The update path: the setter of the property runs through the object's own
// named-property interface, with the property events.
HRESULT CCommitmentCO::UpdateNamed(const char* name, const VARIANT& value) {
  return UpdateValue(CComBSTR(QString::fromLatin1(name)), value);
}

// Changes the read-only state of one property and leaves its value and the other properties alone.
HRESULT CCommitmentCO::SetPropertyLocked(const char* name, bool locked) {
  return UpdateReadOnlyStatus(CComBSTR(QString::fromLatin1(name)), locked);
}

// Marks the object itself first and then each property. A failure ends the loop, leaving the
// object and the properties before it read-only.
HRESULT CCommitmentCO::_SetObjectandPropertiesReadOnly() {
  SetReadOnly(true);
  for (auto& [name, property] : DomainProperties()) {
    const HRESULT hr = UpdateReadOnlyStatus(name.m_str, true);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CCommitmentCO::RefreshProperties() {
  return RunReported<CCommitmentCO, ICommitmentCO>("CCommitmentCO::RefreshProperties()", [&] {
    // Asks each property for its current state and applies the read-only answer again. The value
    // is read only because GetProperty returns both, and it is then dropped. The first failure
    // throws and ends the refresh, with earlier properties already updated.
    for (auto& [name, property] : DomainProperties()) {
      VARIANT_BOOL readOnly = VARIANT_FALSE;
      CComVariant value;
      ThrowIfFailed(GetProperty(name.m_str, &readOnly, &value));
      ThrowIfFailed(UpdateReadOnlyStatus(name.m_str, readOnly == VARIANT_TRUE));
    }
    return S_OK;
  });
}

// The answer does not depend on the order's state: it is VARIANT_TRUE for every valid pointer.
HRESULT CCommitmentCO::CanEditReviseCommitment(VARIANT_BOOL* editable) {
  if (!editable) return E_POINTER;
  *editable = VARIANT_TRUE;
  return S_OK;
}

// Only remembers the date; it is neither checked here nor written to a property.
HRESULT CCommitmentCO::ProposedTransactionDate(DATE date) {
  proposedTransactionDate_ = date;
  return S_OK;
}

// Locks the Commitment property alone; the rest of the order stays as editable as it was.
HRESULT CCommitmentCO::LockDownCommitment() {
  return RunReported<CCommitmentCO, ICommitmentCO>("CCommitmentCO::LockDownCommitment()",
                                                   [&] { return SetPropertyLocked("Commitment", true); });
}

HRESULT CCommitmentCO::AreDetailsLocked(VARIANT_BOOL* locked) {
  // A null pointer gives E_INVALIDARG here, while CanEditReviseCommitment answers E_POINTER.
  if (!locked) return E_INVALIDARG;
  *locked = detailsLocked_ ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}
