/*
 * Runs two drop-down lookups, one over contracts and one over contract items, on sets made by the
 * object factory. BuildControl makes the set, binds it to the list and installs the code
 * formatter; the form then narrows the list with SetJobFilter or SetContractFilter and calls
 * Validate on the typed text. The contract lookup judges the text by the rows of its filtered
 * list, so the job filter has to be set first. The item lookup instead loads the item from a new
 * set and can add a missing one. StoredKey turns shown text into stored keys before a search or
 * comparison.
 */
#include "core/lookups/qzcontractcombo.h"

#include "com/bstr.h"
#include "core/lookups/qzjobcostprotocol.h"
#include "hqm/customdescriptions.h"
#include "hqm/messagebox.h"
#include "hqm/terminology.h"
#include "mfc/afxframe.h"
#include "suite/Pactrail.h"
#include "suite/options.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "vycommon/keyalpha.h"
#include "vydm/fldcodeformatter.h"
#include "vydm/podatasource.h"

namespace {

// Key kinds for xk_unformat_alpha. The contract and item kinds also go to the edit formatters in
// BuildControl, so a key is shown and converted back under the same kind; change both uses
// together.
constexpr short kJobKey = 16;
constexpr short kContractKey = 303;
constexpr short kContractItemKey = 304;
constexpr qsizetype kLongestKey = 29;
constexpr UINT kMessageItemNotApproved = 642;
constexpr UINT kMessageItemNotLinked = 643;
constexpr UINT kMessageContractNotFound = 644;
constexpr UINT kMessageContractNotLinked = 645;
constexpr UINT kMessageNotForChangeManagement = 646;
constexpr UINT kMessageAddItem = 647;
constexpr UINT kMessageCannotAddItem = 648;
constexpr UINT kMessageAddingFailed = 649;
constexpr long kSetUpForLookups = 1;
// Option numbers for xs_option_allowed, one for each document type; a non-zero answer lets the
// user add items.
constexpr long kQuickAddFromChangeOrders = 15108;
constexpr long kQuickAddFromChangeEvents = 15207;

// Strips the display format of a key and cuts the result to 29 characters, so a 32-character
// result loses its last 3. Both sides of a comparison must have gone through the same conversion.
QString StoredKey(short kind, const QString& shown) { return xk_unformat_alpha(kind, 0, shown).left(kLongestKey); }

QString DocumentTerm(qzContractDocType docType) {
  return docType == qzContractDocType::ChangeOrder ? QStringLiteral("<652>") : QStringLiteral("<650>");
}

// cnQzCoChk is read with the rows but has no visible column. Validate looks it up in the focused
// row, so it must stay in the first list even though the user never sees it.
qzJobCostListSpec ContractList() {
  return {{"CONTRACT_ID", "cnDescription", "cnQzCoChk"},
          Pactrail::IID_ContractRow,
          {{"CONTRACT_ID", vyString::ReplaceCustomDescriptions(QStringLiteral("<303I>"))},
           {"cnDescription", "Description"}}};
}

// contractId is carried without a visible column because SetContractFilter sets a find value on
// it.
qzJobCostListSpec ContractItemList() {
  return {{"contractId", "contractItemId", "cniDescription"},
          Pactrail::IID_ContractItemRow,
          {{"contractItemId", hqmRepTermCode(QStringLiteral("<303I> <304I>"))}, {"cniDescription", "Description"}}};
}

// A contracts set made through the factory and set up for look-ups.
long CreateContractsSet(vyObjectFactory::IObjectFactory* factory, const CLSID& clsid,
                        CComPtr<vyMiddleLayerBusiness::IPersistentObjectSet>& set) {
  // The set is filled in before the setup call runs, so a failure here can leave the caller with a
  // set that was created but not initialized. Callers that keep the set as a member release it on
  // failure.
  HRESULT hr = qzJobCostProtocol::CreateObject(factory, clsid, set);
  if (FAILED(hr)) return hr;
  CComPtr<Pactrail::IContractContainerSetup> setup;
  if (FAILED(hr = set->QueryInterface(IIDOf<Pactrail::IContractContainerSetup>, reinterpret_cast<void**>(&setup))))
    return hr;
  return setup->Initialize(kSetUpForLookups);
}

// The row of the list whose column holds exactly the text; false (and no
// focus row) when none does.
bool FocusExactRow(vydmPOBufferedDataSource* list, const QString& column, const QString& text) {
  // FindGE stops at the first row at or above the text, so a hit still has to be compared:
  // searching "10" in a list holding just "100" lands on "100" and counts as not found. The find
  // values are cleared in both cases so that they don't affect a later search.
  if (!list) return false;
  const int index = list->IndexForColumn(column);
  list->SetFindValue(index, text);
  const bool found = list->FindGE() && list->ColValue(index) == text;
  list->ClearFindValues();
  if (!found) list->SetFocus(-1, 0, true);
  return found;
}

// A modal box of the lookup, bracketed for the host's task windows.
template <class Show>
auto AsModal(Show show) {
  // The result is held in a local so that the closing call runs after the box is gone and before
  // the value is returned. For that reason `show` must return a value; a callable returning void
  // does not compile.
  TaskWindowLookup::PreModalDialogCall(nullptr, TaskWindowLookup::GetTopmostAppWindow());
  auto result = show();
  TaskWindowLookup::PostModalDialogCall();
  return result;
}

}  // namespace

