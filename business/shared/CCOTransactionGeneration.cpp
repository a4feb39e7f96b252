// The generation of one commitment change-order detail's transactions: the
// passes over its rows, the values each row puts on the reversal and new
// transaction objects, the transaction types, the units and non-costed tax,
// the no-op test and the hand-over to the job-cost manager.
#include "business/shared/CCOTransactionHandler.h"

#include "business/framework/MiddleLayerMessages.h"
#include "business/shared/CostTypeLookup.h"
#include "business/shared/TransactionValues.h"
#include "core/suite/qzjcapcontrols.h"
#include "core/suite/qzsuitemanager.h"
#include "core/utils/qzutils.h"
#include "suite/CostrailLookups.h"
#include "vycommon/decimalround.h"

#include <cmath>

using namespace transactionvalues;

namespace {

// Job-cost transaction types of commitment changes.
constexpr long kPendingCommitmentChange = 8;
constexpr long kApprovedCommitmentChange = 9;

// Gives 0 for every other status, which means "nothing to send": _SetJCTransactionType then puts
// no type, and _ProcessTransactionData drops data whose type is 0.
long TransactionTypeOf(EnumCCOTransactionStatusType status) {
  if (status == CCO_TRAN_STATUS_APPROVED_REVISE_COMMITMENT) return kApprovedCommitmentChange;
  if (status == CCO_TRAN_STATUS_PENDING) return kPendingCommitmentChange;
  return 0;
}

// An amount in whole cents, rounded as the amount it stands for.
long Cents(double amount) { return static_cast<long>(vyDecimal::Units(amount, 2)); }

// Covers the same two statuses to which TransactionTypeOf gives a type. The two must be changed
// together, or EndPass would stop a status that has a type or let one through that has none.
bool SentUnder(EnumCCOTransactionStatusType status) {
  return status == CCO_TRAN_STATUS_PENDING || status == CCO_TRAN_STATUS_APPROVED_REVISE_COMMITMENT;
}

// Leaves an object made earlier in place, so _Init can run before every generation while the
// handler keeps working on the same objects.
template <class I>
HRESULT CreateOnce(IObjectFactory* factory, const CLSID& clsid, CComPtr<I>& made) {
  if (made) return S_OK;
  return factory->CreateObject(clsid, IIDOf<I>, reinterpret_cast<void**>(&made));
}

}  // namespace

// The pointer is borrowed; the handler's member keeps the reference. Any mode other than
// TRANS_NEW_DATA gives the reversal object.
Costledge::IJCTransactionData* CCCOTransactionHandler::Data(EnumTransactionMode mode) const {
  return mode == TRANS_NEW_DATA ? jcNew_.p : jcOld_.p;
}

HRESULT CCCOTransactionHandler::_Init() {
  static constexpr char kMethod[] = "CCCOTransactionHandler::_Init";
  try {
    CComQIPtr<IObjectFactory> factory(GetFactoryManager());
    // Without a factory _Init still succeeds. If the transaction objects were never made,
    // _GenerateTransactionData finds them missing and reports that.
    if (!factory) return S_OK;
    if (const HRESULT hr = CreateOnce(factory.p, Costledge::CLSID_JCTransactionData, jcOld_); FAILED(hr))
      return Report(hr, "CCCOTransactionHandler::_Init() - Cannot create m_spJCTransactionDataOld.", kMethod);
    if (const HRESULT hr = CreateOnce(factory.p, Costledge::CLSID_JCTransactionData, jcNew_); FAILED(hr))
      return Report(hr, "CCCOTransactionHandler::_Init() - Cannot create m_spJCTransactionDataNew.", kMethod);
    Costrail::CategoryUsage usage{};
    if (const HRESULT hr = qzJCControls::GetCategoryUsage(&usage); FAILED(hr))
      return Report(hr, "CCCOTransactionHandler::_Init() -  GetCategoryUsage() failed.", kMethod);
    // Read anew for each generation. It decides in _IsCostTypeTrackingUnits whether the cost type
    // is looked up by standard category or by cost code.
    categoryUsage_ = static_cast<long>(usage);
    if (const HRESULT hr = CreateOnce(factory.p, Costrail::CLSID_JCSTDCategory, stdCategory_); FAILED(hr))
      return Report(hr, "CCCOTransactionHandler::_Init() - Cannot create JCSTDCategory.", kMethod);
    if (const HRESULT hr = CreateOnce(factory.p, Costrail::CLSID_JCCostCode, costCode_); FAILED(hr))
      return Report(hr, "CCCOTransactionHandler::_Init() - Cannot create JCCostCode.", kMethod);
    // When payablesInstalled_ is not set, no tax group list is made here; while taxGroups_ is
    // null, _CalcNonCostedTax settles on 0.
    if (payablesInstalled_)
      if (const HRESULT hr = CreateOnce(factory.p, Costrail::CLSID_JCTaxGroupList, taxGroups_); FAILED(hr))
        return Report(hr, "CCCOTransactionHandler::_Init() - Cannot create Tax Groups interface.", kMethod);
    return S_OK;
  } catch (...) {
    return Report(E_ABORT, "CCCOTransactionHandler::_Init() - Caught Exception.", kMethod);
  }
}

