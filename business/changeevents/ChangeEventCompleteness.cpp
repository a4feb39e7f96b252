// Whether a change event may send its estimates and its revenue.  Every
// detail, then every add-on, is asked in turn; the first one short of what
// job costing needs (for revenue: what the job's billing requires, a cost
// code or a contract item) answers for the event, its failure tagged with
// the member.  And whether the event holds any estimate at all.
#include "business/changeevents/ChangeEvent.h"

#include "business/AlterwiseConstants.h"
#include "business/ICEDetailMemoryContainer.h"
#include "business/IChangeEventDetail.h"
#include "business/addons/IAddon.h"
#include "business/changeevents/PlainAccessors.h"
#include "business/changeevents/SetWalk.h"
#include "business/framework/ValidationErrorXML.h"
#include "core/suite/qzjcapcontrols.h"
#include "core/suite/qztiming.h"
#include "suite/CostrailLookups.h"

namespace {

using changeevents::MemberAs;
using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::IPersistentObjectSet;

constexpr char kChangeEventCompletenessSource[] = "changeeventcompleteness";

// What a member's completeness walk needs of its set.
struct SetOfMembers {
  const char* walk;    // the walk's name, for its reports
  const char* tagger;  // the tagging's name, for its report
  const char* entity;  // the member's entity in a failure list
};

// The revenue walks report under their own names. The last field goes into the failure list as the
// entity, next to the member's id.
constexpr SetOfMembers kDetailSet{"CChangeEvent::IsRevenueCompleteForDetails()",
                                  "CChangeEvent::AddDetailInfoToValidationFailure()", "ChangeEventDetail"};
constexpr SetOfMembers kAddonSet{"CChangeEvent::IsRevenueCompleteForAddons()",
                                 "CChangeEvent::AddAddonInfoToValidationFailure()", "Addon"};
// For the estimates the walk and the tagging report under one name, so both fields hold the same
// text.
constexpr SetOfMembers kEstimateDetails{"CChangeEvent::AddDetailInfoToValidationFailure()",
                                        "CChangeEvent::AddDetailInfoToValidationFailure()", "ChangeEventDetail"};
constexpr SetOfMembers kEstimateAddons{"CChangeEvent::AddAddonInfoToValidationFailure()",
                                       "CChangeEvent::AddAddonInfoToValidationFailure()", "Addon"};

// Tags a member's failure with the member's id (a failure list of one):
// the failure pointer receives the list, or keeps the member's own failure
// when the list cannot be made.
template <class Member>
HRESULT TagWithMember(const SetOfMembers& set, Member* member, IValidationFailure** failure) {
  // A caller that wants only the yes or no passes no failure pointer; there is then nothing to
  // tag. IsChangeEventComplete allows this.
  if (!failure) return S_OK;
  LONG id = 0;
  HRESULT hr = member->get_ID(&id);
  if (FAILED(hr)) return hr;
  CValidationErrorXML document;
  // The pointer is both read and written: the member's failure goes in and the list comes out. A
  // detail with id 17 is entered as entity ChangeEventDetail with id "17".
  hr = document.UpdateValidationFailure(QString(), QString::fromLatin1(set.entity), QString::number(id), failure);
  if (FAILED(hr)) {
    return CChangeEvent::ReportError<IChangeEvent>(
        hr, QString::fromLatin1(set.tagger) + QStringLiteral(" - failed to create validation failure object."),
        set.tagger);
  }
  return S_OK;
}

// Walks a set's members asking `test(member, failure, complete)`; the
// first incomplete member ends the walk with its failure tagged.
template <class Member, class Test>
HRESULT WalkForCompleteness(const SetOfMembers& set, IUnknown* members, IValidationFailure** failure,
                            VARIANT_BOOL* complete, Test&& test) {
  // A set that is missing or cannot be walked is an error, not an empty set, so the event is not
  // called complete by mistake.
  CComPtr<IPersistentObjectSet> walkable = MemberAs<IPersistentObjectSet>(members);
  if (!walkable) return CChangeEvent::ReportModuleError<IChangeEvent>(E_FAIL, kFailedToQueryInterface, set.walk);
  // The answer to the caller is in *complete, not in the HRESULT. An empty set runs no test and
  // leaves the value alone, so callers must set it to VARIANT_TRUE beforehand.
  return changeevents::WalkMembers(walkable, [&](IPersistentObject* object) {
    CComPtr<Member> member = MemberAs<Member>(object);
    if (!member) return CChangeEvent::ReportModuleError<IChangeEvent>(E_FAIL, kFailedToQueryInterface, set.walk);
    const HRESULT hr = test(member.p, failure, complete);
    // A test that could not be carried out is different from an incomplete member: its error ends
    // the walk and the failure is not tagged.
    if (FAILED(hr)) return hr;
    if (*complete == VARIANT_TRUE) return S_OK;
    const HRESULT tagged = TagWithMember(set, member.p, failure);
    // S_FALSE ends the walk without being an error, so the later members are not asked and cannot
    // overwrite the failure or the answer. A failed tagging takes precedence and is returned as
    // the error.
    return FAILED(tagged) ? tagged : S_FALSE;
  });
}

}  // namespace

