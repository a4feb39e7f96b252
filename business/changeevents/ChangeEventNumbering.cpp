// The number of a change event and its sort key, the proposal of a job's
// next number and sequence, the uniqueness test of a number within its job,
// and the record id of a new change event.
#include "business/changeevents/ChangeEvent.h"
#include "business/AlterwiseConstants.h"
#include "business/changeevents/ChangeEventSteps.h"

#include "business/IChangeManagementFamilySharedObject.h"
#include "business/changeevents/ChangeEventJobQuery.h"
#include "business/changeevents/PlainAccessors.h"
#include "core/numbers/qzsectionednumber.h"
#include "core/suite/qzrecordids.h"
#include "core/suite/qztiming.h"
#include "dataaccess/framework/DataConnectionScope.h"

namespace {

// The module's own messages.
constexpr long kSortKeyNotSet = 107;
// How often a proposal that another user stored meanwhile is made again.
constexpr int kProposalRounds = 3;

}  // namespace

// ---------------------------------------------------------------------------
// The number and its sort key.

HRESULT CChangeEvent::ReadNumberLength(short* length) {
  // Failures are reported under the name of put_Number, also when the call comes through
  // GetMaxCENumberLength.
  static constexpr char kMethod[] = "CChangeEvent::put_Number()";
  CComPtr<vyMiddleLayer::IPropertyTypeInfo> info;
  const HRESULT hr = GetPropertyTypeInfo(CComBSTR(QStringLiteral("Number")), &info);
  if (FAILED(hr)) return hr;
  // A successful call can still hand back no type info; without a length no sort key can be built,
  // so this counts as a failure too.
  if (!info) return ReportModuleError<IChangeEvent>(E_FAIL, kSortKeyNotSet, kMethod);
  return info->get_Length(length);
}

// Keeps the length in numberLength_ after the first successful read, where -1 stands for not read
// yet. A failed read leaves the -1 in place, so the next call tries again. The queries and
// proposals come through here, while put_Number reads the length afresh.
HRESULT CChangeEvent::GetMaxCENumberLength(short* length) {
  qzTiming timing("CChangeEvent::GetMaxCENumberLength", __FILE__);
  if (numberLength_ == -1) {
    short read = 0;
    if (const HRESULT hr = ReadNumberLength(&read); FAILED(hr)) return hr;
    numberLength_ = read;
  }
  *length = numberLength_;
  return S_OK;
}

// The pre-put check of the number runs before the sort key is written, so
// that a refused number never leaves its key behind: the key orders the
// job's numbers for every later proposal.
HRESULT CChangeEvent::put_Number(BSTR number) {
  static constexpr char kMethod[] = "CChangeEvent::put_Number()";
  qzTiming timing("CChangeEvent::put_Number", __FILE__);
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    short length = 0;
    if (const HRESULT hr = ReadNumberLength(&length); FAILED(hr)) return hr;
    const CComBSTR name(QStringLiteral("Number"));
    const CComVariant proposed(QStringFromBSTR(number));
    if (const HRESULT hr = BeforePropertyPut(name, proposed); FAILED(hr)) return hr;
    // The key depends on the length as well as the number, so keys are comparable with each other
    // only when they were built with the same length.
    const CComBSTR sortKey(qzSectionedNumber(QStringFromBSTR(number), length).SortKey());
    const CComBSTR sortName(QStringLiteral("NumberSortAs"));
    GetDomainProperty(sortName)->PutValue(CComVariant(sortKey), true);
    if (FAILED(UpdateValue(sortName, CComVariant(sortKey)))) {
      return ReportModuleError<IChangeEvent>(E_FAIL, kSortKeyNotSet, kMethod);
    }
    // The number is put last: a refusal by the check or a failure to update the key returns
    // earlier and leaves the previous number in the property.
    GetDomainProperty(name)->PutValue(proposed, true);
    return S_OK;
  });
}