// The two data objects are kept from one detail to the next. Without the reset, a property not
// reported for this detail would still carry the previous detail's value.
void CCCOTransactionHandler::_InitializeTransactionObjects() {
  (void)jcNew_->Reset();
  (void)jcOld_->Reset();
}

// Turns the rows of one detail into at most one new and one reversal transaction per sending pass.
// The data objects are cleared once, before the passes and not between them, so what the first
// pass puts on them from the rows for every group is still there when the next pass adds its own
// group and sends.
HRESULT CCCOTransactionHandler::_GenerateTransactionData(long key, const TransactionItemList& rows, BSTR* warnings) {
  static constexpr char kMethod[] = "CCCOTransactionHandler::_GenerateTransactionData";
  try {
    if (const HRESULT hr = _Init(); FAILED(hr))
      return Report(hr, "CCCOTransactionHandler::_GenerateTransactionData() - Cannot initailze interfaces.", kMethod);
    if (key == 0)
      return Report(E_INVALIDARG, "CCCOTransactionHandler::_GenerateTransactionData() - Key ID Required.", kMethod);
    if (!jcNew_ || !jcOld_)
      return Report(E_INVALIDARG, "CCCOTransactionHandler::_GenerateTransactionData() - No Transaction Objects.",
                    kMethod);
    _InitializeTransactionObjects();
    // A copy, because RunPass erases the rows it has applied and the caller's list must stay
    // whole.
    TransactionItemList working = rows;
    for (bool first = true; !working.empty(); first = false)
      if (const HRESULT hr = RunPass(key, working, first, warnings); FAILED(hr)) return hr;
    return S_OK;
  } catch (...) {
    return Report(E_ABORT, "CCCOTransactionHandler::_GenerateTransactionData() - Caught Exception.", kMethod);
  }
}

// Puts the values that do not come from rows. It runs before the rows of the pass are applied, so
// a vendor or detail id reported in that pass replaces the one put here. An empty vendor is not
// put, which leaves the value on the object alone.
HRESULT CCCOTransactionHandler::PutPassContext(long key) {
  HRESULT hr = S_OK;
  if (newVendor_.Length() != 0 && FAILED(hr = jcNew_->put_APVendor(newVendor_))) return hr;
  if (oldVendor_.Length() != 0 && FAILED(hr = jcOld_->put_APVendor(oldVendor_))) return hr;
  if (FAILED(hr = jcOld_->put_TransactionDate(transactionDate_))) return hr;
  if (FAILED(hr = jcNew_->put_TransactionDate(transactionDate_))) return hr;
  (void)jcOld_->put_CCODDocumentID(key);
  (void)jcNew_->put_CCODDocumentID(key);
  return S_OK;
}

// A pass applies the rows of one group.  The first pass takes the rows
// reported for every group; the details report under their own group, so
// their one sending pass is the second.
HRESULT CCCOTransactionHandler::RunPass(long key, TransactionItemList& working, bool firstPass, BSTR* warnings) {
  static constexpr char kMethod[] = "CCCOTransactionHandler::_GenerateTransactionData";
  if (const HRESULT hr = PutPassContext(key); FAILED(hr)) return hr;
  // From the second pass on, the group comes from the front row, so at least that row is taken.
  // With no rows for every group the first pass takes nothing, and the second starts with the same
  // list.
  const long group = firstPass ? TRAN_GROUPTYPE_ALL : working.front().group;
  if (working.front().itemType != TRAN_ITEMTYPE_COMMITMENT_CHANGE_ORDER)
    return Report(E_INVALIDARG, "CCCOTransactionHandler::_GenerateTransactionData() - Invalid Item Type.", kMethod);
  if (const HRESULT hr = _SetJCTransactionType(); FAILED(hr))
    return Report(hr, "CCCOTransactionHandler::_GenerateTransactionData() - Invalid trantype.", kMethod);
  // A row of the pass's group leaves the list whether or not its property
  // is one a commitment change applies, so that every generation ends.
  for (auto row = working.begin(); row != working.end();) {
    // erase hands back the row after the erased one, so the iterator is advanced by hand only past
    // rows that stay.
    if (row->group != group) {
      ++row;
      continue;
    }
    ApplyRow(*row);
    row = working.erase(row);
  }
  // The first pass only collects values; units, tax, items and sending wait until a group of its
  // own has been applied.
  return group == TRAN_GROUPTYPE_ALL ? S_OK : EndPass(warnings);
}

