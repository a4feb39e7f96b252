// What the handler asks of job costing and contracts while it builds
// transactions: its transaction and look-up objects, the cost type of a
// cost code or standard category (whether it tracks units, and which
// contract cost-type amount a revenue amount belongs to), and the extra of a
// contract item.
#include "business/shared/CETransactionHandler.h"

#include "core/datafiles/datafilemanagerhelper.h"
#include "core/suite/qzjcapcontrols.h"
#include "core/suite/qzsuitemanager.h"
#include "suite/CostrailLookups.h"
#include "suite/Pactrail.h"
#include "com/runtime.h"
#include "suite/vyComUtils.h"
#include "business/shared/CostTypeLookup.h"
#include "business/shared/TransactionValues.h"

using namespace costtypelookup;
using namespace transactionvalues;

namespace {

// The contract-item look-up's data-file group.
constexpr short kContractItemFileGroup = 31111;

// An object that already exists is left alone and counts as success, which lets _Init be called
// again without losing its objects. The factory must not be null.
template <class I>
HRESULT Create(IObjectFactory* factory, const CLSID& clsid, CComPtr<I>& made) {
  if (made) return S_OK;
  return factory->CreateObject(clsid, IIDOf<I>, reinterpret_cast<void**>(&made));
}

}  // namespace

HRESULT CCETransactionHandler::_Init() {
  static constexpr char kMethod[] = "CCETransactionHandler::_Init";
  try {
    CComPtr<IObjectFactory> factory = qzVYOrmoSuiteManager::GetFactory();
    // Without a factory nothing is made, and this still counts as success.
    if (!factory) return S_OK;
    struct Made {
      HRESULT hr;
      const char* text;
    };
    // All four Create calls run in order while the array is being filled, before any result is
    // looked at. If the first fails, the other three are still tried, and the loop then reports
    // the first failure. The contract entries yield S_OK and leave their pointers null when
    // contracts are not installed.
    const Made made[] = {
        {Create(factory, Costledge::CLSID_JCTransactionData, jcOld_),
         "CCETransactionHandler::_Init() - Cannot create m_spJCTransactionDataOld."},
        {Create(factory, Costledge::CLSID_JCTransactionData, jcNew_),
         "CCETransactionHandler::_Init() - Cannot create m_spJCTransactionDataNew."},
        {contractsInstalled_ ? Create(factory, Costledge::CLSID_CNTransactionData, cnOld_) : S_OK,
         "CCETransactionHandler::_Init() - Cannot create m_spCNTransactionDataOld."},
        {contractsInstalled_ ? Create(factory, Costledge::CLSID_CNTransactionData, cnNew_) : S_OK,
         "CCETransactionHandler::_Init() - Cannot create m_spCNTransactionDataNew."},
    };
    for (const Made& step : made)
      if (FAILED(step.hr)) return Report(step.hr, step.text, kMethod);
    Costrail::CategoryUsage usage{};
    if (const HRESULT hr = qzJCControls::GetCategoryUsage(&usage); FAILED(hr))
      return Report(hr, "CCETransactionHandler::_Init() -  GetCategoryUsage() failed.", kMethod);
    // Kept as a long so that CostTypeOf can compare it with the lookup constants without reading
    // the setting again.
    categoryUsage_ = static_cast<long>(usage);
    if (const HRESULT hr = Create(factory, Costrail::CLSID_JCSTDCategory, stdCategory_); FAILED(hr))
      return Report(hr, "CCETransactionHandler::_Init() - Cannot create JCSTDCategory.", kMethod);
    if (const HRESULT hr = Create(factory, Costrail::CLSID_JCCostCode, costCode_); FAILED(hr))
      return Report(hr, "CCETransactionHandler::_Init() - Cannot create JCCostCode.", kMethod);
    return S_OK;
  } catch (...) {
    return Report(E_ABORT, "CCETransactionHandler::_Init() - Caught Exception.", kMethod);
  }
}

