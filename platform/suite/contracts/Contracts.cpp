/*
 * Adds a contract item in one call, after looking up the contract, the job and the item in the
 * data folder's tables. Each lookup goes through onFile, which separates a row that is not there
 * from a store that failed. A request that does not qualify is answered with success and `added`
 * false, while a store failure comes back as an error code.
 */
#include "suite/contracts/Contracts.h"

#include "com/bstr.h"
#include "suite/lookup/rowbinding.h"
#include "suite/comerror.h"

namespace {

using vysuite::jc::TableNamed;
using vysuite::jc::TableStore;

using vysuite::lookup::TextValue;

// Whether a row of the table holds the criteria; the store's failure in *hr.
bool onFile(const QString& folder, const char* table, const vysuite::jc::Criteria& criteria, HRESULT* hr) {
  const bool found = TableStore(folder, TableNamed(table)).Find(criteria, hr).has_value();
  // A missing row is an answer here and not an error, so its code is cleared and the caller sees
  // only real failures.
  if (*hr == VYIO_E_NO_SUCH_ROW) *hr = S_OK;
  return found;
}

}  // namespace

HRESULT CContractItemQuickAdd::QuickAdd(BSTR item, BSTR job, BSTR contract, BSTR description, VARIANT_BOOL* added) {
  if (!added) return E_POINTER;
  *added = VARIANT_FALSE;
  // A null BSTR has length 0 and counts as empty. The description is not checked and may be empty.
  if (SysStringLen(item) == 0 || SysStringLen(contract) == 0 || SysStringLen(job) == 0) return S_OK;
  HRESULT hr = S_OK;
  const QString folder = DataFolder();
  const bool contractKnown = onFile(folder, vysuite::jc::kContracts, {{QStringLiteral("ContractID"), TextValue(contract)}}, &hr);
  // The SUCCEEDED test stops later lookups after a failure, so hr still holds the first error at
  // the check below.
  const bool jobKnown = SUCCEEDED(hr) && onFile(folder, vysuite::jc::kJobs, {{QStringLiteral("JobID"), TextValue(job)}}, &hr);
  const bool itemKnown =
      SUCCEEDED(hr) && onFile(folder, vysuite::jc::kContractItems,
                              {{QStringLiteral("ContractID"), TextValue(contract)},
                               {QStringLiteral("ContractItemID"), TextValue(item)}},
                              &hr);
  if (FAILED(hr)) return hr;
  // The item was looked up by contract and item id together, so the same item id under another
  // contract does not prevent the add.
  if (!contractKnown || !jobKnown || itemKnown) return S_OK;
  vysuite::jc::Row row;
  row.Set(QStringLiteral("ContractID"), TextValue(contract));
  row.Set(QStringLiteral("ContractItemID"), TextValue(item));
  row.Set(QStringLiteral("JobID"), TextValue(job));
  row.Set(QStringLiteral("Description"), TextValue(description));
  row.Set(QStringLiteral("ApprovalStatus"), vyioValue::FromInteger(Pactrail::kContractItemApproved));
  if (FAILED(hr = TableStore(folder, TableNamed(vysuite::jc::kContractItems)).Write(row)))
    return vysuite::ReportError(hr, QString::fromLatin1(Pactrail::kContractItemQuickAddProgId),
                                QStringLiteral("The contract item could not be added."));
  *added = VARIANT_TRUE;
  return S_OK;
}