// Each side gets the type of its own status, because a reversal has to take back what was sent
// under the old one. A detail going from pending to approved reverses with type 8 and sends with
// type 9.
HRESULT CCCOTransactionHandler::_SetJCTransactionType() {
  try {
    if (const long type = TransactionTypeOf(newStatus_)) (void)jcNew_->put_TransactionType(type);
    if (const long type = TransactionTypeOf(oldStatus_)) (void)jcOld_->put_TransactionType(type);
    return S_OK;
  } catch (...) {
    return Report(E_ABORT, "CCCOTransactionHandler::_SetJCTransactionType() - Exception",
                  "CCCOTransactionHandler::_SetJCTransactionType");
  }
}

// Sets the sign rule that the later steps rely on: numbers that add up go negated on the reversal
// object, while texts, ids and the item go unchanged. An amount changed from 100 to 150 becomes
// -100 on the reversal and 150 on the new object, a net change of 50.
void CCCOTransactionHandler::ApplyRow(const TransactionItem& row) {
  // Puts the old value on the reversal object and the new value on the new
  // object, each only when it was reported.
  const auto both = [&](auto put) {
    if (Present(row.oldValue)) put(jcOld_.p, row.oldValue, true);
    if (Present(row.newValue)) put(jcNew_.p, row.newValue, false);
  };
  const auto negated = [](double value, bool reversal) { return reversal ? -value : value; };
  using Data = Costledge::IJCTransactionData;
  switch (row.propertyType) {
    case TRAN_PROPTYPE_COST_CODE:
      both([](Data* d, const VARIANT& v, bool) { (void)d->put_CostCode(AsText(v)); });
      break;
    case TRAN_PROPTYPE_CATEGORY:
      both([](Data* d, const VARIANT& v, bool) { (void)d->put_Category(AsText(v)); });
      break;
    case TRAN_PROPTYPE_DESCRIPTION:
      both([](Data* d, const VARIANT& v, bool reversal) {
        CComBSTR text = AsText(v);
        // The mark goes in front of the reversal's text alone, so the two entries of one change
        // can be told apart.
        if (reversal) text = CComBSTR(QString::fromUtf16(kReversalMark) + text.ToQString());
        (void)d->put_Description(text);
      });
      break;
    case TRAN_PROPTYPE_EXTRA:
      both([](Data* d, const VARIANT& v, bool) { (void)d->put_Extra(AsText(v)); });
      break;
    case TRAN_PROPTYPE_UNIT_COST:
      // Unit cost and units keep all their decimals, unlike the amounts and taxes, which are
      // rounded to two places.
      both([&](Data* d, const VARIANT& v, bool reversal) { (void)d->put_UnitCost(negated(AsDouble(v), reversal)); });
      break;
    case TRAN_PROPTYPE_UNITS:
      both([&](Data* d, const VARIANT& v, bool reversal) { (void)d->put_Units(negated(AsDouble(v), reversal)); });
      break;
    case TRAN_PROPTYPE_UNIT_DESCRIPTION:
      both([](Data* d, const VARIANT& v, bool) { (void)d->put_UnitDescription(AsText(v)); });
      break;
    case TRAN_PROPTYPE_JOB:
      both([](Data* d, const VARIANT& v, bool) { (void)d->put_Job(AsText(v)); });
      break;
    case TRAN_PROPTYPE_NON_COSTED_TAX:
      // What the detail last sent goes back exactly; the new side is
      // computed at the end of the pass.
      if (Present(row.oldValue)) (void)jcOld_->put_NonCostedTax(-Round(AsDouble(row.oldValue), 2));
      break;
    case TRAN_PROPTYPE_TAX_AMONUT:
      both([&](Data* d, const VARIANT& v, bool reversal) {
        (void)d->put_TaxAmount(negated(Round(AsDouble(v), 2), reversal));
      });
      break;
    case TRAN_PROPTYPE_AP_VENDOR:
      both([](Data* d, const VARIANT& v, bool) { (void)d->put_APVendor(AsText(v)); });
      break;
    case TRAN_PROPTYPE_COMMITMENT_ITEM:
      both([](Data* d, const VARIANT& v, bool) { (void)d->put_CommitmentItem(static_cast<short>(AsLong(v))); });
      break;
    case TRAN_PROPTYPE_COMMITMENT:
      both([](Data* d, const VARIANT& v, bool) { (void)d->put_Commitment(AsText(v)); });
      break;
    case TRAN_PROPTYPE_AMOUNT:
      both([&](Data* d, const VARIANT& v, bool reversal) {
        (void)d->put_Amount(negated(Round(AsDouble(v), 2), reversal));
      });
      break;
    case TRAN_PROPTYPE_CCO_DOC_ID:
      both([](Data* d, const VARIANT& v, bool) { (void)d->put_CCODocumentID(AsLong(v)); });
      break;
    case TRAN_PROPTYPE_CCOD_DOC_ID:
      both([](Data* d, const VARIANT& v, bool) { (void)d->put_CCODDocumentID(AsLong(v)); });
      break;
    case TRAN_PROPTYPE_CCOD_TAX_GROUP_ID:
      both([](Data* d, const VARIANT& v, bool) { (void)d->put_TaxGroupID(AsText(v)); });
      break;
    default:
      break;  // not part of a commitment change
  }
}

