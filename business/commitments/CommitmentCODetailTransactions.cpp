// The detail's transaction rows: the values of the properties that job
// costing takes, handed to the commitment change-order transaction handler.
#include "business/commitments/CommitmentCODetail.h"

#include "business/shared/ICCOTransactionHandler.h"
#include "core/suite/qztiming.h"

#include <map>

namespace {


// The properties whose values go to the commitment change-order
// transactions, with the kind of each row.
const std::map<QString, EnumTransactionPropertyType>& TransactionProperties() {
  static const std::map<QString, EnumTransactionPropertyType> properties{
      {QStringLiteral("JCJobID"), TRAN_PROPTYPE_JOB},
      {QStringLiteral("Extra"), TRAN_PROPTYPE_EXTRA},
      {QStringLiteral("CostCode"), TRAN_PROPTYPE_COST_CODE},
      {QStringLiteral("Category"), TRAN_PROPTYPE_CATEGORY},
      {QStringLiteral("Description"), TRAN_PROPTYPE_DESCRIPTION},
      {QStringLiteral("Units"), TRAN_PROPTYPE_UNITS},
      {QStringLiteral("UnitCost"), TRAN_PROPTYPE_UNIT_COST},
      {QStringLiteral("UnitDescription"), TRAN_PROPTYPE_UNIT_DESCRIPTION},
      {QStringLiteral("Amount"), TRAN_PROPTYPE_AMOUNT},
      {QStringLiteral("Tax"), TRAN_PROPTYPE_TAX_AMONUT},
      {QStringLiteral("Commitment"), TRAN_PROPTYPE_COMMITMENT},
      {QStringLiteral("CommitmentItem"), TRAN_PROPTYPE_COMMITMENT_ITEM},
      {QStringLiteral("ID"), TRAN_PROPTYPE_CCOD_DOC_ID},
      {QStringLiteral("CommitmentCOID"), TRAN_PROPTYPE_CCO_DOC_ID},
      {QStringLiteral("TaxGroup"), TRAN_PROPTYPE_CCOD_TAX_GROUP_ID},
      {QStringLiteral("LastUsedNonCostedTax"), TRAN_PROPTYPE_NON_COSTED_TAX},
  };
  return properties;
}

}  // namespace

// ---------------------------------------------------------------------------
// The transaction rows: both sides carry the current value; the handler's
// caller decides which side it keeps.

HRESULT CCommitmentCODetail::CollectTransactionData(ICCOTransactionHandler* handler) {
  const qzTiming timing("CCommitmentCODetail::CollectTransactionData", "commitmentcodetailtransactions");
  if (!handler) return E_INVALIDARG;
  return RunReported<CCommitmentCODetail, ICommitmentCODetail>("CCommitmentCODetail::CollectTransactionData()", [&] {
    const long id = LongValue("ID");
    for (auto& [name, property] : DomainProperties()) {
      const auto found = TransactionProperties().find(name.ToQString());
      if (found == TransactionProperties().end()) continue;
      VARIANT_BOOL persisted = VARIANT_FALSE;
      ThrowIfFailed(IsPersisted(&persisted));
      CComVariant newValue;
      ThrowIfFailed(property->GetValue(&newValue));
      CComVariant oldValue;
      if (persisted == VARIANT_TRUE) oldValue = newValue;
      ThrowIfFailed(handler->StoreTransactionData(id, TRAN_ITEMTYPE_COMMITMENT_CHANGE_ORDER, found->second,
                                                  TRAN_GROUPTYPE_CCO, &oldValue, &newValue));
    }
    return S_OK;
  });
}
