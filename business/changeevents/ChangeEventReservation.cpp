// The numbers of a change order's family of change events: the family
// shared object is given its maximum length and baseline once, saved members
// reserve their numbers as they join, new members release theirs as they
// leave, and a member moves its reservation when the client changes its
// number.
#include "business/changeevents/ChangeEvent.h"

#include "business/IChangeManagementFamilySharedObject.h"
#include "business/changeevents/ChangeEventJobQuery.h"
#include "business/changeevents/PlainAccessors.h"
#include "core/suite/qztiming.h"

namespace {

// Built on the first call and then shared, so callers get a reference that stays valid.
const QString& NotInitializedText() {
  static const QString text = QStringLiteral("ChangeManagement shared object was not initialized properly");
  return text;
}

}  // namespace

// Clears the out pointer first, then asks the shared object for its family interface. A missing
// shared object, a failed query and a query that yields null all end in the same reported E_FAIL,
// so a caller that gets S_OK may use the pointer unchecked. The reference then belongs to the
// caller.
HRESULT CChangeEvent::FamilyObject(IChangeManagementFamilySharedObject** family) {
  *family = nullptr;
  if (sharedObject_ &&
      SUCCEEDED(sharedObject_->QueryInterface(IID_IChangeManagementFamilySharedObject, reinterpret_cast<void**>(family))) &&
      *family) {
    return S_OK;
  }
  return ReportError<IChangeEvent>(E_FAIL, NotInitializedText(), "CChangeEvent::FamilyObject()");
}

// Safe to repeat: the family itself remembers whether it was set up, so the members call this
// before they reserve or release and only the first call does the work.
HRESULT CChangeEvent::InitializeCENumberPrefill() {
  qzTiming timing("CChangeEvent::InitializeCENumberPrefill", __FILE__);
  // An event without a shared object has no family to set up, which counts as success here, while
  // FamilyObject reports the same state as a failure.
  if (!sharedObject_) return S_OK;
  CComPtr<IChangeManagementFamilySharedObject> family;
  if (const HRESULT hr = FamilyObject(&family); FAILED(hr)) return hr;
  VARIANT_BOOL initialized = VARIANT_FALSE;
  if (const HRESULT hr = family->IsCENumberPrefillInitialized(&initialized); FAILED(hr)) return hr;
  if (initialized == VARIANT_TRUE) return S_OK;
  LONG job = 0;
  if (const HRESULT hr = changeevents::StoredValue<long_DomainPropertyPolicies>(*this, "QZJobID", &job); FAILED(hr)) return hr;
  QString baseline;
  long baselineId = 0;
  short length = 0;
  // Baseline and length are both fetched before the family is changed, so a failure of either
  // leaves it as it was and a later member can try again.
  if (const HRESULT hr = GetBaselineCENumberForJob(&baseline, &baselineId, job); FAILED(hr)) return hr;
  if (const HRESULT hr = GetMaxCENumberLength(&length); FAILED(hr)) return hr;
  // A family whose length another member set already keeps it.
  if (const HRESULT hr = family->InitializeCENumberMaxLength(length); FAILED(hr) && hr != E_FAIL) return hr;
  return family->SetBaselineCENumber(CComBSTR(baseline), baselineId);
}

