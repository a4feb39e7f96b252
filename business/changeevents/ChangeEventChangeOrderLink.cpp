// What a change order asks of a change event that it links: the values of
// the order that the event takes as prefills (the link itself among them),
// the order's number and date read back from it, the locks of the event's
// details and add-ons taken again, and the locks of the commitment
// change-order details that hang on the event's details, without which the
// event cannot follow the order.
#include "business/changeevents/ChangeEvent.h"
#include "business/changeevents/ChangeEventSteps.h"

#include "business/ICEDetailMemoryContainer.h"
#include "business/IChangeEventDetail.h"
#include "business/changeevents/ChildFactory.h"
#include "business/changeevents/PlainAccessors.h"
#include "business/changeevents/SetWalk.h"
#include "business/changeorders/IChangeOrder.h"
#include "business/commitments/ICommitmentCODetail.h"
#include "core/suite/qztiming.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "suite/vyComUtils.h"

#include <array>

namespace {

using changeevents::MemberAs;
using changeevents::WalkEnd;
using changeevents::WalkMembers;
using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::IPersistentObjectSet;

constexpr char kChangeEventChangeOrderLinkSource[] = "changeeventchangeorderlink";

using changeevents::Name;

bool SameName(BSTR name, const char* text) { return VarBstrCmp(name, Name(text), LOCALE_USER_DEFAULT, 0) == VARCMP_EQ; }

// A value that a prefill must not replace.
bool HoldsValue(const VARIANT& value) {
  switch (value.vt) {
    case VT_BSTR: return SysStringLen(value.bstrVal) != 0;
    case VT_I4: return value.lVal != 0;
    case VT_DATE: return value.date != 0.0;
    default: return false;
  }
}

// The value of pair `index` when it is named `key` and holds a VT_I4.
bool NamedLong(vyComUtils::IPairCollection* pairs, long index, const char* key, LONG* value) {
  CComPtr<vyComUtils::IPair> pair;
  if (FAILED(pairs->Item(CComVariant(static_cast<LONG>(index)), &pair)) || !pair) return false;
  CComBSTR name;
  CComVariant held;
  if (FAILED(pair->get_Key(&name)) || FAILED(pair->get_Value(&held))) return false;
  if (!SameName(name, key) || held.vt != VT_I4) return false;
  *value = held.lVal;
  return true;
}

// The link that "ChangeOrderIDAndStatus" carries: a pair collection of
// exactly "ChangeOrderID" and then "Status".
HRESULT PrefillChangeOrderLink(CChangeEvent& event, const VARIANT& value) {
  static constexpr char kMethod[] = "CChangeEvent::PrefillProperty()";
  CComPtr<vyComUtils::IPairCollection> pairs;
  if (value.vt == VT_DISPATCH && value.pdispVal) {
    ThrowIfFailed(value.pdispVal->QueryInterface(IIDOf<vyComUtils::IPairCollection>, reinterpret_cast<void**>(&pairs)));
  }
  long count = 0;
  if (pairs) ThrowIfFailed(pairs->get_Count(&count));
  const auto fail = [](const char* text) {
    return CChangeEvent::ReportError<IChangeEvent>(E_FAIL, QString::fromLatin1(text), kMethod);
  };
  if (count != 2) return fail("Unable to prefill Change Order ID and Status");
  LONG changeOrder = 0;
  LONG status = CES_UNKNOWN;
  if (!NamedLong(pairs, 0, "ChangeOrderID", &changeOrder)) return fail("Unable to prefill Change Order ID");
  if (!NamedLong(pairs, 1, "Status", &status)) return fail("Unable to prefill status");
  return event.AddToChangeOrder(changeOrder, static_cast<EnumCEStatusType>(status));
}

// Adds `text` unless `texts` holds it already.
HRESULT AddOnce(vyComUtils::IStringCollection* texts, BSTR text) {
  long count = 0;
  ThrowIfFailed(texts->get_Count(&count));
  for (long index = 0; index < count; ++index) {
    CComBSTR held;
    ThrowIfFailed(texts->Item(index, &held));
    if (VarBstrCmp(held, text, LOCALE_USER_DEFAULT, 0) == VARCMP_EQ) return S_OK;
  }
  long added = 0;
  return texts->Add(text, &added);
}

// Where making and loading a change order stopped.
enum class OrderStep { kMade, kCreate, kPersistent, kLoad };

// The change order of that id, made by the event's factory manager and
// loaded as a whole object.
HRESULT LoadChangeOrder(IFactoryManager* manager, LONG id, CComPtr<IChangeOrder>& order, OrderStep* failed) {
  *failed = OrderStep::kCreate;
  HRESULT hr = changeevents::CreateChild(manager, CLSID_ChangeOrder, order);
  if (FAILED(hr)) return hr;
  *failed = OrderStep::kPersistent;
  CComPtr<IPersistentObject> persistent = MemberAs<IPersistentObject>(order);
  if (!persistent) return E_FAIL;
  *failed = OrderStep::kLoad;
  if (FAILED(hr = persistent->Load(CComVariant(static_cast<LONG>(id))))) return hr;
  *failed = OrderStep::kMade;
  return S_OK;
}

}  // namespace