// Goes through UpdateValue by property name, and PrefillNumber relies on the returned HRESULT to
// learn that a proposal was refused.
HRESULT CChangeEvent::_PutNumber(BSTR number) {
  return UpdateValue(CComBSTR(QStringLiteral("Number")), CComVariant(QStringFromBSTR(number)));
}

// ---------------------------------------------------------------------------
// Proposals.

// The number queries report a missing interface with the module's message
// and a row of unexpected types with their own text.
CChangeEventJobQuery::Reporter CChangeEvent::NumberQueryReporter(const char* method) {
  // The lambda keeps the bare pointer, not a copy of the name, so `method` must outlive the query
  // that holds the reporter; the callers here pass static arrays.
  return [method](HRESULT hr, long id, const QString& text) {
    // A nonzero id selects the module's message and the text is then ignored.
    if (id) return ReportModuleError<IChangeEvent>(hr, id, method);
    return ReportError<IChangeEvent>(hr, text.isEmpty() ? QStringLiteral("Unable to determine number to prefill") : text,
                                     method);
  };
}

// Without `force` just a blank number is filled; with it the present number is replaced, as
// EnsureNumberStillFree and ResetPrefilledNumber need. An event without a job (id below 1) is left
// alone in both cases, and that counts as success.
HRESULT CChangeEvent::PrefillNumber(bool force) {
  qzTiming timing("CChangeEvent::PrefillNumber", __FILE__);
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::PrefillNumber()", [&] {
    BSTR current = nullptr;
    ThrowIfFailed(changeevents::StoredValue<BSTR_DomainPropertyPolicies>(*this, "Number", &current));
    const QString number = QStringFromBSTR(current);
    // The string read above belongs to this method, and is freed once its text has been copied.
    SysFreeString(current);
    LONG job = 0;
    ThrowIfFailed(changeevents::StoredValue<long_DomainPropertyPolicies>(*this, "QZJobID", &job));
    if ((!number.isEmpty() && !force) || job < 1) return S_OK;
    for (int round = 1;; ++round) {
      QString next;
      ThrowIfFailed(DetermineNextNumberForJob(&next, job));
      const HRESULT hr = _PutNumber(CComBSTR(next));
      if (SUCCEEDED(hr)) {
        // Remembered only once the put succeeded: EnsureNumberStillFree compares the stored number
        // with it to tell a proposal, which may be replaced at save, from a number the user typed,
        // which may not.
        proposedNumber_ = next;
        return S_OK;
      }
      // A refusal is retried only if the number turns out to be taken; for any other cause the
      // same proposal would fail again. With three rounds, a proposal taken in round 1 or 2 is
      // made anew, and a refusal in round 3 is returned to the caller.
      if (round == kProposalRounds || !ProposalTakenMeanwhile(next, job)) return hr;
    }
  });
}

// Another user can store the proposal between its query and the check of
// `put_Number`, which then refuses it as a duplicate: the user did not type
// it, so it is proposed again from the rows as they are now.
bool CChangeEvent::ProposalTakenMeanwhile(const QString& proposal, long jobId) {
  // A uniqueness test that itself fails answers false, so PrefillNumber stops and returns the
  // error of the put rather than looping.
  VARIANT_BOOL unique = VARIANT_TRUE;
  return SUCCEEDED(IsNumberUnique(&unique, proposal, jobId)) && unique == VARIANT_FALSE;
}

// The recorded number is cleared only after the proposal succeeded; a failure leaves it as it was.
// For an event without a job the proposal is a successful no-op, so the record is cleared although
// the number stays.
HRESULT CChangeEvent::ResetPrefilledNumber() {
  qzTiming timing("CChangeEvent::ResetPrefilledNumber", __FILE__);
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::ResetPrefilledNumber()", [&] {
    ThrowIfFailed(PrefillNumber(true));
    recordedNumber_.clear();
    return S_OK;
  });
}