// The highest number of the job that neither the event's own change order
// holds nor the family has reserved or released.
HRESULT CChangeEvent::GetBaselineCENumberForJob(QString* baseline, long* changeEventId, long jobId) {
  static constexpr char kMethod[] = "CChangeEvent::GetBaselineCENumberForJob()";
  qzTiming timing("CChangeEvent::GetBaselineCENumberForJob", __FILE__);
  baseline->clear();
  *changeEventId = 0;
  CComPtr<IChangeManagementFamilySharedObject> family;
  if (const HRESULT hr = FamilyObject(&family); FAILED(hr)) return hr;
  CDataSourceProxy proxy(*this);
  std::unique_ptr<CChangeEventJobQuery> held;
  bool onRow = false;
  // With no row to stand on, onRow is false, the loop is skipped and the baseline becomes "0".
  if (const HRESULT hr = StandOnHighestNumber(proxy, &held, jobId, kMethod, &onRow); FAILED(hr)) return hr;
  CChangeEventJobQuery& query = *held;
  LONG ownChangeOrder = 0;
  if (const HRESULT hr = changeevents::StoredValue<long_DomainPropertyPolicies>(*this, "ChangeOrderID", &ownChangeOrder);
      FAILED(hr)) {
    return hr;
  }
  // Walks down from the highest number to the first row that qualifies. With 12 on the event's own
  // change order, 11 reserved and 10 unknown to the family, the baseline is 10 together with that
  // row's ID.
  while (onRow) {
    long rowJob = 0, rowChangeOrder = 0, rowId = 0;
    QString rowNumber;
    if (const HRESULT hr = query.ReadLong("QZJobID", &rowJob); FAILED(hr)) return hr;
    if (const HRESULT hr = query.ReadLong("ChangeOrderID", &rowChangeOrder); FAILED(hr)) return hr;
    if (const HRESULT hr = query.ReadLong("ID", &rowId); FAILED(hr)) return hr;
    if (const HRESULT hr = query.ReadText("Number", &rowNumber); FAILED(hr)) return hr;
    // The first row of another job ends the walk, so a job without a free number never borrows one
    // from its neighbour.
    if (rowJob != jobId) break;
    // Stays unknown for a row without a number, which is why the test below also asks for a number
    // that is not empty.
    QZCEReservedStatus status = qzcersUNKNOWN;
    if (!rowNumber.isEmpty()) {
      if (const HRESULT hr = family->IsCENumberReserved(CComBSTR(rowNumber), rowId, &status); FAILED(hr)) return hr;
    }
    // Zero means no change order. Without the first test, an unlinked event would take every other
    // unlinked row for one of its own order and skip it.
    const bool ownOrder = ownChangeOrder != 0 && rowChangeOrder == ownChangeOrder;
    if (!ownOrder && status == qzcersUNKNOWN && !rowNumber.isEmpty()) {
      *baseline = rowNumber;
      *changeEventId = rowId;
      break;
    }
    if (const HRESULT hr = query.MovePrevious(&onRow); FAILED(hr)) return hr;
  }
  // The ID is still 0 here, so this baseline names no event.
  if (baseline->isEmpty()) *baseline = QStringLiteral("0");
  return S_OK;
}

// The order matters: set up the family, ask whether this number is the baseline, remove it if so,
// reserve it, and only then look for a new baseline.
HRESULT CChangeEvent::ObjectAddedToMemorySet() {
  static constexpr char kMethod[] = "CChangeEvent::ObjectAddedToMemorySet()";
  qzTiming timing("CChangeEvent::ObjectAddedToMemorySet", __FILE__);
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    // Unsaved events take no reservation here, and an event outside a family has nowhere to make
    // one.
    if (!GetPersisted() || !sharedObject_) return S_OK;
    // The set-up comes before the baseline question below, so that even the first member to join
    // has a baseline to be compared with.
    ThrowIfFailed(InitializeCENumberPrefill());
    CComPtr<IChangeManagementFamilySharedObject> family;
    ThrowIfFailed(FamilyObject(&family));
    LONG id = 0;
    CComBSTR number;
    ThrowIfFailed(changeevents::StoredValue<long_DomainPropertyPolicies>(*this, "ID", &id));
    ThrowIfFailed(changeevents::StoredValue<BSTR_DomainPropertyPolicies>(*this, "Number", &number));
    if (number.Length() == 0) return S_OK;
    VARIANT_BOOL wasBaseline = VARIANT_FALSE;
    HRESULT hr = family->IsThisCENumberTheBaseline(number, id, &wasBaseline);
    if (FAILED(hr)) return ReportError<IChangeEvent>(hr, QStringLiteral("Unable to reserve Change event number"), kMethod);
    if (wasBaseline == VARIANT_TRUE) {
      // The number stops being the family's baseline entry before it is reserved as this event's
      // own.
      hr = family->RemoveCENumber(number, id);
      if (FAILED(hr)) return ReportError<IChangeEvent>(hr, QStringLiteral("Unable to remove the Change event number"), kMethod);
    }
    // A number the family holds already keeps its reservation.
    (void)family->ReserveCENumber(number, id);
    // The search passes over numbers the family already knows, so it has to follow the
    // reservation. If this event held baseline 12 and 11 is free, the new baseline is 11.
    if (wasBaseline == VARIANT_TRUE) {
      LONG job = 0;
      QString baseline;
      long baselineId = 0;
      ThrowIfFailed(changeevents::StoredValue<long_DomainPropertyPolicies>(*this, "QZJobID", &job));
      ThrowIfFailed(GetBaselineCENumberForJob(&baseline, &baselineId, job));
      hr = family->SetBaselineCENumber(CComBSTR(baseline), baselineId);
      if (FAILED(hr)) {
        return ReportError<IChangeEvent>(hr, QStringLiteral("Unable to reset baseline Change event number"), kMethod);
      }
    }
    return S_OK;
  });
}

