// Whether a change event's estimates may go to job costing: every amount
// detail, then every add-on, must carry the coding job costing needs; the
// first one that does not names itself in the failure.  And whether the
// event holds any estimate at all.
#include "business/changeevents/ChangeEvent.h"

#include "business/ICEDetailMemoryContainer.h"
#include "business/IChangeEventDetail.h"
#include "business/changeevents/SetWalk.h"
#include "business/framework/MiddleLayerMessages.h"
#include "business/framework/ValidationErrorXML.h"
#include "core/suite/qzjcapcontrols.h"
#include "core/suite/qztiming.h"

namespace {

using changeevents::MemberAs;
using changeevents::WalkEnd;
using changeevents::WalkMembers;
using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::IPersistentObjectSet;

constexpr char kSource[] = "changeeventcompleteness";
constexpr long kFailedToQueryInterface = 108;
constexpr long kModuleNullPointer = 153;
constexpr char kDetailEntity[] = "ChangeEventDetail";
constexpr char kAddonEntity[] = "Addon";

// The member's failure wrapped as a contained-object failure that names
// the member; on a failure to wrap, the member's own failure stays.
template <class Member>
HRESULT TagFailure(IValidationFailure** failure, Member* member, const char* entity, const char* method) {
  if (!failure) return S_OK;
  LONG id = 0;
  ThrowIfFailed(member->get_ID(&id));
  CValidationErrorXML document;
  const HRESULT hr = document.UpdateValidationFailure(QString(), QString::fromLatin1(entity), QString::number(id), failure);
  if (FAILED(hr)) {
    return CChangeEvent::ReportError<IChangeEvent>(
        hr, QString::fromLatin1(method) + QStringLiteral(" - failed to create validation failure object."), method);
  }
  return S_OK;
}

// Walks one child set until a member's test leaves `complete` false.
template <class Member, class Test>
HRESULT FirstIncomplete(IUnknown* set, const char* entity, const char* method, IValidationFailure** failure,
                        VARIANT_BOOL* complete, Test&& test) {
  CComPtr<IPersistentObjectSet> walked = MemberAs<IPersistentObjectSet>(set);
  if (!walked) return CChangeEvent::ReportModuleError<IChangeEvent>(E_FAIL, kFailedToQueryInterface, method);
  return WalkMembers(walked, [&](IPersistentObject* object) -> HRESULT {
    CComPtr<Member> member = MemberAs<Member>(object);
    if (!member) return CChangeEvent::ReportModuleError<IChangeEvent>(E_FAIL, kFailedToQueryInterface, method);
    ThrowIfFailed(test(member.p));
    if (*complete == VARIANT_TRUE) return S_OK;
    ThrowIfFailed(TagFailure(failure, member.p, entity, method));
    return S_FALSE;
  });
}

}  // namespace

HRESULT CChangeEvent::IsChangeEventComplete(IValidationFailure** failure, VARIANT_BOOL* complete) {
  static constexpr char kMethod[] = "CChangeEvent::IsChangeEventComplete()";
  const qzTiming timing("CChangeEvent::IsChangeEventComplete", kSource);
  if (!complete) return ReportModuleError<IChangeEvent>(E_POINTER, kModuleNullPointer, kMethod);
  *complete = VARIANT_TRUE;
  if (failure) *failure = nullptr;
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    Costrail::CategoryUsage usage = Costrail::CategoriesNotUsed;
    ThrowIfFailed(qzJCControls::GetCategoryUsage(&usage));
    ThrowIfFailed(FirstIncomplete<IChangeEventDetail>(
        Details(), kDetailEntity, "CChangeEvent::AddDetailInfoToValidationFailure()", failure, complete,
        [&](IChangeEventDetail* detail) { return detail->IsEstimateComplete(usage, failure, complete); }));
    if (*complete != VARIANT_TRUE) return S_OK;
    return FirstIncomplete<IAddon>(Addons(), kAddonEntity, "CChangeEvent::AddAddonInfoToValidationFailure()", failure,
                                   complete,
                                   [&](IAddon* addon) { return addon->IsEstimateComplete(usage, failure, complete); });
  });
}

HRESULT CChangeEvent::AreAllDetailEstimatesMissing(VARIANT_BOOL* missing) {
  static constexpr char kMethod[] = "CChangeEvent::AreAllDetailEstimatesMissing()";
  const qzTiming timing("CChangeEvent::AreAllDetailEstimatesMissing", kSource);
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
    return WalkMembers(details, [&](IPersistentObject* object) -> HRESULT {
      CComPtr<IChangeEventDetail> detail = MemberAs<IChangeEventDetail>(object);
      if (!detail) {
        return ReportError<IChangeEvent>(
            E_FAIL, QStringLiteral("CChangeEvent::AreAllDetailEstimatesMissing() - Detail PO obj is invalid."), kMethod);
      }
      VARIANT_BOOL row = VARIANT_FALSE;
      ThrowIfFailed(detail->IsTransactionRow(&row));
      if (row != VARIANT_TRUE) return S_OK;
      VARIANT_BOOL exists = VARIANT_FALSE;
      ThrowIfFailed(detail->DoEstimatesExist(usage, &exists));
      if (exists != VARIANT_TRUE) return S_OK;
      *missing = VARIANT_FALSE;
      return S_FALSE;
    });
  });
}
