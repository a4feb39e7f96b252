// The detail's links: to a change-event detail (kept on both sides, with
// the change event, change order and their numbers that follow from it),
// to a commitment item, and to a job; and the read-only states that the
// links and the job decide.
#include "business/commitments/CommitmentCODetail.h"

#include "business/AlterwiseConstants.h"
#include "business/IChangeEventDetail.h"
#include "business/changeevents/PlainAccessors.h"
#include "business/commitments/CommitmentCOParent.h"
#include "business/commitments/ICommitmentCODetailMemoryContainer.h"
#include "business/commitments/ILightObjects.h"
#include "business/commitments/ObjectKeys.h"
#include "core/suite/qztiming.h"
#include "suite/CostrailLookups.h"
#include "suite/vyComUtils.h"

namespace {

using changeevents::PlainPut;
using namespace changeevents::policies;
using CustomLong = QZCustomLong_DomainPropertyPolicies;

constexpr char kCommitmentCODetailLinksSource[] = "commitmentcodetaillinks";
constexpr char kFileInUse[] =
    "CCommitmentCODetail::put_ChangeRequestDetailID() -- File in use. Cannot lock Change Request Record";
constexpr char kLinkStatusUnknown[] = "Unable to determine commitment item link status";

using changeevents::Name;

}  // namespace

// Lets derived values reach properties that the user may not edit, and leaves the property as
// locked or open as it was.
HRESULT CCommitmentCODetail::_PutValueOnReadOnlyProperty(const char* name, const VARIANT& value) {
  const CComBSTR key = Name(name);
  CDomainPropertyBase* property = GetDomainProperty(key);
  if (!property) return E_INVALIDARG;
  const bool wasReadOnly = property->IsReadOnly();
  HRESULT hr = UpdateReadOnlyStatus(key, false);
  if (FAILED(hr)) return hr;
  // The result is kept and not returned at once, because the read-only state has to be restored
  // first.
  const HRESULT put = PutProperty(key, value);
  hr = UpdateReadOnlyStatus(key, wasReadOnly);
  // A failed write outranks a failed restore, since it tells the caller that the value was not
  // stored.
  return FAILED(put) ? put : hr;
}

