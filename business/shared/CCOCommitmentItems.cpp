// How a commitment change-order detail's commitment items are kept in step:
// the item a detail leaves and the item it joins (or the item the manager
// makes for it) are re-indexed by the job-cost manager, told how many change
// orders and details share the item.  The saved details of the commitment's
// other change orders come from a light detail set loaded once; this
// order's own details are counted from the handler's rows.
#include "business/shared/CCOTransactionHandler.h"

#include "business/ChangeEventServiceInterfaces.h"
#include "business/framework/MiddleLayerMessages.h"
#include "business/shared/TransactionValues.h"
#include "com/variant.h"
#include "suite/dataaccess/vyFilterItems.h"

using namespace transactionvalues;

namespace {

constexpr long kFailedToQueryInterface = 108;  // the module's "Failed to Query Interface"

// Sharing bits of a commitment item.
constexpr long kOneChangeOrder = 1, kSeveralChangeOrders = 2, kOneDetail = 4, kSeveralDetails = 8;

// Filter operations and joins of the suite's filter items.
constexpr long kFilterEqual = 0, kFilterNotEqual = 1, kJoinAnd = 1;

// Reads one property by its name. The variant is cleared first, so a value from earlier use is
// freed and cannot be mistaken for the answer when the read fails. An object without
// INamedProperty gives E_NOINTERFACE.
HRESULT ReadNamed(vyMiddleLayerBusiness::IPersistentObject* object, const char16_t* name, CComVariant* value) {
  CComQIPtr<vyMiddleLayerBusiness::INamedProperty> named(object);
  if (!named) return E_NOINTERFACE;
  VARIANT_BOOL readOnly = VARIANT_FALSE;
  value->Clear();
  return named->GetProperty(CComBSTR(name), &readOnly, value);
}

}  // namespace

// Compares the item on the reversal data with the item on the new data, so the rows must have been
// applied to both before. A detail moving from item 3 to item 5 has item 3 re-indexed with the old
// data, then item 5 with the new data. One that stays on item 3 does neither.
HRESULT CCCOTransactionHandler::_UpdateCommitmentItemStructure() {
  static constexpr char kMethod[] = "CCCOTransactionHandler::_UpdateCommitmentItemStructure";
  try {
    short newItem = 0, oldItem = 0;
    double amount = 0, units = 0;
    CComBSTR description, job;
    HRESULT hr = S_OK;
    if (FAILED(hr = jcNew_->get_CommitmentItem(&newItem)) || FAILED(hr = jcNew_->get_Amount(&amount)) ||
        FAILED(hr = jcNew_->get_Units(&units)) || FAILED(hr = jcNew_->get_Description(&description)) ||
        FAILED(hr = jcNew_->get_Job(&job)) || FAILED(hr = jcOld_->get_CommitmentItem(&oldItem)))
      return hr;
    long index = 0;
    // Item 0 means the detail had none, so there is nothing to leave. The old item comes first,
    // and a failure here returns before the new one is touched.
    if (oldItem != 0 && oldItem != newItem) {
      hr = ReindexItem(oldItem, jcOld_,
                       "CCCOTransactionHandler::_UpdateCommitmentItemStructure() - UpdateCommitmentItemCCOIndexes() - "
                       "Update CI.",
                       &index);
      if (FAILED(hr)) return hr;
    }
    const bool hasJob = job.Length() != 0;
    // With an item number, joining means that the number changed. Without one, an amount alone
    // calls for an item, while units or a description count only together with a job: amount 0, 5
    // units and no job makes no item.
    const bool joining = newItem != 0 ? newItem != oldItem
                                      : !IsZero(amount) || (hasJob && !IsZero(units)) ||
                                            (hasJob && description.Length() != 0);
    if (!joining) return S_OK;
    // The variable may still hold the old item's index; clearing it means that a nonzero value
    // below comes from this call.
    index = 0;
    hr = ReindexItem(newItem, jcNew_,
                     "CCCOTransactionHandler::_UpdateCommitmentItemStructure() - UpdateCommitmentItemCCOIndexes() - "
                     "Create/Change CI.",
                     &index);
    // An index of 0 leaves nothing to link. That is also the outcome when there is no manager,
    // since ReindexItem then succeeds without setting it.
    if (FAILED(hr) || index == 0) return hr;
    long detailId = 0;
    short item = 0;
    // The item is read again instead of reusing newItem: when that was 0, the manager may have put
    // the number of the item it made on the data.
    if (FAILED(hr = jcNew_->get_CCODDocumentID(&detailId)) || FAILED(hr = jcNew_->get_CommitmentItem(&item)))
      return hr;
    // The latest item the manager answered is the one the detail now uses.
    commitmentItemLinks_[detailId] = CommitmentItemLink{item, index};
    return S_OK;
  } catch (...) {
    return Report(E_ABORT, "CCCOTransactionHandler::_UpdateCommitmentItemStructure()", kMethod);
  }
}