// Readies both job-cost objects for a new transaction: descriptive fields are blanked, then the
// handler's context is stamped on. Amounts and units are the business of
// _InitializeCostTypeBuckets. Both objects must exist, since neither pointer is tested.
void CCETransactionHandler::_InitializeTransactionObjects() {
  try {
    const CComBSTR empty(u"");
    // A row sets only the fields it carries, so anything not blanked here would leak from the
    // previous transaction into the next.
    for (Costledge::IJCTransactionData* data : {jcNew_.p, jcOld_.p}) {
      (void)data->put_AddonID(0);
      (void)data->put_Category(empty);
      (void)data->put_Reference1(empty);
      (void)data->put_Reference2(empty);
      (void)data->put_Description(empty);
      (void)data->put_CostCode(empty);
      (void)data->put_Extra(empty);
    }
    // Both sides get the same job, request, change order and date, so they start out equal and
    // differ only by what the rows put in.
    for (Costledge::IJCTransactionData* data : {jcNew_.p, jcOld_.p}) {
      (void)data->put_ChangeOrderIndex(changeOrderIndex_);
      (void)data->put_Job(job_);
      (void)data->put_RequestIndex(requestIndex_);
      (void)data->put_TransactionDate(transactionDate_);
      (void)data->put_TransactionType(0);
    }
  } catch (...) {
    (void)Report(E_ABORT, "CCETransactionHandler::_InitializeTransactionObjects() - Caught Exception.",
                 "CCETransactionHandler::_InitializeTransactionObjects");
  }
}

// Zeroes the figures on both sides. _MoveContractAmountsToCorrectCostTypes fills a single
// cost-type amount and clears none, so without this an earlier amount would remain in another
// field.
void CCETransactionHandler::_InitializeCostTypeBuckets() {
  try {
    for (Costledge::IJCTransactionData* data : {jcNew_.p, jcOld_.p}) {
      (void)data->put_Amount(0.0);
      (void)data->put_UnitCost(0.0);
      (void)data->put_Units(0.0);
      (void)data->put_TransactionType(0);
      (void)data->put_DetailID(0);
    }
    for (Costledge::ICNTransactionData* data : {cnNew_.p, cnOld_.p}) {
      // The contract objects are null when contracts are not installed. The job-cost objects are
      // always needed and so are used untested.
      if (!data) continue;
      (void)data->put_Amount(0.0);
      (void)data->put_LaborAmount(0.0);
      (void)data->put_MaterialAmount(0.0);
      (void)data->put_SubcontractAmount(0.0);
      (void)data->put_EquipmentAmount(0.0);
      (void)data->put_OverheadAmount(0.0);
      (void)data->put_OtherAmount(0.0);
      (void)data->put_Retainage(0.0);
      (void)data->put_Quantity(0.0);
    }
    (void)jcNew_->put_Category(CComBSTR(u""));
    (void)jcOld_->put_Category(CComBSTR(u""));
  } catch (...) {
    (void)Report(E_ABORT, "CCETransactionHandler::_InitializeCostTypeBuckets() - Caught Exception.",
                 "CCETransactionHandler::_InitializeCostTypeBuckets");
  }
}

// Finds a cost type by standard category or by cost code, as the setting says, and keeps it while
// a send runs. Ten items sharing one cost code and extra cause one read and nine map hits.
long CCETransactionHandler::CostTypeOf(BSTR category, BSTR extra, BSTR costCode, const char* method) {
  const bool standard = categoryUsage_ == kCategoryUsageStandard;
  // Only the code that the setting uses has to be present: under the standard setting an empty
  // cost code does not matter, and otherwise an empty category does not. A missing code or look-up
  // object gives 0 and is not kept.
  if (standard ? SysStringLen(category) == 0 || !stdCategory_ : SysStringLen(costCode) == 0 || !costCode_) return 0;
  // There is no map outside a send, so the value is read each time and cannot go stale.
  if (!sendCostTypes_) return ReadCostType(standard, category, extra, costCode, method);
  // The job and the setting stay through a send.
  const std::pair<QString, QString> key = standard ? std::pair(QStringFromBSTR(category), QString())
                                                   : std::pair(QStringFromBSTR(extra), QStringFromBSTR(costCode));
  if (const auto known = sendCostTypes_->find(key); known != sendCostTypes_->end()) return known->second;
  const long type = ReadCostType(standard, category, extra, costCode, method);
  // A 0 is kept as well, so a look-up that failed is not repeated or reported again for the same
  // code during this send.
  sendCostTypes_->emplace(key, type);
  return type;
}