// Settles the values first and sends last. Tax and units must be final before the later steps,
// since the item structure looks at the units and both the no-op test and the sending read units
// and tax.
HRESULT CCCOTransactionHandler::EndPass(BSTR* warnings) {
  static constexpr char kMethod[] = "CCCOTransactionHandler::_GenerateTransactionData";
  if (const HRESULT hr = _CalcNonCostedTax(TRANS_NEW_DATA); FAILED(hr))
    return Report(hr, "CCCOTransactionHandler::_GenerateTransactionData() - Cannot calculate the Non-Costed Tax - New date.",
                  kMethod);
  if (const HRESULT hr = _VerifyUnits(); FAILED(hr))
    return Report(hr, "CCCOTransactionHandler::_GenerateTransactionData() - Cannot verify units.", kMethod);
  // Stands before the status test, so commitment items are kept in step even for a detail whose
  // statuses send nothing.
  if (const HRESULT hr = _UpdateCommitmentItemStructure(); FAILED(hr)) return hr;
  // One side with a sent status is enough to go on: a detail that leaves the pending status for an
  // unsent one still has its old transaction to take back.
  if (!SentUnder(oldStatus_) && !SentUnder(newStatus_)) return S_OK;
  if (_IsJCTransactionNoOp()) return S_OK;
  // The new side goes first, and a failure there returns with the reversal unsent. Either side can
  // drop out by itself inside _ProcessTransactionData.
  if (const HRESULT hr = _ProcessTransactionData(TRANS_NEW_DATA, warnings); FAILED(hr))
    return Report(hr, "CCCOTransactionHandler::_GenerateTransactionData() - Process New JC Transaction Failed.",
                  kMethod);
  if (const HRESULT hr = _ProcessTransactionData(TRANS_REVERSAL_DATA, warnings); FAILED(hr))
    return Report(hr, "CCCOTransactionHandler::_GenerateTransactionData() - Process JC Reversal Transaction Failed.",
                  kMethod);
  return S_OK;
}