// The four names below keep a value the event has; "ChangeOrderIDAndStatus"
// links the event to the order; every other name is set with its rules.
HRESULT CChangeEvent::PrefillProperty(BSTR name, VARIANT value) {
  const qzTiming timing("CChangeEvent::PrefillProperty", kChangeEventChangeOrderLinkSource);
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::PrefillProperty()", [&]() -> HRESULT {
    static constexpr std::array<const char*, 4> kKept = {"Contract", "ContractItem", "QZJobID", "ProceedOrApprovalDate"};
    for (const char* kept : kKept) {
      if (!SameName(name, kept)) continue;
      VARIANT_BOOL readOnly = VARIANT_FALSE;
      CComVariant current;
      ThrowIfFailed(GetProperty(name, &readOnly, &current));
      if (HoldsValue(current)) return S_OK;
    }
    if (SameName(name, "ChangeOrderIDAndStatus")) return PrefillChangeOrderLink(*this, value);
    return UpdateValue(name, value);
  });
}

// Each commitment change order whose detail another user holds is named
// once in `numbers`.
HRESULT CChangeEvent::LockAllLinkedCCODs(VARIANT_BOOL* locked, vyComUtils::IStringCollection* numbers) {
  static constexpr char kMethod[] = "CChangeEvent::LockAllLinkedCCODs()";
  static constexpr char kBadObject[] = "CChangeEvent::LockAllLinkedCCODs() - Bad Object.";
  const qzTiming timing("CChangeEvent::LockAllLinkedCCODs", kChangeEventChangeOrderLinkSource);
  if (!locked || !numbers) return ReportError<IChangeEvent>(E_INVALIDARG, QString::fromLatin1(kMethod), kMethod);
  *locked = VARIANT_TRUE;
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    CComPtr<ICEDetailMemoryContainer> details = MemberAs<ICEDetailMemoryContainer>(Details());
    if (!details) return S_OK;
    WalkEnd end = WalkEnd::kDone;
    const HRESULT hr = WalkMembers(
        MemberAs<IPersistentObjectSet>(details), [&](IPersistentObject* member) -> HRESULT {
          CComPtr<IChangeEventDetail> detail = MemberAs<IChangeEventDetail>(member);
          if (!detail) return ReportError<IChangeEvent>(E_FAIL, QString::fromLatin1(kBadObject), kMethod);
          LONG linked = 0;
          ThrowIfFailed(detail->get_CommitmentCODetailIndex(&linked));
          if (linked <= 0) return S_OK;
          CComPtr<ICommitmentCODetail> held;
          QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosREADONLY_OTHER;
          ThrowIfFailed(details->LockCommitmentCODetail(linked, &held, &status));
          if (status == qzcorosNOT_READONLY) return S_OK;
          *locked = VARIANT_FALSE;
          CComBSTR number;
          ThrowIfFailed(detail->get_CommitmentCONumber(&number));
          return AddOnce(numbers, number);
        },
        &end);
    if (end == WalkEnd::kBadMember) return ReportError<IChangeEvent>(hr, QString::fromLatin1(kBadObject), kMethod);
    return hr;
  });
}

// ---------------------------------------------------------------------------
// The linked change order's number and date.

// The number shown is read from the change order the event is linked to.
HRESULT CChangeEvent::UpdateChangeOrderNumber() {
  if (HRESULT answer = S_OK; changeevents::StepStoodInFor("UpdateChangeOrderNumber", &answer)) return answer;
  const qzTiming timing("CChangeEvent::UpdateChangeOrderNumber", kChangeEventChangeOrderLinkSource);
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::UpdateChangeOrderNumber()", [&] {
    LONG id = 0;
    ThrowIfFailed(changeevents::StoredValue<changeevents::policies::Long>(*this, "ChangeOrderID", &id));
    CComPtr<IChangeOrder> order;
    OrderStep failed = OrderStep::kMade;
    ThrowIfFailed(LoadChangeOrder(GetFactoryManager(), id, order, &failed));
    CComBSTR number;
    ThrowIfFailed(order->get_Number(&number));
    return put_ChangeOrderNumber(number);
  });
}

HRESULT CChangeEvent::GetChangeOrderDate(LONG changeOrder, DATE* date) {
  static constexpr char kMethod[] = "CChangeEvent::GetChangeOrderDate()";
  const qzTiming timing("CChangeEvent::GetChangeOrderDate", kChangeEventChangeOrderLinkSource);
  if (!date) return E_INVALIDARG;
  *date = 0.0;
  if (changeOrder <= 0) return E_INVALIDARG;
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    const auto fail = [](HRESULT hr, const char* text) {
      return ReportError<IChangeEvent>(hr, QString::fromLatin1(text), kMethod);
    };
    CComPtr<IChangeOrder> order;
    OrderStep failed = OrderStep::kMade;
    const HRESULT hr = LoadChangeOrder(GetFactoryManager(), changeOrder, order, &failed);
    switch (failed) {
      case OrderStep::kCreate: return fail(hr, "CChangeEvent::GetChangeOrderDate() - Cannot create change order.");
      case OrderStep::kPersistent:
        return fail(E_FAIL, "CChangeEvent::GetChangeOrderDate() - Cannot create persistent object.");
      case OrderStep::kLoad: return fail(E_FAIL, "CChangeEvent::GetChangeOrderDate() - Cannot load change order.");
      case OrderStep::kMade: break;
    }
    if (FAILED(order->get_Date(date))) return fail(E_FAIL, "CChangeEvent::GetChangeOrderDate() - Cannot read CO date.");
    return S_OK;
  });
}

// ---------------------------------------------------------------------------
// The locks of the details and add-ons.

// The add-ons are asked only when every detail was locked again.
HRESULT CChangeEvent::RelockContainedSets(VARIANT_BOOL* locked) {
  const qzTiming timing("CChangeEvent::RelockContainedSets", kChangeEventChangeOrderLinkSource);
  if (!locked) return E_POINTER;
  *locked = VARIANT_FALSE;
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::RelockContainedSets()", [&] {
    (void)Details();
    (void)Addons();
    *locked = RelockChildSets() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  });
}