long CCETransactionHandler::ReadCostType(bool standard, BSTR category, BSTR extra, BSTR costCode,
                                         const char* method) {
  CComVariant key;
  if (standard) {
    if (const HRESULT hr = Criteria({{u"STDCategoryID", category}}, &key); FAILED(hr)) {
      (void)Report(hr, method, method);
      // A failure is reported but returned as 0, the same answer as finding nothing, so callers
      // need no separate error path.
      return 0;
    }
    // A standard category is looked up by its ID alone, with no job involved.
    return LoadedCostType(stdCategory_.p, key);
  }
  // A cost code is looked up by job, extra and code together. The map key in CostTypeOf can omit
  // the job only because it stays the same during a send.
  if (const HRESULT hr = Criteria({{u"JobID", job_}, {u"ExtraID", extra}, {u"CostCodeID", costCode}}, &key);
      FAILED(hr)) {
    (void)Report(hr, method, method);
    return 0;
  }
  return LoadedCostType(costCode_.p, key);
}

// Takes the codes from the transaction itself, so extra, cost code and category must be set on it
// before this is called.
bool CCETransactionHandler::_IsEstimateCostTypeTrackingUnits(Costledge::IJCTransactionData* transaction) {
  try {
    CComBSTR extra, costCode, category;
    (void)transaction->get_Extra(&extra);
    (void)transaction->get_CostCode(&costCode);
    (void)transaction->get_Category(&category);
    const long type = CostTypeOf(category, extra, costCode,
                                 "CCETransactionHandler::_IsEstimateCostTypeTrackingUnits() - Cannot CoCreate "
                                 "vyComUtils::PairCollection.");
    return TracksUnits(type);
  } catch (...) {
    (void)Report(E_ABORT, "CCETransactionHandler::_IsEstimateCostTypeTrackingUnits() - Caught Exception.",
                 "CCETransactionHandler::_IsEstimateCostTypeTrackingUnits");
    // When the cost type cannot be determined because of an exception, units count as not tracked.
    return false;
  }
}

// Gives one side's job-cost transaction the extra of its contract item, then sorts the contract
// amount under its cost type. With no contract or no contract item, both transactions are left
// untouched.
HRESULT CCETransactionHandler::_ApplyCNBusinessRules(EnumTransactionMode side, BSTR costCode) {
  if (!contractsInstalled_) return S_OK;
  try {
    Costledge::ICNTransactionData* cn = CN(side);
    // The reversal belongs to the contract the amounts were on before, so any side but the new one
    // uses the old contract.
    const CComVariant& contract = side == TRANS_NEW_DATA ? newContract_ : oldContract_;
    if (!cn || contract.vt != VT_BSTR || SysStringLen(contract.bstrVal) == 0) return S_OK;
    CComBSTR item;
    (void)cn->get_ContractItem(&item);
    if (item.Length() == 0) return S_OK;
    CComBSTR extra(u"");
    // A failed look-up falls back to an empty extra and processing goes on. The extra has to be
    // stored before the move below, which reads it back from the job-cost object to find the cost
    // type.
    if (FAILED(_GetContractItemExtra(contract.bstrVal, item, extra))) extra = CComBSTR(u"");
    (void)JC(side)->put_Extra(extra);
    (void)_MoveContractAmountsToCorrectCostTypes(side, costCode);
  } catch (...) {
    (void)Report(E_ABORT, "CCETransactionHandler::_ApplyCNBusinessRules() - Caught Exception.",
                 "CCETransactionHandler::_ApplyCNBusinessRules");
  }
  return S_OK;
}