// ---- qzDBContractCombo

qzDBContractCombo::qzDBContractCombo(CWnd* parent, unsigned int id, const vydmControlAttribs& attribs,
                                     vydmDEXBase* exchange, unsigned long style, unsigned int buttonId,
                                     CComPtr<vyObjectFactory::IObjectFactory>& factory)
    : qzJobCostComboBase(parent, id, attribs, exchange, style, buttonId, factory) {}

// The base class holds a bare pointer to the formatter and outlives formatter_, which is destroyed
// as a member before the base destructor runs. The pointer is therefore dropped first.
qzDBContractCombo::~qzDBContractCombo() { SetFormatter(nullptr); }

long qzDBContractCombo::CreateContractPersistentObject() {
  // A set that is already present, made earlier or handed in by the form, is kept and just bound
  // to the list again. After a failure the half-made set is released, so the next call tries again
  // from the start.
  if (Factory() && !set_) {
    const HRESULT hr = CreateContractsSet(Factory(), Pactrail::CLSID_ContractContainer, set_);
    if (FAILED(hr)) {
      set_.Release();
      qzJobCostProtocol::ShowError(QStringLiteral("Failed To Create Contract Container."));
      return hr;
    }
  }
  List().Show(*this, set_, ContractList());
  return S_OK;
}

void qzDBContractCombo::BuildControl() {
  (void)CreateContractPersistentObject();
  ImplControl()->SetAllowEntry(false);
  ImplControl()->SetAllowBlank(true);
  formatter_ = std::make_unique<vyFldCodeEditFormatter>(kContractKey, 0);
  SetFormatter(formatter_.get());
}

void qzDBContractCombo::SetContractPersistentObject(const ObjectSet& set) {
  // Handing in the set already in use changes nothing, which spares the list a rebind.
  if (set.p == set_.p) return;
  set_ = set;
  List().Show(*this, set_, ContractList());
  ImplControl()->SetAllowEntry(false);
}

long qzDBContractCombo::SetJobFilter(const CString& job) {
  // The comparison ignores case, so going from "j100" to "J100" neither filters nor refreshes. An
  // empty job yields an empty condition list.
  if (job.compare(job_, Qt::CaseInsensitive) == 0) return S_OK;
  job_ = job;
  std::vector<qzFilterCondition> conditions;
  if (!job.isEmpty()) conditions.push_back({QStringLiteral("JobID"), CComVariant(job)});
  const HRESULT hr = qzJobCostProtocol::SetFilter(set_, conditions);
  List().Refresh();
  return hr;
}

long qzDBContractCombo::PrefillIfSingleContract(BSTR* contractId) {
  if (!contractId) return E_POINTER;
  if (!set_) return E_FAIL;
  long status = 0;
  CComPtr<vyMiddleLayerBusiness::IPersistentObjectIterator> iterator;
  HRESULT hr = set_->Begin(&status, &iterator);
  // An empty set is not an error: the result is S_OK and contractId stays as it was.
  if (FAILED(hr) || status != vyMiddleLayerBusiness::POS_FOUND || !iterator) return FAILED(hr) ? hr : S_OK;
  CComPtr<vyMiddleLayerBusiness::IPersistentObject> object;
  CComPtr<Pactrail::IContract> contract;
  if (FAILED(hr = iterator->get_Object(&object)) || !object) return FAILED(hr) ? hr : E_FAIL;
  if (FAILED(hr = object->QueryInterface(IIDOf<Pactrail::IContract>, reinterpret_cast<void**>(&contract)))) return hr;
  VARIANT_BOOL moved = VARIANT_FALSE;
  // The object was taken before stepping on. If Next can move, there is a second contract and
  // nothing is prefilled; if it cannot, the object in hand is the single one and its id is
  // returned.
  if (FAILED(hr = iterator->Next(&moved))) return hr;
  return moved == VARIANT_TRUE ? S_OK : contract->get_ContractID(contractId);
}

