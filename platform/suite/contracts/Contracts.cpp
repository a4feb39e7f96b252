#include "suite/contracts/Contracts.h"

#include "com/bstr.h"
#include "suite/comerror.h"

namespace {

using vysuite::jc::TableNamed;
using vysuite::jc::TableStore;

vyioValue text(BSTR value) { return vyioValue::FromText(QStringFromBSTR(value)); }

// Whether a row of the table holds the criteria; the store's failure in *hr.
bool onFile(const QString& folder, const char* table, const vysuite::jc::Criteria& criteria, HRESULT* hr) {
  const bool found = TableStore(folder, TableNamed(table)).Find(criteria, hr).has_value();
  if (*hr == VYIO_E_NO_SUCH_ROW) *hr = S_OK;
  return found;
}

}  // namespace

HRESULT CContractItemQuickAdd::QuickAdd(BSTR item, BSTR job, BSTR contract, BSTR description, VARIANT_BOOL* added) {
  if (!added) return E_POINTER;
  *added = VARIANT_FALSE;
  if (SysStringLen(item) == 0 || SysStringLen(contract) == 0 || SysStringLen(job) == 0) return S_OK;
  HRESULT hr = S_OK;
  const QString folder = DataFolder();
  const bool contractKnown = onFile(folder, vysuite::jc::kContracts, {{QStringLiteral("ContractID"), text(contract)}}, &hr);
  const bool jobKnown = SUCCEEDED(hr) && onFile(folder, vysuite::jc::kJobs, {{QStringLiteral("JobID"), text(job)}}, &hr);
  const bool itemKnown =
      SUCCEEDED(hr) && onFile(folder, vysuite::jc::kContractItems,
                              {{QStringLiteral("ContractID"), text(contract)}, {QStringLiteral("ContractItemID"), text(item)}},
                              &hr);
  if (FAILED(hr)) return hr;
  if (!contractKnown || !jobKnown || itemKnown) return S_OK;
  vysuite::jc::Row row;
  row.Set(QStringLiteral("ContractID"), text(contract));
  row.Set(QStringLiteral("ContractItemID"), text(item));
  row.Set(QStringLiteral("JobID"), text(job));
  row.Set(QStringLiteral("Description"), text(description));
  row.Set(QStringLiteral("ApprovalStatus"), vyioValue::FromInteger(Pactrail::kContractItemApproved));
  if (FAILED(hr = TableStore(folder, TableNamed(vysuite::jc::kContractItems)).Write(row)))
    return vysuite::ReportError(hr, QString::fromLatin1(Pactrail::kContractItemQuickAddProgId),
                                QStringLiteral("The contract item could not be added."));
  *added = VARIANT_TRUE;
  return S_OK;
}
