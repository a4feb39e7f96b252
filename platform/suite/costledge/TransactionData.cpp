/*
 * Moves transaction fields between COM objects and rows: the data objects' accessors store into
 * and read from one row keyed by property name, and FieldsOf builds a new row by calling the
 * getters of whatever object stands behind the interface. A manager therefore works on a copy, and
 * later changes to the data object do not reach a row already taken.
 */
#include "suite/costledge/TransactionData.h"

#include "com/bstr.h"

namespace vysuite::costledge {
namespace {

// A getter that fails leaves its field out of the row and does not stop the read of the others.
// The BSTR belongs to this function, so it is freed once its text is copied.
template <class I, class Value>
void read(I* data, HRESULT (I::*getter)(Value*), const QString& field, jc::Row& row) {
  Value value{};
  if (FAILED((data->*getter)(&value))) return;
  if constexpr (std::is_same_v<Value, BSTR>) {
    row.SetText(field, QStringFromBSTR(value));
    SysFreeString(value);
  } else if constexpr (std::is_same_v<Value, double>) {
    row.SetReal(field, value);
  } else {
    row.SetInteger(field, value);
  }
}

}  // namespace

HRESULT TransactionFields::GetText(BSTR* out, const QString& field) const {
  if (!out) return E_POINTER;
  *out = SysAllocStringFromQString(row_.Text(field));
  return S_OK;
}

HRESULT TransactionFields::GetReal(double* out, const QString& field) const {
  if (!out) return E_POINTER;
  *out = row_.Real(field);
  return S_OK;
}

HRESULT TransactionFields::GetLong(long* out, const QString& field) const {
  if (!out) return E_POINTER;
  *out = row_.Integer(field);
  return S_OK;
}

HRESULT TransactionFields::GetShort(short* out, const QString& field) const {
  if (!out) return E_POINTER;
  *out = static_cast<short>(row_.Integer(field));
  return S_OK;
}

HRESULT TransactionFields::Set(const QString& field, const vyioValue& value) {
  row_.Set(field, value);
  return S_OK;
}

HRESULT TransactionFields::Reset() {
  row_ = jc::Row();
  return S_OK;
}

// The name serves twice: Job becomes a call of get_Job and the row key "Job". The expansion also
// needs I, data and row in the enclosing function, hence the alias in each FieldsOf.
#define COSTLEDGE_READ_FIELD(field) read(data, &I::get_##field, QStringLiteral(#field), row);

jc::Row FieldsOf(Costledge::IJCTransactionData* data) {
  using I = Costledge::IJCTransactionData;
  jc::Row row;
  COSTLEDGE_JC_TEXT_FIELDS(COSTLEDGE_READ_FIELD)
  COSTLEDGE_JC_REAL_FIELDS(COSTLEDGE_READ_FIELD)
  COSTLEDGE_JC_LONG_FIELDS(COSTLEDGE_READ_FIELD)
  COSTLEDGE_JC_SHORT_FIELDS(COSTLEDGE_READ_FIELD)
  return row;
}

jc::Row FieldsOf(Costledge::ICNTransactionData* data) {
  using I = Costledge::ICNTransactionData;
  jc::Row row;
  COSTLEDGE_CN_TEXT_FIELDS(COSTLEDGE_READ_FIELD)
  COSTLEDGE_CN_REAL_FIELDS(COSTLEDGE_READ_FIELD)
  return row;
}

#undef COSTLEDGE_READ_FIELD

}  // namespace vysuite::costledge