bool qzDBContractCombo::Validate(DocType docType) {
  // Blank text passes, as the control allows a blank. Otherwise the typed key is converted and
  // matched against the list, which also moves the focus to the row whose flag is read next.
  const QString text = qzTrimRight(CtrlValue());
  if (text.isEmpty()) return true;
  vydmPOBufferedDataSource* list = CurrentList();
  if (FocusExactRow(list, QStringLiteral("CONTRACT_ID"), StoredKey(kContractKey, text))) {
    // The flag arrives as column text. Exactly "false" refuses the contract; other values let it
    // through.
    if (list->ColValue(list->IndexForColumn(QStringLiteral("cnQzCoChk"))) != QLatin1String("false")) return true;
    (void)qzJobCostProtocol::ShowMessage(kMessageNotForChangeManagement, hqmStyleError, {}, true);
    return false;
  }
  // Not a contract of the job: say whether it is on file at all.
  ObjectSet everyContract;
  // The search uses a new set, which carries no job condition, and leaves the filter and position
  // of the displayed set alone. A contract of another job is found here and reported as not
  // linked.
  bool found = false;
  if (SUCCEEDED(CreateContractsSet(Factory(), Pactrail::CLSID_ContractContainer, everyContract)))
    (void)qzJobCostProtocol::FindByKey(everyContract, QStringLiteral("CONTRACT_ID"), StoredKey(kContractKey, text),
                                       &found);
  if (found)
    (void)qzJobCostProtocol::ShowMessage(kMessageContractNotLinked, hqmStyleError, {text, DocumentTerm(docType)}, true);
  else
    (void)qzJobCostProtocol::ShowMessage(kMessageContractNotFound, hqmStyleError, {text}, true);
  return false;
}

// ---- qzDBContractItemCombo

qzDBContractItemCombo::qzDBContractItemCombo(CWnd* parent, unsigned int id, const vydmControlAttribs& attribs,
                                             vydmDEXBase* exchange, unsigned long style, unsigned int buttonId,
                                             CComPtr<vyObjectFactory::IObjectFactory>& factory, DocType docType)
    : qzJobCostComboBase(parent, id, attribs, exchange, style, buttonId, factory), docType_(docType) {}

qzDBContractItemCombo::~qzDBContractItemCombo() { SetFormatter(nullptr); }

long qzDBContractItemCombo::CreateContractPersistentObject() {
  if (Factory() && !set_) {
    const HRESULT hr = CreateContractsSet(Factory(), Pactrail::CLSID_ContractItemContainer, set_);
    if (FAILED(hr)) {
      set_.Release();
      AsModal([] {
        qzJobCostProtocol::ShowError(QStringLiteral("Failed To Create Contract Item Container."));
        return 0;
      });
      return hr;
    }
  }
  List().Show(*this, set_, ContractItemList());
  return S_OK;
}

void qzDBContractItemCombo::BuildControl() {
  (void)CreateContractPersistentObject();
  // Free entry follows the right to add, unlike the contract lookup, where it is switched off.
  ImplControl()->SetAllowEntry(HasSecurityToQuickAdd());
  formatter_ = std::make_unique<vyFldCodeEditFormatter>(kContractItemKey, 0);
  SetFormatter(formatter_.get());
}

bool qzDBContractItemCombo::HasSecurityToQuickAdd() const {
  switch (docType_) {
    case DocType::ChangeOrder: return xs_option_allowed(kQuickAddFromChangeOrders, "QZ") != 0;
    case DocType::ChangeEvent: return xs_option_allowed(kQuickAddFromChangeEvents, "QZ") != 0;
  }
  return true;
}

// A filter the set refuses is reported: the list would otherwise offer
// other contracts' items.
long qzDBContractItemCombo::SetContractFilter(const CString& contract) {
  // contract_ keeps the text as the form gave it; _LoadItem and _QuickAddContractItem convert it
  // again with StoredKey when they need the key.
  if (contract.compare(contract_, Qt::CaseInsensitive) == 0) return S_OK;
  contract_ = contract;
  HRESULT hr = S_OK;
  if (!contract.isEmpty()) {
    const QString stored = StoredKey(kContractKey, contract);
    List().SetFindValue(QStringLiteral("contractId"), stored);
    hr = qzJobCostProtocol::SetFilter(set_, {{QStringLiteral("contractId"), CComVariant(stored)}});
  } else {
    hr = qzJobCostProtocol::RemoveFilter(set_);
  }
  List().Refresh();
  return hr;
}

