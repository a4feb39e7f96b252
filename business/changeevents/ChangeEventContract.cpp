// The contract coding of a change event: when a contract item may be set,
// how the status locks Contract and ContractItem, and the setters of
// Contract, ContractItem and Extra, which hand their values on to the
// details and add-ons.
#include "business/changeevents/ChangeEvent.h"

#include "business/AlterwiseConstants.h"
#include "business/changeevents/PlainAccessors.h"
#include "core/suite/qztiming.h"
#include "vycommon/datafile.h"
#include "vycommon/status.h"

namespace {

using changeevents::Name;

// Reads a stored text property through the plain accessors. A failed read gives an empty string,
// so the callers below treat an unreadable Contract just like one that is not set.
QString StoredText(CChangeEvent& event, const char* name) {
  CComBSTR value;
  if (FAILED(changeevents::StoredValue<changeevents::policies::Text>(event, name, &value))) return QString();
  return value.ToQString();
}

}  // namespace

// Contract and ContractItem share one availability rule, so a change to the item's rule changes
// this answer too.
HRESULT CChangeEvent::IsContractAvailable(VARIANT_BOOL* available) {
  qzTiming timing("CChangeEvent::IsContractAvailable", __FILE__);
  return IsContractItemAvailable(available);
}

HRESULT CChangeEvent::IsContractItemAvailable(VARIANT_BOOL* available) {
  if (!available) return E_POINTER;
  *available = VARIANT_FALSE;
  // The answer is already VARIANT_FALSE here, so an error or an early return leaves "not
  // available" behind.
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::IsContractItemAvailable()", [&] {
    LONG job = 0;
    ThrowIfFailed(changeevents::StoredValue<changeevents::policies::Long>(*this, "QZJobID", &job));
    // An event without a job is no error: QZJobID 0 gives S_OK with VARIANT_FALSE, and the billing
    // method is not asked for.
    if (job <= 0) return S_OK;
    long method = 0;
    ThrowIfFailed(GetJobBillingMethod(&method));
    *available = IsContractsInstalled() && method == kContractsBillingMethod ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  });
}

HRESULT CChangeEvent::SetContractReadOnly(bool readOnly) {
  qzTiming timing("CChangeEvent::SetContractReadOnly", __FILE__);
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::SetContractReadOnly()", [&] {
    const QString contract = StoredText(*this, "Contract");
    // Restricted mode overrides the argument: Contract is locked even when readOnly is false, and
    // ContractItem keeps its present state.
    if (restrictedMode_ == RM_CHANGE_ORDER_RESTRICTED) {
      (void)UpdateReadOnlyStatus(Name("Contract"), true);
      return S_OK;
    }
    GetDomainProperty(Name("Contract"))->SetReadOnly(readOnly);
    if (readOnly) {
      EnumCEStatusType status = CES_UNKNOWN;
      ThrowIfFailed(changeevents::StoredValue<changeevents::policies::Status>(*this, "Status", &status));
      // Locking Contract does not always lock its item. With a contract set and any status but
      // CES_APPROVED_POSTED, the item stays open; once posted, or with no contract, it is locked.
      const bool editable = status != CES_APPROVED_POSTED && !contract.isEmpty();
      (void)UpdateReadOnlyStatus(Name("ContractItem"), !editable);
    } else if (contract.isEmpty()) {
      // An item needs a contract to belong to, so it stays locked while Contract is empty, even
      // though Contract itself has just been opened.
      ThrowIfFailed(UpdateReadOnlyStatus(Name("ContractItem"), true));
    } else {
      (void)UpdateReadOnlyStatus(Name("ContractItem"), false);
    }
    return S_OK;
  });
}

HRESULT CChangeEvent::SetContractItemReadOnlyStatus() {
  VARIANT_BOOL available = VARIANT_FALSE;
  if (const HRESULT hr = IsContractItemAvailable(&available); FAILED(hr)) return hr;
  // The item opens only when the job allows contract items and a contract is stored; if either is
  // missing, it is locked.
  const bool readOnly = available != VARIANT_TRUE || StoredText(*this, "Contract").isEmpty();
  return UpdateReadOnlyStatus(Name("ContractItem"), readOnly);
}

HRESULT CChangeEvent::put_Contract(BSTR contract) {
  static constexpr char kMethod[] = "CChangeEvent::put_Contract()";
  qzTiming timing("CChangeEvent::put_Contract", __FILE__);
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    try {
      const QString old = StoredText(*this, "Contract");
      const QString now = QStringFromBSTR(contract);
      // Putting the stored value again skips the check, the store and the push to child sets, but
      // the lock on ContractItem is still worked out afresh below.
      if (now != old) {
        const CComVariant value(now);
        // The check comes before both stores, so a refused value leaves Contract and ContractItem
        // as they were.
        ThrowIfFailed(BeforePropertyPut(Name("Contract"), value));
        StoreDirect("Contract", value);
        // A new contract empties the item. StoreDirect is used here, so put_ContractItem and its
        // own check and push do not run.
        StoreDirect("ContractItem", CComVariant(QString()));
        PrefillChildSets("Contract", value);
      }
      // This must follow the store, because the lock is decided from the stored Contract. Going
      // from a contract to empty text locks the item here.
      ThrowIfFailed(SetContractItemReadOnlyStatus());
      if (!now.isEmpty()) ThrowIfFailed(SetAddonPropertyEditable("ContractItem"));
      return S_OK;
    } catch (const x_abort_exception& abort) {
      return ReportError<IChangeEvent>(VYIO_E_ABORT, vyioDescribeAbort(abort), kMethod);
    }
  });
}

// ContractItem and Extra: a value equal to the stored one is taken at once,
// even when the property is read-only.
HRESULT CChangeEvent::PutPushedText(const char* name, BSTR text, const char* method) {
  return RunReported<CChangeEvent, IChangeEvent>(method, [&] {
    try {
      const QString now = QStringFromBSTR(text);
      if (now == StoredText(*this, name)) return S_OK;
      const CComVariant value(now);
      ThrowIfFailed(BeforePropertyPut(Name(name), value));
      StoreDirect(name, value);
      PrefillChildSets(name, value);
      return S_OK;
    } catch (const x_abort_exception& abort) {
      // The abort is reported under the caller's method name, so errors from ContractItem and
      // Extra can be told apart.
      return ReportError<IChangeEvent>(VYIO_E_ABORT, vyioDescribeAbort(abort), method);
    }
  });
}

HRESULT CChangeEvent::put_ContractItem(BSTR item) {
  qzTiming timing("CChangeEvent::put_ContractItem", __FILE__);
  return PutPushedText("ContractItem", item, "CChangeEvent::put_ContractItem()");
}

HRESULT CChangeEvent::put_Extra(BSTR extra) {
  qzTiming timing("CChangeEvent::put_Extra", __FILE__);
  return PutPushedText("Extra", extra, "CChangeEvent::put_Extra()");
}