// There are two sources of proposals. Normally the highest stored number of the job is
// incremented; in the change-order restricted mode the family's shared object offers the number
// instead, and `jobId` plays no part.
HRESULT CChangeEvent::DetermineNextNumberForJob(QString* next, long jobId) {
  qzTiming timing("CChangeEvent::DetermineNextNumberForJob", __FILE__);
  next->clear();
  if (restrictedMode_ != RM_CHANGE_ORDER_RESTRICTED) {
    QString highest;
    short length = 0;
    // A job without numbers yields "0" here, so the increment has a starting point for the first
    // event too.
    if (const HRESULT hr = GetHighestCENumberForJob(&highest, jobId); FAILED(hr)) return hr;
    if (const HRESULT hr = GetMaxCENumberLength(&length); FAILED(hr)) return hr;
    *next = qzSectionedNumber(highest, length).IncrementLast();
    return S_OK;
  }
  CComPtr<IChangeManagementFamilySharedObject> family;
  if (const HRESULT hr = FamilyObject(&family); FAILED(hr)) return hr;
  // The prefill must be set up before the family is asked for an offer; IsNumberUnique keeps the
  // same order before it asks about reservations.
  if (const HRESULT hr = InitializeCENumberPrefill(); FAILED(hr)) return hr;
  CComBSTR offered;
  if (const HRESULT hr = family->GetNextCENumberPrefill(&offered); FAILED(hr)) return hr;
  *next = offered.ToQString();
  return S_OK;
}

// Answers "0" rather than an empty text when the job has no row or its highest row has a blank
// number.
HRESULT CChangeEvent::GetHighestCENumberForJob(QString* highest, long jobId) {
  qzTiming timing("CChangeEvent::GetHighestCENumberForJob", __FILE__);
  static constexpr char kMethod[] = "CChangeEvent::GetHighestCENumberForJob()";
  highest->clear();
  // Declared before the query built on it, so that the query is destroyed first.
  CDataSourceProxy proxy(*this);
  std::unique_ptr<CChangeEventJobQuery> held;
  bool onRow = false;
  if (const HRESULT hr = StandOnHighestNumber(proxy, &held, jobId, kMethod, &onRow); FAILED(hr)) return hr;
  CChangeEventJobQuery& query = *held;
  if (onRow) {
    long rowJob = 0;
    if (const HRESULT hr = query.ReadLong("QZJobID", &rowJob); FAILED(hr)) return hr;
    // The row stood on is checked against the job, so a row of another job can't supply the
    // number.
    if (rowJob == jobId) {
      if (const HRESULT hr = query.ReadText("Number", highest); FAILED(hr)) return hr;
    }
  }
  if (highest->isEmpty()) *highest = QStringLiteral("0");
  return S_OK;
}

// The caller owns both the proxy and the query, because the query must still stand on its row when
// the caller reads from it. `query` is filled before the positioning, so it is set whenever the
// result is a success.
HRESULT CChangeEvent::StandOnHighestNumber(CDataSourceProxy& proxy, std::unique_ptr<CChangeEventJobQuery>* query,
                                           long jobId, const char* method, bool* onRow) {
  short length = 0;
  if (const HRESULT hr = GetMaxCENumberLength(&length); FAILED(hr)) return hr;
  if (const HRESULT hr = CreateDataSource(&proxy); FAILED(hr)) return hr;
  *query = std::make_unique<CChangeEventJobQuery>(proxy, NumberQueryReporter(method));
  return (*query)->StandOnHighestNumberOfJob(jobId, length, onRow);
}

// ---------------------------------------------------------------------------
// Uniqueness.