// Asks the details first and the add-ons only if all details passed, so at most one member answers
// for the event. The failure pointer may be null, the answer pointer may not.
HRESULT CChangeEvent::IsChangeEventComplete(IValidationFailure** failure, VARIANT_BOOL* complete) {
  static constexpr char kMethod[] = "CChangeEvent::IsChangeEventComplete()";
  const qzTiming timing("CChangeEvent::IsChangeEventComplete", kChangeEventCompletenessSource);
  if (!complete) return ReportModuleError<IChangeEvent>(E_POINTER, kNullOutPointer, kMethod);
  *complete = VARIANT_TRUE;
  if (failure) *failure = nullptr;
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    // The category usage is read once and used for both walks, so details and add-ons are judged
    // by the same setting.
    Costrail::CategoryUsage usage = Costrail::CategoriesNotUsed;
    ThrowIfFailed(qzJCControls::GetCategoryUsage(&usage));
    ThrowIfFailed(WalkForCompleteness<IChangeEventDetail>(
        kEstimateDetails, Details(), failure, complete,
        [&](IChangeEventDetail* detail, IValidationFailure** found, VARIANT_BOOL* answer) {
          return detail->IsEstimateComplete(usage, found, answer);
        }));
    // Stops at an incomplete detail; otherwise a complete add-on could turn the answer back to
    // VARIANT_TRUE.
    if (*complete != VARIANT_TRUE) return S_OK;
    return WalkForCompleteness<IAddon>(kEstimateAddons, Addons(), failure, complete,
                                       [&](IAddon* addon, IValidationFailure** found, VARIANT_BOOL* answer) {
                                         return addon->IsEstimateComplete(usage, found, answer);
                                       });
  });
}

// Looks for one counterexample. The answer starts as VARIANT_TRUE and falls at the first
// transaction row that has estimates, so an event without details, or without transaction rows,
// counts as having all of them missing. Add-ons are not asked.
HRESULT CChangeEvent::AreAllDetailEstimatesMissing(VARIANT_BOOL* missing) {
  static constexpr char kMethod[] = "CChangeEvent::AreAllDetailEstimatesMissing()";
  const qzTiming timing("CChangeEvent::AreAllDetailEstimatesMissing", kChangeEventCompletenessSource);
  if (!missing) return E_INVALIDARG;
  *missing = VARIANT_TRUE;
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    Costrail::CategoryUsage usage = Costrail::CategoriesNotUsed;
    ThrowIfFailed(qzJCControls::GetCategoryUsage(&usage));
    CComPtr<IPersistentObjectSet> details = MemberAs<IPersistentObjectSet>(Details());
    if (!details) {
      return ReportError<IChangeEvent>(
          E_FAIL, QStringLiteral("CChangeEvent::AreAllDetailEstimatesMissing() - No Detail PO."), kMethod);
    }
    return changeevents::WalkMembers(details, [&](IPersistentObject* object) -> HRESULT {
      CComPtr<IChangeEventDetail> detail = MemberAs<IChangeEventDetail>(object);
      if (!detail) {
        return ReportError<IChangeEvent>(
            E_FAIL, QStringLiteral("CChangeEvent::AreAllDetailEstimatesMissing() - Detail PO obj is invalid."), kMethod);
      }
      VARIANT_BOOL row = VARIANT_FALSE;
      ThrowIfFailed(detail->IsTransactionRow(&row));
      // Rows that are not transaction rows say nothing about estimates and are passed over. With a
      // heading-like row, a transaction row without estimates and one with estimates, only the
      // third changes the answer.
      if (row != VARIANT_TRUE) return S_OK;
      VARIANT_BOOL exists = VARIANT_FALSE;
      ThrowIfFailed(detail->DoEstimatesExist(usage, &exists));
      if (exists != VARIANT_TRUE) return S_OK;
      *missing = VARIANT_FALSE;
      // One detail with estimates settles the question, so the walk ends here.
      return S_FALSE;
    });
  });
}