// Answers from the kept extras if possible. Otherwise it loads the contract item through a look-up
// object made on first use and keeps the result.
HRESULT CCETransactionHandler::_GetContractItemExtra(BSTR contract, BSTR contractItem, CComBSTR& extra) {
  static constexpr char kMethod[] = "CCETransactionHandler::_GetContractItemExtra";
  extra = CComBSTR(u"");
  try {
    // The line break keeps different pairs apart: contract "A1" with item "2" and contract "A"
    // with item "12" would both be "A12" if simply joined.
    const QString cacheKey = CComBSTR(contract).ToQString() + QLatin1Char('\n') + CComBSTR(contractItem).ToQString();
    if (const auto cached = contractExtras_.find(cacheKey); cached != contractExtras_.end()) {
      extra = CComBSTR(cached->second);
      return S_OK;
    }
    if (!contractItem_) {
      // The helper and the objects stay local until all of them are ready. A failure part-way
      // leaves the members null, and the next call starts over.
      auto helper = std::make_unique<DataFileManagerHelper>(kContractItemFileGroup);
      CComPtr<IFactoryManager> clone;
      HRESULT hr = qzVYOrmoSuiteManager::CloneFactoryManager(&clone);
      if (FAILED(hr) || !clone)
        return Report(FAILED(hr) ? hr : E_FAIL, "CCETransactionHandler::_GetContractItemExtra() - CloneFactoryManager() failed.",
                      kMethod);
      (void)helper->Initialize(clone, 0);
      // A missing factory is turned into E_FAIL below, so it takes the same error path as a failed
      // creation.
      CComPtr<IObjectFactory> factory = helper->FetchObjectFactory();
      CComPtr<Pactrail::IContractItem> item;
      hr = factory ? factory->CreateObject(Pactrail::CLSID_ContractItem, IIDOf<Pactrail::IContractItem>,
                                           reinterpret_cast<void**>(&item))
                   : E_FAIL;
      CComQIPtr<vyMiddleLayerBusiness::IPersistentObject> loader(item.p);
      if (FAILED(hr) || !item || !loader)
        return Report(FAILED(hr) ? hr : E_FAIL, "CCETransactionHandler::_GetContractItemExtra() - Cannot create m_spContractItemPO.",
                      kMethod);
      // The three members are set together, which is why testing contractItem_ alone is enough to
      // know that the loader is there too.
      dataFileManagerHelper_ = std::move(helper);
      contractItem_ = item;
      contractItemLoader_ = loader;
    }
    CComVariant key;
    if (const HRESULT hr = Criteria({{u"contractId", contract}, {u"contractItemId", contractItem}}, &key); FAILED(hr))
      return Report(hr, "CCETransactionHandler::_GetContractItemExtra() - Cannot create PairCollection.", kMethod);
    // Load fills the shared look-up object with this item, replacing the previous one, so it must
    // come before get_cniExtra.
    if (const HRESULT hr = contractItemLoader_->Load(key); FAILED(hr))
      return Report(hr, "CCETransactionHandler::_GetContractItemExtra() - m_spPOObject->Load() Failed.", kMethod);
    CComBSTR found;
    if (const HRESULT hr = contractItem_->get_cniExtra(&found); FAILED(hr))
      return Report(hr, "CCETransactionHandler::_GetContractItemExtra() - get_cniExtra() Failed.", kMethod);
    // Reached only after a successful load. Failures are not kept, unlike in CostTypeOf, so the
    // next request for the same item tries again.
    contractExtras_[cacheKey] = found.ToQString();
    // A null string from the look-up becomes an empty one, so callers receive a real string either
    // way.
    extra = found.Length() ? found : CComBSTR(u"");
    return S_OK;
  } catch (...) {
    return Report(E_ABORT, "CCETransactionHandler::_GetContractItemExtra() - Caught Exception.", kMethod);
  }
}

// Copies the contract amount into the field of its cost type and leaves the total as it is: an
// amount of 250 on a labor cost type gives a LaborAmount of 250, with Amount still 250. Category
// and extra come from the same side's job-cost object and must be set first.
HRESULT CCETransactionHandler::_MoveContractAmountsToCorrectCostTypes(EnumTransactionMode side, BSTR costCode) {
  static constexpr char kMethod[] = "CCETransactionHandler::_MoveContractAmountsToCorrectCostTypes";
  if (!contractsInstalled_) return S_OK;
  try {
    Costledge::ICNTransactionData* cn = CN(side);
    if (!cn) return S_OK;
    CComBSTR category, extra;
    double amount = 0;
    (void)JC(side)->get_Category(&category);
    (void)JC(side)->get_Extra(&extra);
    (void)cn->get_Amount(&amount);
    // A zero amount has nothing to place, so the cost type look-up is spared.
    if (IsZero(amount)) return S_OK;
    switch (CostTypeOf(category, extra, costCode,
                       "CCETransactionHandler::_MoveContractAmountsToCorrectCostTypes() - Cannot CoCreate "
                       "vyComUtils::PairCollection.")) {
      case kLabor: return cn->put_LaborAmount(amount);
      case kMaterial: return cn->put_MaterialAmount(amount);
      case kSubcontract: return cn->put_SubcontractAmount(amount);
      case kEquipment: return cn->put_EquipmentAmount(amount);
      case kOverhead: return cn->put_OverheadAmount(amount);
      case kOther: return cn->put_OtherAmount(amount);
      // A cost type that is none of these, or was not found, is not an error: the amount then
      // stands in the total only.
      default: return S_OK;
    }
  } catch (...) {
    return Report(E_ABORT, "CCETransactionHandler::_MoveContractAmountsToCorrectCostTypes() - Caught Exception.",
                  kMethod);
  }
}