HRESULT CChangeEvent::IsNumberUnique(VARIANT_BOOL* unique, const QString& number, long jobId) {
  static constexpr char kMethod[] = "CChangeEvent::IsNumberUnique()";
  qzTiming timing("CChangeEvent::IsNumberUnique", __FILE__);
  if (!unique) return ReportMiddleLayerError<IChangeEvent>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
  *unique = VARIANT_TRUE;
  // A blank number counts as unique: several events of a job may be without one.
  if (number.isEmpty()) return S_OK;
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    LONG ownId = 0;
    // The event's own id is needed in both tests below, so that neither a reservation nor a stored
    // row of its own makes its number a duplicate.
    ThrowIfFailed(changeevents::StoredValue<long_DomainPropertyPolicies>(*this, "ID", &ownId));
    if (restrictedMode_ == RM_CHANGE_ORDER_RESTRICTED) {
      CComPtr<IChangeManagementFamilySharedObject> family;
      ThrowIfFailed(FamilyObject(&family));
      ThrowIfFailed(InitializeCENumberPrefill());
      QZCEReservedStatus status = qzcersUNKNOWN;
      const HRESULT hr = family->IsCENumberReserved(CComBSTR(number), ownId, &status);
      if (FAILED(hr)) return ReportError<IChangeEvent>(hr, QStringLiteral("Unable to check for valid Change event number"), kMethod);
      // Only a reservation for another event settles the question here. Any other status goes on
      // to the stored rows, since a number can be free in the family and yet be stored in the job.
      if (status == qzcersRESERVED_FOR_ANOTHER_CE) {
        *unique = VARIANT_FALSE;
        return S_OK;
      }
    }
    CDataSourceProxy proxy(*this);
    ThrowIfFailed(CreateDataSource(&proxy));
    CChangeEventJobQuery query(proxy, NumberQueryReporter(kMethod));
      // The search below gives values for the first two sort fields, so the order must begin with
      // job and number. Rows with the same number are then adjacent, ordered by ID.
      ThrowIfFailed(query.Sort({"QZJobID", "Number", "ID"}));
    bool found = false;
    ThrowIfFailed(query.FindGreater(
        {{"QZJobID", CComVariant(static_cast<LONG>(jobId))}, {"Number", CComVariant(CComBSTR(number))}}, true, &found));
    // A row of the job with the number, and then the next one when the
    // first is this change event itself.
    for (int row = 0; found && row < 2; ++row) {
      long rowJob = 0;
      QString rowNumber;
      ThrowIfFailed(query.ReadLong("QZJobID", &rowJob));
      ThrowIfFailed(query.ReadText("Number", &rowNumber));
      // The search can stop on a later number or on another job; either means that no further row
      // holds this number, and `unique` keeps its initial true.
      if (rowJob != jobId || rowNumber != number) return S_OK;
      long rowId = 0;
      ThrowIfFailed(query.ReadLong("ID", &rowId));
      // Take own id 7 and two rows of the job with this number, ids 7 and 9: the first is skipped
      // as its own, the second makes the number a duplicate. With row 7 alone, the next row
      // differs in job or number, or there is none, and the number is unique. Two rows are enough,
      // since at most one can be the event's own.
      if (rowId != ownId) {
        *unique = VARIANT_FALSE;
        return S_OK;
      }
      ThrowIfFailed(query.MoveNext(&found));
    }
    return S_OK;
  });
}

// ---------------------------------------------------------------------------
// The sequence and the record id.

HRESULT CChangeEvent::PrefillSequence() {
  // When the step is stood in for, the supplied answer is returned before any row is read or the
  // sequence changed.
  if (HRESULT answer = S_OK; changeevents::StepStoodInFor("PrefillSequence", &answer)) return answer;
  qzTiming timing("CChangeEvent::PrefillSequence", __FILE__);
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::PrefillSequence()", [&] {
    long last = 0;
    ThrowIfFailed(GetLastSequenceForJob(&last));
    // A job without rows gives 0, so its first event gets sequence 1; after a highest sequence of
    // 4 the next is 5. Gaps left by deleted events below the highest are not refilled.
    return _PutSequence(last + 1);
  });
}