// Asks the manager to re-index `item` with `data`, naming the change order
// and detail that share it when the sharing found one; with item 0 the
// manager makes an item for the data.
HRESULT CCCOTransactionHandler::ReindexItem(short item, Costledge::IJCTransactionData* data,
                                            const char* failureText, long* itemIndex) {
  // For item 0 nothing is counted, and the sharing keeps its starting values.
  ItemSharing sharing;
  if (item != 0)
    if (const HRESULT hr = _GetCommitmentItemUpdateStatus(item, &sharing); FAILED(hr)) return hr;
  long savedOrder = 0, savedDetail = 0;
  // The data object belongs to the caller and is used again for the transaction itself. Its own
  // change order and detail ids are therefore set aside while the manager sees those of the
  // sharer.
  const bool replace = sharing.changeOrderId != 0 || sharing.detailId != 0;
  if (replace) {
    (void)data->get_CCODocumentID(&savedOrder);
    (void)data->get_CCODDocumentID(&savedDetail);
    (void)data->put_CCODocumentID(sharing.changeOrderId);
    (void)data->put_CCODDocumentID(sharing.detailId);
  }
  // Without a manager the step counts as done, and *itemIndex keeps the value the caller gave it.
  const HRESULT hr = jcManager_ ? jcManager_->UpdateCommitmentItemCCOIndexes(sharing.status, data, itemIndex) : S_OK;
  // The ids go back before the result is looked at, so a failed call also leaves the data as it
  // was.
  if (replace) {
    (void)data->put_CCODocumentID(savedOrder);
    (void)data->put_CCODDocumentID(savedDetail);
  }
  if (FAILED(hr)) return Report(hr, failureText, "CCCOTransactionHandler::_UpdateCommitmentItemStructure");
  return S_OK;
}

// Builds the status from two independent parts: one change order (1) or several (2), plus one
// detail (4) or several (8). One saved detail in another order and one row of this order give two
// orders and two details, so 2 + 8 = 10. An item that nobody uses gives 0.
HRESULT CCCOTransactionHandler::_GetCommitmentItemUpdateStatus(short item, ItemSharing* sharing) {
  static constexpr char kMethod[] = "CCCOTransactionHandler::_GetCommitmentItemUpdateStatus";
  *sharing = ItemSharing{};
  if (item == 0) return S_OK;
  try {
    if (const HRESULT hr = _GetCommitmentDetailSetForCI(); FAILED(hr)) return hr;
    long changeOrders = 0, details = 0;
    if (const HRESULT hr = CountSavedDetailsOfItem(item, &changeOrders, &details, sharing); FAILED(hr)) return hr;
    // Once both counts are above one the status cannot change any more, and the handler's own rows
    // need no look.
    if (changeOrders <= 1 || details <= 1) {
      long key = 0;
      const long own = map_.FindIndex(TRAN_GROUPTYPE_CCO, TRAN_ITEMTYPE_COMMITMENT_CHANGE_ORDER,
                                      TRAN_PROPTYPE_COMMITMENT_ITEM, CComVariant(item), &key);
      // The result of FindIndex is used as the number of this order's details on the item. However
      // many they are, they add a single change order, which the saved set cannot have counted
      // because its filter leaves this order out.
      if (own != 0) {
        ++changeOrders;
        details += own;
        if (details == 1 && key != 0) sharing->detailId = key;
        // The order id is looked up only when this one row is the item's sole user. Without a
        // VT_I4 value under that key, changeOrderId stays as it was.
        CComVariant order;
        if (changeOrders == 1 && own == 1 &&
            map_.GetNewValue(key, TRAN_GROUPTYPE_CCO, TRAN_ITEMTYPE_COMMITMENT_CHANGE_ORDER, TRAN_PROPTYPE_CCO_DOC_ID,
                             &order) &&
            order.vt == VT_I4)
          sharing->changeOrderId = order.lVal;
      }
    }
    sharing->status += changeOrders == 1 ? kOneChangeOrder : changeOrders > 1 ? kSeveralChangeOrders : 0;
    sharing->status += details == 1 ? kOneDetail : details > 1 ? kSeveralDetails : 0;
    return S_OK;
  } catch (...) {
    return Report(E_ABORT, "CCCOTransactionHandler::_GetCommitmentItemUpdateStatus()", kMethod);
  }
}