// Only unsaved events made inside a change order give their number back; a saved event leaves the
// set with its reservation intact.
HRESULT CChangeEvent::AfterRemovalFromSet() {
  static constexpr char kMethod[] = "CChangeEvent::AfterRemovalFromSet()";
  qzTiming timing("CChangeEvent::AfterRemovalFromSet", __FILE__);
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    if (restrictedMode_ != RM_CHANGE_ORDER_RESTRICTED || GetPersisted()) return S_OK;
    CComPtr<IChangeManagementFamilySharedObject> family;
    // Asked for before the set-up, so that a missing shared object is reported; the set-up alone
    // would let it pass as success.
    ThrowIfFailed(FamilyObject(&family));
    ThrowIfFailed(InitializeCENumberPrefill());
    LONG id = 0;
    CComBSTR number;
    ThrowIfFailed(changeevents::StoredValue<long_DomainPropertyPolicies>(*this, "ID", &id));
    ThrowIfFailed(changeevents::StoredValue<BSTR_DomainPropertyPolicies>(*this, "Number", &number));
    // An event without a number has nothing to release.
    if (number.Length() == 0) return S_OK;
    const HRESULT hr = family->ReleaseCENumber(number, id);
    if (FAILED(hr)) return ReportError<IChangeEvent>(hr, QStringLiteral("Unable to remove Change event number"), kMethod);
    return S_OK;
  });
}

// Has to run before the number changes: ReserveCurrentCENumber compares the new number with the
// one kept here and releases the kept one.
HRESULT CChangeEvent::RecordCurrentCENumber() {
  qzTiming timing("CChangeEvent::RecordCurrentCENumber", __FILE__);
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::RecordCurrentCENumber()", [&] {
    CComBSTR number;
    ThrowIfFailed(changeevents::StoredValue<BSTR_DomainPropertyPolicies>(*this, "Number", &number));
    recordedNumber_ = number.ToQString();
    return S_OK;
  });
}

// Moves the reservation from the recorded number to the current one. A change from 7 to 9 releases
// 7 and then reserves 9; a change from 7 to empty only releases 7.
HRESULT CChangeEvent::ReserveCurrentCENumber() {
  static constexpr char kMethod[] = "CChangeEvent::ReserveCurrentCENumber()";
  qzTiming timing("CChangeEvent::ReserveCurrentCENumber", __FILE__);
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    if (restrictedMode_ != RM_CHANGE_ORDER_RESTRICTED) return S_OK;
    CComPtr<IChangeManagementFamilySharedObject> family;
    ThrowIfFailed(FamilyObject(&family));
    ThrowIfFailed(InitializeCENumberPrefill());
    CComBSTR number;
    ThrowIfFailed(changeevents::StoredValue<BSTR_DomainPropertyPolicies>(*this, "Number", &number));
    // An unchanged number keeps its reservation, with no release and no second attempt to reserve
    // it.
    if (number.ToQString() == recordedNumber_) return S_OK;
    LONG id = 0;
    ThrowIfFailed(changeevents::StoredValue<long_DomainPropertyPolicies>(*this, "ID", &id));
    if (!recordedNumber_.isEmpty()) {
      const HRESULT hr = family->ReleaseCENumber(CComBSTR(recordedNumber_), id);
      if (FAILED(hr)) return ReportError<IChangeEvent>(hr, QStringLiteral("Unable to release Change event number"), kMethod);
      // Forgotten as soon as it is released, so that a repeated call after a failed reservation
      // below does not release the old number twice.
      recordedNumber_.clear();
    }
    if (number.Length() == 0) return S_OK;
    const HRESULT hr = family->ReserveCENumber(number, id);
    if (FAILED(hr)) return ReportError<IChangeEvent>(hr, QStringLiteral("Unable to reserve Change event number"), kMethod);
    return S_OK;
  });
}