// Leaves 0 in `sequence`, with success, when the job has no stored event.
HRESULT CChangeEvent::GetLastSequenceForJob(long* sequence) {
  static constexpr char kMethod[] = "CChangeEvent::GetLastSequenceForJob()";
  qzTiming timing("CChangeEvent::GetLastSequenceForJob", __FILE__);
  *sequence = 0;
  CDataSourceProxy proxy(*this);
  if (const HRESULT hr = CreateDataSource(&proxy); FAILED(hr)) return hr;
  LONG job = 0;
  if (const HRESULT hr = get_QZJobID(&job); FAILED(hr)) return hr;
  // Captured by reference: the text is changed before each step below, so that an error names the
  // interface the step in progress relies on.
  const char* missing = "ISupportFiltering";
  CChangeEventJobQuery query(proxy, [&](HRESULT hr, long, const QString&) {
    // The description names the method itself: no separate source.
    return ReportError<IChangeEvent>(
        hr, QStringLiteral("%1 - failed to query for %2.").arg(QLatin1String(kMethod), QLatin1String(missing)), nullptr);
  });
  if (const HRESULT hr = query.FilterEqual("QZJobID", CComVariant(static_cast<LONG>(job))); FAILED(hr)) return hr;
  missing = "ISupportSorting";
  // Sorted by sequence within the job, so the last row carries the highest one.
  if (const HRESULT hr = query.Sort({"QZJobID", "Sequence"}); FAILED(hr)) return hr;
  missing = "IRowNavigation";
  bool onRow = false;
  if (const HRESULT hr = query.MoveLast(&onRow); FAILED(hr)) return hr;
  if (!onRow) return S_OK;
  long rowJob = 0;
  if (const HRESULT hr = query.ReadLong("QZJobID", &rowJob); FAILED(hr)) return hr;
  if (rowJob == job) return query.ReadLong("Sequence", sequence);
  return S_OK;
}

// Bypasses the ordinary put of a property that is kept read-only, so callers such as
// PrefillSequence must supply the final value.
HRESULT CChangeEvent::_PutSequence(long sequence) {
  qzTiming timing("CChangeEvent::_PutSequence", __FILE__);
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::_PutSequence()", [&] {
    const CComBSTR name(QStringLiteral("Sequence"));
    CDomainPropertyBase* property = GetDomainProperty(name);
    property->SetReadOnly(false);
    const CComVariant value(static_cast<LONG>(sequence));
    ThrowIfFailed(BeforePropertyPut(name, value));
    property->SetReadOnly(true);
    property->PutValue(value, true);
    // Announced after the value is stored, so that a listener reading the property back finds the
    // new sequence.
    FirePropertyUpdateEvent(name, VARIANT_TRUE, value);
    return S_OK;
  });
}

// Gives a new event its record id; IsNumberUnique later uses that id to recognise the event's own
// row.
HRESULT CChangeEvent::SetNextID() {
  if (HRESULT answer = S_OK; changeevents::StepStoodInFor("SetNextID", &answer)) return answer;
  qzTiming timing("CChangeEvent::SetNextID", __FILE__);
  static constexpr char kMethod[] = "CChangeEvent::SetNextID()";
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    // The scope must stay open while the id is generated, so it is declared ahead of that call and
    // lasts to the end of the lambda.
    CDataConnectionScope scope(DataConnection());
    vyNum<long> id;
    const long hr = qzRecordIds::GenerateRecordIDWithoutUI(id, QString::fromLatin1(kDocumentKeyTable), kDocumentKeyTableNumber);
    // The id is put only after this check, so a failed generation leaves the ID property
    // unchanged.
    if (FAILED(hr)) return ReportModuleErrorWithCause<IChangeEvent>(static_cast<HRESULT>(hr), kFailedToCreateKey, kMethod);
    GetDomainProperty(CComBSTR(QStringLiteral("ID")))->PutValue(CComVariant(static_cast<LONG>(static_cast<long>(id))), true);
    return S_OK;
  });
}