// Walks the saved details of the commitment's other change orders, counting
// those of `item` and the change orders they belong to; stops once both
// counts pass one.
HRESULT CCCOTransactionHandler::CountSavedDetailsOfItem(short item, long* changeOrders, long* details,
                                                        ItemSharing* sharing) {
  *changeOrders = 0;
  *details = 0;
  if (!commitmentDetails_) return S_OK;
  long status = 0;
  CComPtr<vyMiddleLayerBusiness::IPersistentObjectIterator> iterator;
  if (const HRESULT hr = commitmentDetails_->Begin(&status, &iterator); FAILED(hr)) return hr;
  // A set that begins without an iterator has nothing to walk, and both counts stay 0.
  if (!iterator) return S_OK;
  // IsValid is asked before each object, so nothing is read from an empty set or past the last
  // detail.
  for (VARIANT_BOOL valid = VARIANT_FALSE; SUCCEEDED(iterator->IsValid(&valid)) && valid == VARIANT_TRUE;) {
    CComPtr<vyMiddleLayerBusiness::IPersistentObject> detail;
    if (FAILED(iterator->get_Object(&detail)) || !detail) return E_FAIL;
    CComVariant itemOf, order, id;
    HRESULT hr = ReadNamed(detail, u"CommitmentItem", &itemOf);
    if (FAILED(hr)) return hr;
    if (AsLong(itemOf) == item) {
      ++*details;
      if (FAILED(hr = ReadNamed(detail, u"CommitmentCOID", &order))) return hr;
      // Comparing with the last recorded order is enough: a second order always brings at least a
      // second detail, and the walk stops right there. Details of orders 7, 7 and 9 end with two
      // orders and three details.
      if (AsLong(order) != sharing->changeOrderId) {
        sharing->changeOrderId = AsLong(order);
        ++*changeOrders;
        if (SUCCEEDED(ReadNamed(detail, u"ID", &id))) sharing->detailId = AsLong(id);
      }
    }
    if (*changeOrders > 1 && *details > 1) break;
    VARIANT_BOOL moved = VARIANT_FALSE;
    if (FAILED(hr = iterator->Next(&moved))) return hr;
  }
  return S_OK;
}