HRESULT CCommitmentCODetail::_SetReadOnly(std::initializer_list<const char*> names, bool readOnly) {
  for (const char* name : names) {
    // Stops at the first failure; names earlier in the list keep their new state.
    const HRESULT hr = UpdateReadOnlyStatus(Name(name), readOnly);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// ---------------------------------------------------------------------------
// The change-event-detail link.

// The change-event detail of that id, locked for this detail's order
// through the order's detail set; "File in use" when another user holds it.
HRESULT CCommitmentCODetail::_LockedChangeEventDetail(long id, CComPtr<IChangeEventDetail>& detail) {
  detail.Release();
  CComPtr<IUnknown> set;
  // The set belongs to the order, so a parent is needed; put_ChangeRequestDetailID checks for one
  // before it comes here.
  HRESULT hr = commitments::CommitmentCOParent(parent_).DetailSet(&set);
  if (FAILED(hr)) return hr;
  CComQIPtr<ICommitmentCODetailMemoryContainer> details(set.p);
  if (!details) return ReportModuleError<ICommitmentCODetail>(E_FAIL, kFailedToQueryInterface,
                                                             "CCommitmentCODetail::put_ChangeRequestID()");
  // Starts as held elsewhere, so a lock call that succeeds without writing a status is taken as a
  // refusal.
  QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosREADONLY_OTHER;
  hr = details->LockChangeRequestDetail(id, &detail, &status);
  if (FAILED(hr)) return hr;
  // A successful call is not enough: the status must say writable and a detail must have come
  // back.
  if (status != qzcorosNOT_READONLY || !detail) {
    // Drops a detail that came back without a usable lock, so the caller cannot go on to change
    // it.
    detail.Release();
    return ReportError<ICommitmentCODetail>(E_FAIL, QString::fromLatin1(kFileInUse), nullptr);
  }
  return S_OK;
}

// Both change-event details are locked before either side changes, so that
// a refused lock leaves both links as they were.
HRESULT CCommitmentCODetail::_RelinkChangeEventDetails(long oldId, long newId) {
  CComPtr<IChangeEventDetail> unlinked;
  CComPtr<IChangeEventDetail> linked;
  // An unchanged id is left out here and below, so putting the same id again takes no lock.
  if (oldId > 0 && oldId != newId) {
    const HRESULT hr = _LockedChangeEventDetail(oldId, unlinked);
    if (FAILED(hr)) return hr;
  }
  if (newId >= 1 && newId != oldId) {
    const HRESULT hr = _LockedChangeEventDetail(newId, linked);
    if (FAILED(hr)) return hr;
  }
  if (unlinked) {
    // Both indexes are zeroed, because the far side records the detail and its order separately.
    HRESULT hr = unlinked->put_CommitmentCODetailIndex(0);
    if (SUCCEEDED(hr)) hr = unlinked->put_CommitmentCOIndex(0);
    if (FAILED(hr)) return hr;
  }
  if (linked) {
    long orderId = 0;
    HRESULT hr = commitments::CommitmentCOParent(parent_).ID(&orderId);
    // The id is read from the stored property, so the detail must have its ID before it is linked.
    if (SUCCEEDED(hr)) hr = linked->put_CommitmentCODetailIndex(LongValue("ID"));
    if (SUCCEEDED(hr)) hr = linked->put_CommitmentCOIndex(orderId);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// The change event and change order that follow from the linked detail.
HRESULT CCommitmentCODetail::_FollowChangeEventDetailLink(long newId) {
  auto* changeRequest = GetDomainProperty(Name("ChangeRequestID"));
  auto* changeOrder = GetDomainProperty(Name("ChangeOrderID"));
  if (newId <= 0) {
    // BeforePropertyPut comes ahead of each direct PutValue so that a refusal stops the clearing
    // before the value changes.
    HRESULT hr = BeforePropertyPut(Name("ChangeOrderID"), CComVariant(static_cast<LONG>(0)));
    if (FAILED(hr)) return hr;
    changeOrder->PutValue(CComVariant(static_cast<LONG>(0)), true);
    hr = BeforePropertyPut(Name("ChangeRequestID"), CComVariant(static_cast<LONG>(0)));
    if (FAILED(hr)) return hr;
    changeRequest->PutValue(CComVariant(static_cast<LONG>(0)), true);
    // The order number is not emptied here; put_ChangeRequestDetailID marks it stale afterwards,
    // and the next read finds an order id of zero and gives an empty number.
    return _UpdateChangeRequestNumber(CComBSTR(QString()));
  }
  CComPtr<ILightCEDetail> lightDetail;
  // The chain runs from detail to change event to change order, and light objects are loaded for
  // the two lookups because one id is needed from each.
  if (SUCCEEDED(commitments::LoadById(GetFactoryManager(), CLSID_LightCEDetail, newId, lightDetail))) {
    LONG eventId = 0;
    const HRESULT hr = lightDetail->get_ChangeEventID(&eventId);
    if (FAILED(hr)) return hr;
    changeRequest->PutValue(CComVariant(eventId), true);
  }
  const long eventId = LongValue("ChangeRequestID");
  // Stays zero when there is no event or the event cannot be loaded, so an order id from the
  // former link does not linger.
  LONG orderId = 0;
  CComPtr<ILightChangeEvent> lightEvent;
  if (eventId != 0 && SUCCEEDED(commitments::LoadById(GetFactoryManager(), CLSID_LightChangeEvent, eventId, lightEvent))) {
    const HRESULT hr = lightEvent->get_ChangeOrderID(&orderId);
    if (FAILED(hr)) return hr;
  }
  // Written directly and not through put_ChangeOrderID; the caller raises the stale flags itself.
  changeOrder->PutValue(CComVariant(orderId), true);
  return S_OK;
}

// The order of steps matters: store the id, move the link on the far side, follow the new link to
// the event and order, and mark the numbers stale last.
HRESULT CCommitmentCODetail::put_ChangeRequestDetailID(LONG id) {
  const qzTiming timing("CCommitmentCODetail::put_ChangeRequestDetailID", kCommitmentCODetailLinksSource);
  return RunReported<CCommitmentCODetail, ICommitmentCODetail>("CCommitmentCODetail::put_ChangeRequestID()", [&] {
    // Has to be read before the put overwrites it; it names the detail to release and the value to
    // restore if locking fails.
    const long oldId = LongValue("ChangeRequestDetailID");
    HRESULT hr = PlainPut<CustomLong>(*this, "ChangeRequestDetailID", id);
    if (FAILED(hr)) return hr;
    // Without a parent there is no set to lock through, so just this side's id and what follows
    // from it change.
    if (parent_) {
      hr = _RelinkChangeEventDetails(oldId, id);
      if (FAILED(hr)) {
        // The old link stands on both sides; so does the old id.
        GetDomainProperty(Name("ChangeRequestDetailID"))->PutValue(CComVariant(static_cast<LONG>(oldId)), true);
        return hr;
      }
    }
    ThrowIfFailed(_FollowChangeEventDetailLink(id));
    // Must come after _FollowChangeEventDetailLink, which lowers the event number's flag when it
    // clears the link.
    changeRequestNumberStale_ = true;
    changeOrderNumberStale_ = true;
    return UpdateValue(Name("CRLinkExists"), CComVariant(id != 0));
  });
}

// Serves to break the link from this side without the locking that put_ChangeRequestDetailID does;
// the far end is told through the pointer passed in.
HRESULT CCommitmentCODetail::RemoveChangeEventDetailLink(IChangeEventDetail* detail) {
  const qzTiming timing("CCommitmentCODetail::RemoveChangeEventDetailLink", kCommitmentCODetailLinksSource);
  return RunReported<CCommitmentCODetail, ICommitmentCODetail>("CCommitmentCODetail::RemoveChangeEventDetailLink()", [&] {
    // Goes through the public put because a zero id also blanks the order number there.
    ThrowIfFailed(put_ChangeOrderID(0));
    for (const char* name : {"ChangeRequestID", "ChangeRequestDetailID"}) {
      ThrowIfFailed(BeforePropertyPut(Name(name), CComVariant(static_cast<LONG>(0))));
      // Written straight to the property: put_ChangeRequestDetailID would try to lock and relink
      // the other side.
      GetDomainProperty(Name(name))->PutValue(CComVariant(static_cast<LONG>(0)), true);
    }
    // Lowers the stale flag as well, so the next read returns the empty number without loading
    // anything.
    ThrowIfFailed(_UpdateChangeRequestNumber(CComBSTR(QString())));
    if (detail) {
      ICommitmentCODetail* none = nullptr;
      ThrowIfFailed(detail->RemoveCommitmentCOLink(&none));
    }
    return UpdateValue(Name("CRLinkExists"), CComVariant(false));
  });
}

// ---------------------------------------------------------------------------
// The change order and the linked numbers.

HRESULT CCommitmentCODetail::put_ChangeOrderID(LONG id) {
  const qzTiming timing("CCommitmentCODetail::put_ChangeOrderID", kCommitmentCODetailLinksSource);
  return RunReported<CCommitmentCODetail, ICommitmentCODetail>("CCommitmentCODetail::put_ChangeOrderID()", [&] {
    ThrowIfFailed(PlainPut<Long>(*this, "ChangeOrderID", id));
    if (id != 0) {
      // The number is not loaded here; get_ChangeOrderNumber does so when it is first asked.
      changeOrderNumberStale_ = true;
      return S_OK;
    }
    // With no order there is nothing to look up, so the number is blanked at once through the
    // read-only helper.
    return _PutValueOnReadOnlyProperty("ChangeOrderNumber", CComVariant(CComBSTR(QString())));
  });
}

HRESULT CCommitmentCODetail::put_ChangeOrderNumber(BSTR number) {
  const CComBSTR key = Name("ChangeOrderNumber");
  const CComVariant value(number ? number : CComBSTR(QString()).m_str);
  HRESULT hr = BeforePropertyPut(key, value);
  if (FAILED(hr)) return hr;
  GetDomainProperty(key)->PutValue(value, false);
  // A number put explicitly must stand: with the flag still up, the next read would replace it
  // with the linked order's number.
  changeOrderNumberStale_ = false;
  return S_OK;
}

HRESULT CCommitmentCODetail::get_ChangeRequestNumber(BSTR* v) {
  if (!v) return E_POINTER;
  if (changeRequestNumberStale_) {
    // Refreshes both numbers, so after this the order number is up to date too and its getter need
    // not load again.
    const HRESULT hr = RefreshLinkedDocumentNumbers();
    if (FAILED(hr)) return hr;
    changeRequestNumberStale_ = false;
  }
  return changeevents::PlainGet<Text>(*this, "ChangeRequestNumber", v);
}

HRESULT CCommitmentCODetail::get_ChangeOrderNumber(BSTR* v) {
  if (!v) return E_POINTER;
  if (changeOrderNumberStale_) {
    const HRESULT hr = RefreshLinkedDocumentNumbers();
    if (FAILED(hr)) return hr;
    changeOrderNumberStale_ = false;
  }
  return changeevents::PlainGet<Text>(*this, "ChangeOrderNumber", v);
}

// Starts each number as empty and replaces it only if the id is at least one and the light object
// loads, so a number from a former link cannot remain after a successful refresh.
HRESULT CCommitmentCODetail::RefreshLinkedDocumentNumbers() {
  return RunReported<CCommitmentCODetail, ICommitmentCODetail>("CCommitmentCODetail::UpdateChangeOrderLink()", [&] {
    changeRequestNumberStale_ = false;
    changeOrderNumberStale_ = false;
    CComBSTR eventNumber{QString()};
    const long eventId = LongValue("ChangeRequestID");
    if (eventId >= 1) {
      CComPtr<ILightChangeEvent> event;
      if (SUCCEEDED(commitments::LoadById(GetFactoryManager(), CLSID_LightChangeEvent, eventId, event))) {
        // The string is freed before its address is handed out, since CComBSTR's address operator
        // does not release what it holds and the old string would leak.
        eventNumber.Empty();
        ThrowIfFailed(event->get_Number(&eventNumber));
      }
    }
    ThrowIfFailed(_UpdateChangeRequestNumber(eventNumber));
    CComBSTR orderNumber{QString()};
    const long orderId = LongValue("ChangeOrderID");
    if (orderId >= 1) {
      CComPtr<ILightChangeOrder> order;
      if (SUCCEEDED(commitments::LoadById(GetFactoryManager(), CLSID_LightChangeOrder, orderId, order))) {
        // Freed for the same reason as the event number above.
        orderNumber.Empty();
        ThrowIfFailed(order->get_Number(&orderNumber));
      }
    }
    return _UpdateChangeOrderNumber(orderNumber);
  });
}

// Works on the property object itself and not through PutProperty, so none of the public puts is
// called; a null number is stored as an empty string.
HRESULT CCommitmentCODetail::_UpdateNumber(const char* name, BSTR number, bool& staleFlag) {
  CDomainPropertyBase* property = GetDomainProperty(Name(name));
  const bool wasReadOnly = property->IsReadOnly();
  property->SetReadOnly(false);
  property->PutValue(CComVariant(number ? number : CComBSTR(QString()).m_str), false);
  property->SetReadOnly(wasReadOnly);
  // The number just written is the current one, so a later read need not refresh it.
  staleFlag = false;
  return S_OK;
}

HRESULT CCommitmentCODetail::_UpdateChangeRequestNumber(BSTR number) {
  return _UpdateNumber("ChangeRequestNumber", number, changeRequestNumberStale_);
}

HRESULT CCommitmentCODetail::_UpdateChangeOrderNumber(BSTR number) {
  return _UpdateNumber("ChangeOrderNumber", number, changeOrderNumberStale_);
}

// ---------------------------------------------------------------------------
// The commitment-item link.

HRESULT CCommitmentCODetail::put_CommitmentItemID(LONG id) {
  const qzTiming timing("CCommitmentCODetail::put_CommitmentItemID", kCommitmentCODetailLinksSource);
  return RunReported<CCommitmentCODetail, ICommitmentCODetail>("CCommitmentCODetail::put_CommitmentItemID()", [&] {
    ThrowIfFailed(PlainPut<Long>(*this, "CommitmentItemID", id));
    // The number has to be zero before the next step, which reads the number and not the id; a
    // leftover number would keep the fields locked.
    if (id == 0) ThrowIfFailed(_PutValueOnReadOnlyProperty("CommitmentItem", CComVariant(static_cast<short>(0))));
    ThrowIfFailed(_UpdateLinkedReadOnlyStatus(false));
    // Any id other than zero counts as a link.
    return UpdateValue(Name("CILinkExists"), CComVariant(id != 0));
  });
}

HRESULT CCommitmentCODetail::UpdateCommitmentItemLinks(short itemNumber, LONG itemId) {
  const qzTiming timing("CCommitmentCODetail::UpdateCommitmentItemLinks", kCommitmentCODetailLinksSource);
  return RunReported<CCommitmentCODetail, ICommitmentCODetail>("CCommitmentCODetail::UpdateCommitmentItemLinks()", [&] {
    // The number is opened for writing by hand here, and the last step closes it whatever state it
    // had before.
    ThrowIfFailed(UpdateReadOnlyStatus(Name("CommitmentItem"), false));
    ThrowIfFailed(UpdateValue(Name("CommitmentItem"), CComVariant(itemNumber)));
    // Runs after the number is stored, so the fields lock or open by the new item and not by the
    // previous one.
    ThrowIfFailed(put_CommitmentItemID(itemId));
    return UpdateReadOnlyStatus(Name("CommitmentItem"), true);
  });
}

// Finds the last row not greater than the pair and checks whether it is equal. With rows (A,1),
// (A,2), (B,1), looking for (A,2) stops at (B,1), steps back to (A,2) and matches; looking for
// (A,3) lands on the same row and answers false.
HRESULT CCommitmentCODetail::IsAnyCCODLinkedToCommitmentItem(BSTR commitment, short itemNumber, VARIANT_BOOL* linked) {
  const qzTiming timing("CCommitmentCODetail::IsAnyCCODLinkedToCommitmentItem", kCommitmentCODetailLinksSource);
  static constexpr char kMethod[] = "CCommitmentCODetail::IsAnyCCODLinkedToCommitmentItem()";
  if (!linked) return E_POINTER;
  *linked = VARIANT_FALSE;
  return RunReported<CCommitmentCODetail, ICommitmentCODetail>(kMethod, [&] {
    CDataSourceProxy holder(*this);
    ThrowIfFailed(CreateDataSource(&holder));
    vyMiddleLayerDataAccess::IDataSource* source = holder.Get();
    CComQIPtr<vyMiddleLayer::ISupportSorting> sorting(source);
    CComQIPtr<vyMiddleLayerDataAccess::IRelativeRowFind> find(source);
    CComQIPtr<vyMiddleLayerDataAccess::IRowNavigation> navigation(source);
    if (!sorting || !find || !navigation) {
      return ReportModuleError<ICommitmentCODetail>(E_FAIL, kFailedToQueryInterface, kMethod);
    }
    CComPtr<vyComUtils::IStringCollection> sort;
    ThrowIfFailed(CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &sort));
    long index = 0;
    ThrowIfFailed(sort->Add(Name("Commitment"), &index));
    ThrowIfFailed(sort->Add(Name("CommitmentItem"), &index));
    // The sort must be in place before the search, and its columns are in the same order as the
    // key's pairs, commitment first.
    ThrowIfFailed(sorting->put_Sort(sort));
    CComPtr<vyComUtils::IPairCollection> key;
    CComPtr<vyComUtils::IPair> pair;
    ThrowIfFailed(CoCreateInstance(vyComUtils::CLSID_PairCollection, nullptr, CLSCTX_ALL, &key));
    ThrowIfFailed(CoCreateInstance(vyComUtils::CLSID_Pair, nullptr, CLSCTX_ALL, &pair));
    ThrowIfFailed(pair->put_Key(Name("Commitment")));
    ThrowIfFailed(pair->put_Value(CComVariant(commitment ? commitment : CComBSTR(QString()).m_str)));
    ThrowIfFailed(key->Add(pair, &index));
    ThrowIfFailed(pair->Reset());
    ThrowIfFailed(pair->put_Key(Name("CommitmentItem")));
    ThrowIfFailed(pair->put_Value(CComVariant(itemNumber)));
    ThrowIfFailed(key->Add(pair, &index));
    CComQIPtr<IDispatch> keyDispatch(key.p);
    VARIANT_BOOL above = VARIANT_FALSE;
    ThrowIfFailed(find->FindRowGT(CComVariant(keyDispatch.p), &above));
    VARIANT_BOOL onRow = VARIANT_FALSE;
    if (above == VARIANT_TRUE) {
      ThrowIfFailed(navigation->MoveToPreviousRow(&onRow));
    } else {
      // No row lies above the key, so the last row is the one candidate for a match.
      ThrowIfFailed(navigation->MoveToLastRow(&onRow));
    }
    // There is no candidate when the source is empty or when its first row is already above the
    // key; the answer stays false.
    if (onRow != VARIANT_TRUE) return S_OK;
    CComVariant rowCommitment;
    CComVariant rowItem;
    ThrowIfFailed(source->GetColumnValue(Name("Commitment"), &rowCommitment));
    ThrowIfFailed(source->GetColumnValue(Name("CommitmentItem"), &rowItem));
    // The types are checked before the variants' members are read. A column that holds neither a
    // string nor a short is reported as an error, not as "not linked".
    if (rowCommitment.vt != VT_BSTR || rowItem.vt != VT_I2) {
      return ReportError<ICommitmentCODetail>(E_FAIL, QString::fromLatin1(kLinkStatusUnknown), kMethod);
    }
    const bool sameCommitment = CComBSTR(rowCommitment.bstrVal) == CComBSTR(commitment ? commitment : CComBSTR(QString()).m_str);
    *linked = sameCommitment && rowItem.iVal == itemNumber ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  });
}

// ---------------------------------------------------------------------------
// Read-only states.

HRESULT CCommitmentCODetail::_UpdateLinkedReadOnlyStatus(bool unlock) {
  // With item 3 and no unlock, all eight fields named below become read-only. With item 0 and no
  // job, the first five open and the three job-cost fields stay closed.
  const bool readOnly = !unlock && LongValue("CommitmentItem") != 0;
  HRESULT hr = _SetReadOnly({"QZJobID", "JCJobID", "UnitCost", "UnitDescription", "TaxGroup"}, readOnly);
  if (FAILED(hr)) return hr;
  if (unlock || readOnly) return _SetReadOnly({"Extra", "CostCode", "Category"}, readOnly);
  // Reached when no item is linked and no unlock was asked for; the job alone then decides.
  return _UpdateJobCostFieldsReadOnlyStatus();
}

HRESULT CCommitmentCODetail::_UpdateJobCostFieldsReadOnlyStatus() {
  // Extra, cost code and category belong to a job, so they stay closed until one is chosen.
  return _SetReadOnly({"Extra", "CostCode", "Category"}, LongValue("QZJobID") == 0);
}

HRESULT CCommitmentCODetail::_UnlockLinkedNumbers(bool unlock) {
  return _SetReadOnly({"ChangeRequestNumber", "ChangeOrderNumber", "CommitmentItem"}, !unlock);
}

// ---------------------------------------------------------------------------
// The job.

HRESULT CCommitmentCODetail::put_QZJobID(LONG job) {
  const qzTiming timing("CCommitmentCODetail::put_QZJobID", kCommitmentCODetailLinksSource);
  return RunReported<CCommitmentCODetail, ICommitmentCODetail>("CCommitmentCODetail::put_QZJobID()", [&] {
    ThrowIfFailed(PlainPut<Long>(*this, "QZJobID", job));
    // Fills the text job id from the number just stored, so it must follow the put.
    ThrowIfFailed(PrefillJCJobID());
    if (job == 0) {
      for (const char* name : {"Extra", "CostCode", "Category"}) {
        // The helper is needed because these fields may already be read-only; they are emptied
        // since their values belonged to the job just removed.
        ThrowIfFailed(_PutValueOnReadOnlyProperty(name, CComVariant(CComBSTR(QString()))));
      }
    }
    ThrowIfFailed(_UpdateJobCostFieldsReadOnlyStatus());
    // A job put that arrives while vendor defaults are being filled still stores and locks as
    // usual, but stops here and does not fill them again.
    if (vendorDefaultGuard_) return S_OK;
    vendorDefaultGuard_ = true;
    const HRESULT hr = _PrefillVendorDefaults();
    // Lowered before the result is returned, so a failed fill does not block the fill at the next
    // job put.
    vendorDefaultGuard_ = false;
    return hr;
  });
}

HRESULT CCommitmentCODetail::PrefillJCJobID() {
  CDomainPropertyBase* jcJob = GetDomainProperty(Name("JCJobID"));
  // Ids below one mean no job, so the text id is emptied without looking a job up.
  if (LongValue("QZJobID") < 1) {
    jcJob->PutValue(CComVariant(CComBSTR(QString())), true);
    return S_OK;
  }
  CComPtr<IUnknown> job;
  HRESULT hr = GetJobObject(&job);
  // Failing to get the job, or getting one without the expected interface, is not an error for the
  // job put.
  if (FAILED(hr) || !job) return S_OK;
  CComQIPtr<Costrail::IJCJob> typed(job.p);
  if (!typed) return S_OK;
  CComBSTR id;
  hr = typed->get_JobID(&id);
  // Once a job object is in hand, failing to read its id does count and is passed on to
  // put_QZJobID.
  if (FAILED(hr)) return hr;
  jcJob->PutValue(CComVariant(id), true);
  return S_OK;
}