// Sends one side, or succeeds without sending when that side has nothing to say: neither job nor
// amount, no manager, no transaction type, or all five numbers zero. A detail with no old values
// therefore sends just its new side.
HRESULT CCCOTransactionHandler::_ProcessTransactionData(EnumTransactionMode mode, BSTR* warnings) {
  static constexpr char kMethod[] = "CCCOTransactionHandler::_ProcessTransactionData";
  try {
    Costledge::IJCTransactionData* data = Data(mode);
    CComBSTR job;
    double amount = 0, units = 0, unitCost = 0, nonCostedTax = 0, taxAmount = 0;
    long type = 0, detailId = 0;
    (void)data->get_Job(&job);
    (void)data->get_Amount(&amount);
    // A job alone is enough to pass here, so a row with units but no amount still reaches the test
    // of all five numbers below.
    if (job.Length() == 0 && IsZero(amount)) return S_OK;
    if (const HRESULT hr = data->get_CCODDocumentID(&detailId); FAILED(hr)) return hr;
    (void)data->get_Units(&units);
    (void)data->get_UnitCost(&unitCost);
    (void)data->get_NonCostedTax(&nonCostedTax);
    (void)data->get_TaxAmount(&taxAmount);
    (void)data->get_TransactionType(&type);
    const bool allZero =
        IsZero(amount) && IsZero(units) && IsZero(unitCost) && IsZero(nonCostedTax) && IsZero(taxAmount);
    if (!jcManager_ || type == 0 || allZero) return S_OK;
    CComBSTR said;
    if (const HRESULT hr = jcManager_->ProcessTransaction(data, &said); FAILED(hr))
      return Report(hr, "CCCOTransactionHandler::_ProcessTransactionData() - ProcessTransaction() failed.", kMethod);
    AddWarnings(warnings, said);
    // Reached only after the manager accepted the data, so sides that were skipped or refused are
    // not counted.
    ++transactionsSent_;
    // The latest tax sent is the one a later reversal must take back.
    if (mode == TRANS_NEW_DATA) nonCostedTaxesSent_[detailId] = nonCostedTax;
    return S_OK;
  } catch (...) {
    return ReportMiddleLayerError<ICCOTransactionHandler>(E_ABORT, vyMiddleLayerMessage::kUnexpectedException,
                                                          kMethod);
  }
}

// Relies on the reversal's numbers being negated: unchanged ones cancel, as -100 + 100 = 0, while
// a change from 100 to 150 leaves 50 and is sent. Types, items and texts must be equal instead.
// Description and unit description are not compared, so a change in those alone sends nothing.
bool CCCOTransactionHandler::_IsJCTransactionNoOp() {
  if (!jcNew_ || !jcOld_) return false;
  // Takes the getter as a member pointer, so one test serves all five numbers. Both sides start at
  // 0 and count as 0 if their getter sets nothing.
  const auto sumsToZero = [this](HRESULT (Costledge::IJCTransactionData::*get)(double*)) {
    double left = 0, right = 0;
    (void)(jcNew_.p->*get)(&left);
    (void)(jcOld_.p->*get)(&right);
    return IsZero(left + right);
  };
  const auto sameText = [this](HRESULT (Costledge::IJCTransactionData::*get)(BSTR*)) {
    CComBSTR left, right;
    (void)(jcNew_.p->*get)(&left);
    (void)(jcOld_.p->*get)(&right);
    return SameText(left, right);
  };
  long newType = 0, oldType = 0;
  short newItem = 0, oldItem = 0;
  (void)jcNew_->get_TransactionType(&newType);
  (void)jcOld_->get_TransactionType(&oldType);
  (void)jcNew_->get_CommitmentItem(&newItem);
  (void)jcOld_->get_CommitmentItem(&oldItem);
  using D = Costledge::IJCTransactionData;
  return sumsToZero(&D::get_Amount) && sumsToZero(&D::get_TaxAmount) && sumsToZero(&D::get_NonCostedTax) &&
         sumsToZero(&D::get_UnitCost) && sumsToZero(&D::get_Units) && sameText(&D::get_Extra) && newType == oldType &&
         sameText(&D::get_Job) && sameText(&D::get_Category) && sameText(&D::get_CostCode) && newItem == oldItem;
}

// Computes the tax for the new side only. The reversal must give back exactly what was sent, which
// ApplyRow has already put, so that mode returns without touching it; any other mode is refused.
HRESULT CCCOTransactionHandler::_CalcNonCostedTax(EnumTransactionMode mode) {
  static constexpr char kMethod[] = "CCCOTransactionHandler::_CalcNonCostedTax";
  if (mode == TRANS_REVERSAL_DATA) return S_OK;
  if (mode != TRANS_NEW_DATA) return E_INVALIDARG;
  try {
    CComBSTR group;
    double amount = 0, tax = 0;
    HRESULT hr = S_OK;
    if (FAILED(hr = jcNew_->get_TaxGroupID(&group)) || FAILED(hr = jcNew_->get_Amount(&amount)) ||
        FAILED(hr = jcNew_->get_TaxAmount(&tax)))
      return hr;
    double result = 0.0;
    // Without a tax group list, a group or an amount there is nothing to compute, and the result
    // stays 0.
    if (taxGroups_ && group.Length() != 0 && !IsZero(amount)) {
      if (FAILED(taxGroups_->Load()))
        return Report(E_FAIL, "CCCOTransactionHandler::_CalcNonCostedTax() - Cannot initialize Tax.", kMethod);
      long cents = 0;
      // The calculation works in whole cents on both ends: an amount of 125.50 goes in as 12550,
      // and an answer of 375 comes back as 3.75.
      if (FAILED(taxGroups_->GetNonCostedTax(group, Cents(amount), Cents(tax), &cents)))
        return Report(E_FAIL, "CCCOTransactionHandler::_CalcNonCostedTax() - Cannot calculate tax.", kMethod);
      result = cents == 0 ? 0.0 : Round(cents / 100.0, 2);
    }
    // Put even when it is 0, so that a tax left on the object by an earlier pass does not stay.
    return jcNew_->put_NonCostedTax(result);
  } catch (...) {
    return Report(E_ABORT, "CCCOTransactionHandler::_CalcNonCostedTax() - Exception.", kMethod);
  }
}