// Whether any one estimate is missing is not asked of an event: the answer
// is a plain failure, and the out value is left as the caller had it.
HRESULT CChangeEvent::AreAnyEstimatesMissing(VARIANT_BOOL*) {
  const qzTiming timing("CChangeEvent::AreAnyEstimatesMissing", kChangeEventCompletenessSource);
  return E_FAIL;
}

// Works out what the job's billing demands, then asks the details and after them the add-ons.
// Unlike IsChangeEventComplete, it needs the failure pointer as well as the answer pointer.
HRESULT CChangeEvent::IsRevenueComplete(IValidationFailure** failure, VARIANT_BOOL* complete) {
  static constexpr char kMethod[] = "CChangeEvent::IsRevenueComplete()";
  const qzTiming timing("CChangeEvent::IsRevenueComplete", kChangeEventCompletenessSource);
  if (!failure || !complete) return ReportModuleError<IChangeEvent>(E_POINTER, kNullOutPointer, kMethod);
  *complete = VARIANT_TRUE;
  *failure = nullptr;
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    // Both demands start as not required and stay so when the event has no job or the job does not
    // offer IJCJob. The members are still asked, only without these two demands.
    VARIANT_BOOL costCodeRequired = VARIANT_FALSE, contractItemRequired = VARIANT_FALSE;
    CComPtr<IUnknown> job;
    (void)GetJobObject(&job);
    if (CComQIPtr<Costrail::IJCJob> jcJob(job.p); jcJob) {
      long method = 0, level = 0;
      ThrowIfFailed(jcJob->get_BillingMethod(&method));
      ThrowIfFailed(jcJob->get_BillingLevel(&level));
      EnumCEStatusType status = CES_UNKNOWN;
      // The stored status is read because one of the two demands below depends on it.
      ThrowIfFailed(changeevents::StoredValue<changeevents::policies::Status>(*this, "Status", &status));
      // A cost code is demanded for quick billing at each level but kBillingLevelWithoutCostCodes;
      // at that level the flag stays VARIANT_FALSE.
      if (method == kQuickBillMethod && level != kBillingLevelWithoutCostCodes) costCodeRequired = VARIANT_TRUE;
      // Under contract billing the contract item is demanded only once the event is approved and
      // posted; with another status a member may still lack it.
      if (method == kContractsBillingMethod && status == CES_APPROVED_POSTED) contractItemRequired = VARIANT_TRUE;
    }
    HRESULT hr = IsRevenueCompleteForDetails(costCodeRequired, contractItemRequired, failure, complete);
    // The HRESULT alone is not enough here, since an incomplete detail is no error. Without the
    // test of *complete, the add-ons could replace the detail's answer.
    if (FAILED(hr) || *complete != VARIANT_TRUE) return hr;
    return IsRevenueCompleteForAddons(costCodeRequired, contractItemRequired, failure, complete);
  });
}

// The walk fixes the order and the tagging; the test itself belongs to each detail, which gets
// both demands unchanged.
HRESULT CChangeEvent::IsRevenueCompleteForDetails(VARIANT_BOOL costCodeRequired, VARIANT_BOOL contractItemRequired,
                                                  IValidationFailure** failure, VARIANT_BOOL* complete) {
  return WalkForCompleteness<IChangeEventDetail>(
      kDetailSet, Details(), failure, complete,
      [&](IChangeEventDetail* detail, IValidationFailure** found, VARIANT_BOOL* answer) {
        return detail->IsRevenueComplete(costCodeRequired, contractItemRequired, found, answer);
      });
}

// Called only when the details were complete, so *complete is VARIANT_TRUE on entry, as
// WalkForCompleteness needs for an event without add-ons.
HRESULT CChangeEvent::IsRevenueCompleteForAddons(VARIANT_BOOL costCodeRequired, VARIANT_BOOL contractItemRequired,
                                                 IValidationFailure** failure, VARIANT_BOOL* complete) {
  return WalkForCompleteness<IAddon>(kAddonSet, Addons(), failure, complete,
                                     [&](IAddon* addon, IValidationFailure** found, VARIANT_BOOL* answer) {
                                       return addon->IsRevenueComplete(costCodeRequired, contractItemRequired, found,
                                                                       answer);
                                     });
}

// ---------------------------------------------------------------------------
// Valid for sending: what the save's object test asks before a save that
// may send transactions.