// Searches by contract and item together in a new set, independent of the list's filter. A missing
// item gives a success code with `item` left null, so callers must test both the result and the
// pointer.
long qzDBContractItemCombo::_LoadItem(CComPtr<Pactrail::IContractItem>& item) {
  item.Release();
  ObjectSet items;
  HRESULT hr = CreateContractsSet(Factory(), Pactrail::CLSID_ContractItemContainer, items);
  if (FAILED(hr)) return hr;
  bool found = false;
  CComPtr<vyMiddleLayerBusiness::IPersistentObject> object;
  hr = qzJobCostProtocol::FindByKeys(items,
                                     {{QStringLiteral("contractId"), StoredKey(kContractKey, contract_)},
                                      {QStringLiteral("contractItemId"), StoredKey(kContractItemKey, CtrlValue())}},
                                     &found, &object);
  if (FAILED(hr) || !found) return hr;
  return object->QueryInterface(IIDOf<Pactrail::IContractItem>, reinterpret_cast<void**>(&item));
}

long qzDBContractItemCombo::GetContractItemBillingType(long* billingType) {
  if (!billingType) return E_INVALIDARG;
  CComPtr<Pactrail::IContractItem> item;
  // Here a missing item counts as a failure, because there is no billing type to hand back.
  if (FAILED(_LoadItem(item)) || !item) return E_FAIL;
  return item->get_BillingType(billingType);
}

// `job` and `item` must already be stored keys, as Check passes them; the contract is converted
// here.
bool qzDBContractItemCombo::_QuickAddContractItem(const CString& job, CString& item, const CString& documentText) {
  if (!HasSecurityToQuickAdd()) {
    (void)qzJobCostProtocol::ShowMessage(kMessageCannotAddItem, hqmStyleError, {}, false);
    return false;
  }
  // Change orders get a description made of the term and the document text, such as the term
  // followed by "12"; change events pass an empty one.
  const QString description = docType_ == DocType::ChangeOrder
                                  ? hqmRepTermCode(QStringLiteral("<652I>")) + QLatin1Char(' ') + documentText
                                  : QString();
  CComPtr<Pactrail::IContractItemQuickAdd> quickAdd;
  VARIANT_BOOL added = VARIANT_FALSE;
  HRESULT hr = qzJobCostProtocol::CreateObject(Factory(), Pactrail::CLSID_ContractItemQuickAdd, quickAdd);
  if (SUCCEEDED(hr))
    hr = quickAdd->QuickAdd(CComBSTR(item), CComBSTR(job), CComBSTR(StoredKey(kContractKey, contract_)),
                            CComBSTR(description), &added);
  if (FAILED(hr)) {
    (void)qzJobCostProtocol::ShowMessage(kMessageAddingFailed, hqmStyleError, {}, false);
    return false;
  }
  // The call can succeed without adding anything. That returns false with no message from here.
  return added == VARIANT_TRUE;
}

// A refused item is cleared from the control, so the form is not left holding it; blank text is
// accepted without a check.
bool qzDBContractItemCombo::Validate(const CString& job, const CString& documentText) {
  if (qzTrimRight(CtrlValue()).isEmpty()) return true;
  const bool valid = Check(job, documentText);
  if (!valid) SetText(QString());
  return valid;
}

// The checks run in order: the item exists or is added, it belongs to the job, it is approved. The
// first one that fails decides the message.
bool qzDBContractItemCombo::Check(const CString& job, const CString& documentText) {
  const QString text = qzTrimRight(CtrlValue());
  const QString storedJob = StoredKey(kJobKey, job);
  CComPtr<Pactrail::IContractItem> item;
  if (FAILED(_LoadItem(item)) || !item) {
    if (qzJobCostProtocol::ShowMessage(kMessageAddItem, hqmStyleYesNo, {}, false) != hqmAnswerYes) return false;
    CString itemId = StoredKey(kContractItemKey, text);
    if (!AsModal([&] { return _QuickAddContractItem(storedJob, itemId, documentText); })) return false;
    // The quick add reports just a yes or no, so the item is loaded again. A newly added item then
    // passes through the same job and approval checks as an existing one.
    if (FAILED(_LoadItem(item)) || !item) return false;
  }
  CComBSTR itemJob;
  // The item's job is compared as a stored key, which is why the form's job was converted above;
  // the shown form could differ by its punctuation.
  if (FAILED(item->get_JobID(&itemJob)) || itemJob.ToQString() != storedJob) {
    (void)qzJobCostProtocol::ShowMessage(kMessageItemNotLinked, hqmStyleError, {text, DocumentTerm(docType_)}, true);
    return false;
  }
  long approval = 4;
  (void)item->get_ApprovalStatus(&approval);
  if (approval != Pactrail::kContractItemApproved) {
    (void)qzJobCostProtocol::ShowMessage(kMessageItemNotApproved, hqmStyleError, {text}, true);
    return false;
  }
  return true;
}