// Looks at the old and the new data separately, because job, cost code and category may differ
// between them: the units can be kept on one side and dropped on the other.
HRESULT CCCOTransactionHandler::_VerifyUnits() {
  static constexpr char kMethod[] = "CCCOTransactionHandler::_VerifyUnits";
  try {
    for (Costledge::IJCTransactionData* data : {jcOld_.p, jcNew_.p}) {
      double units = 0;
      if (const HRESULT hr = data->get_Units(&units); FAILED(hr)) return hr;
      bool tracking = false;
      if (const HRESULT hr = _IsCostTypeTrackingUnits(data, &tracking); FAILED(hr))
        return Report(hr, "CCCOTransactionHandler::_VerifyUnits() - failed.", kMethod);
      // Units and unit cost stand or fall together. On a cost type that tracks units, 5 units at
      // 12.50 are kept, while 0 units at 12.50 lose the unit cost as well, so it cannot make an
      // otherwise empty transaction look filled.
      if (tracking && !IsZero(units)) continue;
      HRESULT hr = S_OK;
      if (FAILED(hr = data->put_Units(0.0)) || FAILED(hr = data->put_UnitCost(0.0))) return hr;
    }
    return S_OK;
  } catch (...) {
    return Report(E_ABORT, "CCCOTransactionHandler::_VerifyUnits() - Caught Exception.", kMethod);
  }
}

// Looks up the cost type by the standard category alone or by job, extra and cost code, depending
// on categoryUsage_. When the category or cost code is empty, or its lookup object is missing, the
// answer is "not tracking" with success, and _VerifyUnits then clears the units.
HRESULT CCCOTransactionHandler::_IsCostTypeTrackingUnits(Costledge::IJCTransactionData* data, bool* tracking) {
  using namespace costtypelookup;
  static constexpr char kMethod[] = "CCCOTransactionHandler::_IsCostTypeTrackingUnits";
  *tracking = false;
  try {
    CComBSTR job, extra, costCode, category;
    (void)data->get_Job(&job);
    (void)data->get_Extra(&extra);
    (void)data->get_CostCode(&costCode);
    (void)data->get_Category(&category);
    CComVariant key;
    long type = 0;
    if (categoryUsage_ == kCategoryUsageStandard) {
      if (category.Length() == 0 || !stdCategory_) return S_OK;
      if (const HRESULT hr = Criteria({{u"STDCategoryID", category}}, &key); FAILED(hr))
        return Report(hr, "CCCOTransactionHandler::_IsCostTypeTrackingUnits() - Cannot CoCreate vyComUtils::PairCollection.",
                      kMethod);
      type = LoadedCostType(stdCategory_.p, key);
    } else {
      if (costCode.Length() == 0 || !costCode_) return S_OK;
      // Only the cost code is required; job and extra go into the criteria even when they are
      // empty.
      if (const HRESULT hr = Criteria({{u"JobID", job}, {u"ExtraID", extra}, {u"CostCodeID", costCode}}, &key);
          FAILED(hr))
        return Report(hr, "CCCOTransactionHandler::_IsCostTypeTrackingUnits() - Cannot CoCreate vyComUtils::PairCollection.",
                      kMethod);
      type = LoadedCostType(costCode_.p, key);
    }
    *tracking = TracksUnits(type);
    return S_OK;
  } catch (...) {
    return Report(E_ABORT, "CCCOTransactionHandler::_IsCostTypeTrackingUnits() - Caught Exception.", kMethod);
  }
}