// The set is stored in commitmentDetails_ only after LoadSet has succeeded, so a failed attempt
// leaves the member null and the next call tries again. Later calls return at once and keep the
// filter built from the first call's data.
HRESULT CCCOTransactionHandler::_GetCommitmentDetailSetForCI() {
  static constexpr char kMethod[] = "CCCOTransactionHandler::_GetCommitmentDetailSetForCI";
  if (commitmentDetails_) return S_OK;
  try {
    CComBSTR commitment;
    long changeOrderId = 0;
    (void)jcNew_->get_Commitment(&commitment);
    (void)jcNew_->get_CCODocumentID(&changeOrderId);
    // Commitment and order id are taken from the same side, so that they belong together. If
    // either is missing on the new data, both are read from the old.
    if (commitment.Length() == 0 || changeOrderId == 0) {
      // Emptied before its address is passed on again, since the out-parameter would overwrite the
      // held string without freeing it.
      commitment.Empty();
      (void)jcOld_->get_Commitment(&commitment);
      (void)jcOld_->get_CCODocumentID(&changeOrderId);
    }
    CComQIPtr<IObjectFactory> factory(GetFactoryManager());
    if (!factory) return E_FAIL;
    CComPtr<vyMiddleLayerBusiness::IPersistentObjectSet> set;
    HRESULT hr = factory->CreateObject(CLSID_LightCommitmentCODetailMemoryContainer,
                                       IIDOf<vyMiddleLayerBusiness::IPersistentObjectSet>,
                                       reinterpret_cast<void**>(&set));
    if (FAILED(hr)) return hr;
    if (FAILED(hr = set->put_ObjectCategory(1))) return hr;
    CComPtr<vyMiddleLayer::IFilterItemCollection> filter;
    CComPtr<vyMiddleLayer::IFilterItem> byCommitment, notThisOrder;
    if (FAILED(hr = factory->CreateObject(vyMiddleLayer::CLSID_FilterItemCollection,
                                          IIDOf<vyMiddleLayer::IFilterItemCollection>,
                                          reinterpret_cast<void**>(&filter))) ||
        FAILED(hr = factory->CreateObject(vyMiddleLayer::CLSID_FilterItem, IIDOf<vyMiddleLayer::IFilterItem>,
                                          reinterpret_cast<void**>(&byCommitment))) ||
        FAILED(hr = factory->CreateObject(vyMiddleLayer::CLSID_FilterItem, IIDOf<vyMiddleLayer::IFilterItem>,
                                          reinterpret_cast<void**>(&notThisOrder))))
      return hr;
    long added = 0;
    (void)byCommitment->Reset();
    if (FAILED(hr = byCommitment->put_PropertyName(CComBSTR(u"Commitment"))) ||
        FAILED(hr = byCommitment->put_Operation(kFilterEqual)) ||
        FAILED(hr = byCommitment->put_Value(CComVariant(commitment))) || FAILED(hr = filter->Add(byCommitment, &added)))
      return hr;
    (void)notThisOrder->Reset();
    // Leaves this order's saved details out. They are counted from the handler's rows, so having
    // them in the set too would count them twice.
    if (FAILED(hr = notThisOrder->put_JoinType(kJoinAnd)) ||
        FAILED(hr = notThisOrder->put_PropertyName(CComBSTR(u"CommitmentCOID"))) ||
        FAILED(hr = notThisOrder->put_Operation(kFilterNotEqual)) ||
        FAILED(hr = notThisOrder->put_Value(CComVariant(changeOrderId))) || FAILED(hr = filter->Add(notThisOrder, &added)))
      return hr;
    CComQIPtr<vyMiddleLayerBusiness::ISupportMemorySet> memorySet(set.p);
    if (!memorySet) return ReportModuleError<ICCOTransactionHandler>(E_FAIL, kFailedToQueryInterface, kMethod);
    // Starts at the value that is tested as failure below, so a LoadSet that never sets it counts
    // as not loaded.
    long lockStatus = 1;
    hr = memorySet->LoadSet(0, filter, nullptr, &lockStatus);
    if (lockStatus == 1)
      return Report(E_FAIL, "CCCOTransactionHandler::_GetCommitmentDetailSetForCI() - Can't load set.", kMethod);
    if (FAILED(hr)) return Report(hr, "CCCOTransactionHandler::_GetCommitmentDetailSetForCI() - LoadSet()", kMethod);
    commitmentDetails_ = set;
    return S_OK;
  } catch (...) {
    return Report(E_ABORT, "CCCOTransactionHandler::_GetCommitmentDetailSetForCI()", kMethod);
  }
}
