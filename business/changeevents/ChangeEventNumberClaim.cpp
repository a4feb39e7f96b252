// The save of a change event: its row is written under the claim of its
// job's numbers, after making sure that its number is still free there.
#include "business/changeevents/ChangeEventNumberClaim.h"

#include "business/changeevents/ChangeEvent.h"
#include "business/changeevents/PlainAccessors.h"
#include "dataaccess/framework/DataConnectionScope.h"
#include "vycommon/paths.h"

#include <QDir>

#include <map>

namespace {

constexpr long kDuplicateEntry = 109;  // the module's "Duplicate Entry"

}  // namespace

// A number that this event was given by a proposal is proposed again when
// another user stored it meanwhile (under the claim the stored numbers stay
// as they are read); a number that the user typed is refused, since only
// the user can choose another.
HRESULT CChangeEvent::EnsureNumberStillFree() {
  static constexpr char kMethod[] = "CChangeEvent::SaveToCurrentDataSourceRow()";
  LONG job = 0;
  ThrowIfFailed(changeevents::StoredValue<long_DomainPropertyPolicies>(*this, "QZJobID", &job));
  CComBSTR number;
  ThrowIfFailed(changeevents::StoredValue<BSTR_DomainPropertyPolicies>(*this, "Number", &number));
  VARIANT_BOOL unique = VARIANT_TRUE;
  ThrowIfFailed(IsNumberUnique(&unique, number.ToQString(), job));
  if (unique == VARIANT_TRUE) return S_OK;
  if (number.ToQString() != proposedNumber_) return ReportModuleError<IChangeEvent>(E_FAIL, kDuplicateEntry, kMethod);
  return PrefillNumber(true);
}

// Waits for the job's claim unless this event holds it already.
HRESULT CChangeEvent::TakeNumberClaim(long job, const char* method) {
  if (numberClaim_) return S_OK;
  QString folder;
  {
    CDataConnectionScope scope(DataConnection());
    folder = vyPath::DataFolder();
  }
  auto claim = std::make_shared<CChangeEventNumberClaim>(folder, job);
  if (!claim->Take()) {
    return ReportError<IChangeEvent>(
        E_FAIL, QStringLiteral("Another user is saving a change event of this job; please try again."), method);
  }
  numberClaim_ = std::move(claim);
  return S_OK;
}

// Before the save's data-file transaction starts, so that a user waiting
// for the claim holds no lock on the files the holder must commit to.
HRESULT CChangeEvent::TakeNumberClaimBeforeSave() {
  LONG job = 0;
  if (FAILED(changeevents::StoredValue<long_DomainPropertyPolicies>(*this, "QZJobID", &job))) return S_OK;
  if (job < 1 || GetReadOnly()) return S_OK;
  return TakeNumberClaim(job, "CChangeEvent::Save()");
}

// The claim is taken before the event is validated, so that the number
// checked is the number written, and held until the row is written.
HRESULT CChangeEvent::ValidateObjectBeforeSave() {
  static constexpr char kMethod[] = "CChangeEvent::ValidateObjectBeforeSave()";
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    LONG job = 0;
    ThrowIfFailed(changeevents::StoredValue<long_DomainPropertyPolicies>(*this, "QZJobID", &job));
    if (job >= 1 && !GetReadOnly()) {
      HRESULT hr = TakeNumberClaim(job, kMethod);
      if (SUCCEEDED(hr)) hr = EnsureNumberStillFree();
      // The sequence of a new event counts the job's events as they are
      // first saved: it is taken under the claim, like the number.
      if (SUCCEEDED(hr) && !GetPersisted()) hr = PrefillSequence();
      if (FAILED(hr)) {
        numberClaim_.reset();
        return hr;
      }
    }
    const HRESULT hr = CObjectImpl::ValidateObjectBeforeSave();
    if (FAILED(hr)) numberClaim_.reset();
    return hr;
  });
}

// The row is written inside the save's data-file transaction: the claim is
// kept until that transaction has ended (ReleaseNumberClaim), since another
// user reads the stored numbers only once they are committed.
HRESULT CChangeEvent::SaveToCurrentDataSourceRow(vyMiddleLayerDataAccess::IDataSource* ds) {
  return CObjectImpl::SaveToCurrentDataSourceRow(ds);
}

void CChangeEvent::ReleaseNumberClaim() { numberClaim_.reset(); }