namespace {

constexpr long kNullObjectOutPointer = 158;  // the middle layer's null out pointer

}  // namespace

// The estimates are tested only for an event that has an actual sent date. Both out values are set
// to valid and no failure first, so an early return already carries the right answer.
HRESULT CChangeEvent::AreDetailsAndAddonsValidForSendingEstimateTransactions(VARIANT_BOOL* valid,
                                                                              IValidationFailure** failure) {
  static constexpr char kMethod[] = "CChangeEvent::AreDetailsAndAddonsValidForSendingEstimateTransactions()";
  if (!valid || !failure) return ReportMiddleLayerError<IChangeEvent>(E_POINTER, kNullObjectOutPointer, kMethod);
  *failure = nullptr;
  *valid = VARIANT_TRUE;
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    DATE sent = 0.0;
    ThrowIfFailed(changeevents::StoredValue<changeevents::policies::Date>(*this, "ActualEstimateSentDate", &sent));
    // Nothing sent yet: nothing needs checking.
    if (sent == 0.0) return S_OK;
    // The completeness answer serves directly as the validity answer, and the failure comes back
    // tagged with the member that fell short.
    return IsChangeEventComplete(failure, valid);
  });
}

// The revenue counterpart, which goes by the status instead of a sent date.
HRESULT CChangeEvent::AreDetailsAndAddonsValidForSendingRevenueTransactions(VARIANT_BOOL* valid,
                                                                             IValidationFailure** failure) {
  static constexpr char kMethod[] = "CChangeEvent::AreDetailsAndAddonsValidForSendingRevenueTransactions()";
  if (!valid || !failure) return ReportMiddleLayerError<IChangeEvent>(E_POINTER, kNullObjectOutPointer, kMethod);
  *failure = nullptr;
  *valid = VARIANT_TRUE;
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    EnumCEStatusType status = CES_UNKNOWN;
    ThrowIfFailed(changeevents::StoredValue<changeevents::policies::Status>(*this, "Status", &status));
    // With another status the event is valid however incomplete its revenue is. When the test does
    // run, the status is CES_APPROVED_POSTED, so under contract billing IsRevenueComplete demands
    // the contract item.
    if (status != CES_APPROVED_POSTED) return S_OK;
    return IsRevenueComplete(failure, valid);
  });
}

// Joins the estimate and revenue tests into one answer. Each of them stops at its first incomplete
// member, so the joined list comes from at most one member per test.
HRESULT CChangeEvent::AreDetailsAndAddonsValidForSendingTransactions(VARIANT_BOOL* valid, IValidationFailure** failure) {
  static constexpr char kMethod[] = "CChangeEvent::AreDetailsAndAddonsValidForSendingTransactions()";
  if (!valid || !failure) return ReportMiddleLayerError<IChangeEvent>(E_POINTER, kNullObjectOutPointer, kMethod);
  *failure = nullptr;
  *valid = VARIANT_TRUE;
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    CValidationErrorXML document;
    // Each test writes to its own locals, because each resets its out values on entry; sharing one
    // pair would let the revenue test wipe out the estimate's result.
    VARIANT_BOOL estimateValid = VARIANT_TRUE;
    CComPtr<IValidationFailure> estimateFailure;
    ThrowIfFailed(AreDetailsAndAddonsValidForSendingEstimateTransactions(&estimateValid, &estimateFailure.p));
    document.AddFailure(QString(), estimateFailure);
    VARIANT_BOOL revenueValid = VARIANT_TRUE;
    CComPtr<IValidationFailure> revenueFailure;
    // Runs even when the estimates were found invalid, so that the user can be told of both
    // shortcomings at once.
    ThrowIfFailed(AreDetailsAndAddonsValidForSendingRevenueTransactions(&revenueValid, &revenueFailure.p));
    document.AddFailure(QString(), revenueFailure);
    // With both valid, the values set at the top stand: no failure and VARIANT_TRUE. If only one
    // is invalid, say the revenue, the event as a whole is invalid.
    if (estimateValid == VARIANT_TRUE && revenueValid == VARIANT_TRUE) return S_OK;
    // One failure lists what both tests found.
    ThrowIfFailed(document.AddValidationFailure(&revenueFailure.p));
    *failure = revenueFailure.Detach();
    *valid = VARIANT_FALSE;
    // An invalid event is still a successful call. Callers must read *valid for the verdict and
    // the HRESULT only for whether the tests could be run.
    return S_OK;
  });
}
