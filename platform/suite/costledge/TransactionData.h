// The job-cost and contract transaction data objects: plain records of
// named fields (Costledge.h) that the business objects fill and hand to a
// transaction manager.
#pragma once

#include "com/atlbase.h"
#include "suite/Costledge.h"
#include "suite/jobcostdata/store.h"
#include "suite/registration.h"

namespace vysuite::costledge {

// The fields of one transaction, by name; a field never set reads empty.
class TransactionFields {
 public:
  // The getters answer E_POINTER for a null out pointer and S_OK otherwise, also for a field that
  // was never set. The caller frees the BSTR.
  [[nodiscard]] HRESULT GetText(BSTR* out, const QString& field) const;
  [[nodiscard]] HRESULT GetReal(double* out, const QString& field) const;
  [[nodiscard]] HRESULT GetLong(long* out, const QString& field) const;
  // Integers are stored in one form for long and short properties; this getter casts back to the
  // narrower type.
  [[nodiscard]] HRESULT GetShort(short* out, const QString& field) const;
  // Answers S_OK so that a put accessor can return the call directly.
  HRESULT Set(const QString& field, const vyioValue& value);
  // Puts an empty row in place of the current one, so that the object can be filled for the next
  // transaction with no values left over from the last.
  HRESULT Reset();

 private:
  // Keyed by the property names that the accessor macros turn into strings; the managers look
  // fields up by the same names, such as "Job" or "Contract".
  jc::Row row_;
};

// The fields of a transaction data object, read through its interface.
jc::Row FieldsOf(Costledge::IJCTransactionData* data);
jc::Row FieldsOf(Costledge::ICNTransactionData* data);

}  // namespace vysuite::costledge

// Applied to Job, this gives get_Job and put_Job over the field "Job". The field lists apply one
// accessor macro to each property, and FieldsOf walks the same lists, so a property added to a
// list is both stored and read by the managers' copy.
#define COSTLEDGE_TEXT_ACCESSORS(name)                                                             \
  HRESULT get_##name(BSTR* value) override { return fields_.GetText(value, QStringLiteral(#name)); } \
  HRESULT put_##name(BSTR value) override {                                                        \
    return fields_.Set(QStringLiteral(#name), vyioValue::FromText(QStringFromBSTR(value))); \
  }
#define COSTLEDGE_REAL_ACCESSORS(name)                                                             \
  HRESULT get_##name(double* value) override { return fields_.GetReal(value, QStringLiteral(#name)); } \
  HRESULT put_##name(double value) override { return fields_.Set(QStringLiteral(#name), vyioValue::FromReal(value)); }
#define COSTLEDGE_LONG_ACCESSORS(name)                                                             \
  HRESULT get_##name(long* value) override { return fields_.GetLong(value, QStringLiteral(#name)); } \
  HRESULT put_##name(long value) override { return fields_.Set(QStringLiteral(#name), vyioValue::FromInteger(value)); }
// The put widens to the same integer value that the long accessors store, so a value put through
// it fits when the get casts back.
#define COSTLEDGE_SHORT_ACCESSORS(name)                                                            \
  HRESULT get_##name(short* value) override { return fields_.GetShort(value, QStringLiteral(#name)); } \
  HRESULT put_##name(short value) override { return fields_.Set(QStringLiteral(#name), vyioValue::FromInteger(value)); }

// A record without rules of its own: it can be filled in any order, and a missing job is refused
// when the job-cost manager takes the transaction, not when the fields are put.
class CJCTransactionData : public CComObjectRootEx<CComSingleThreadModel>,
                           public CComCoClass<CJCTransactionData, &Costledge::CLSID_JCTransactionData>,
                           public IDispatchImpl<Costledge::IJCTransactionData> {
 public:
  VY_SUITE_CLASS_REGISTRATION(Costledge::CLSID_JCTransactionData, Costledge::kJCTransactionDataProgId,
                              "Job Cost Transaction Data")
  VY_COM_INTERFACES(CJCTransactionData, VY_COM_ENTRY(Costledge::IJCTransactionData),
                    VY_COM_ENTRY2(IDispatch, Costledge::IJCTransactionData))

  COSTLEDGE_JC_TEXT_FIELDS(COSTLEDGE_TEXT_ACCESSORS)
  COSTLEDGE_JC_REAL_FIELDS(COSTLEDGE_REAL_ACCESSORS)
  COSTLEDGE_JC_LONG_FIELDS(COSTLEDGE_LONG_ACCESSORS)
  COSTLEDGE_JC_SHORT_FIELDS(COSTLEDGE_SHORT_ACCESSORS)
  HRESULT Reset() override { return fields_.Reset(); }

 private:
  // The expanded accessors refer to this member by name, so each class that uses the macros needs
  // a fields_.
  vysuite::costledge::TransactionFields fields_;
};

// Has text and real fields only. Its one required field, Contract, is checked by
// CCNTransactionManager::TakeTransaction.
class CCNTransactionData : public CComObjectRootEx<CComSingleThreadModel>,
                           public CComCoClass<CCNTransactionData, &Costledge::CLSID_CNTransactionData>,
                           public IDispatchImpl<Costledge::ICNTransactionData> {
 public:
  VY_SUITE_CLASS_REGISTRATION(Costledge::CLSID_CNTransactionData, Costledge::kCNTransactionDataProgId,
                              "Contract Transaction Data")
  VY_COM_INTERFACES(CCNTransactionData, VY_COM_ENTRY(Costledge::ICNTransactionData),
                    VY_COM_ENTRY2(IDispatch, Costledge::ICNTransactionData))

  COSTLEDGE_CN_TEXT_FIELDS(COSTLEDGE_TEXT_ACCESSORS)
  COSTLEDGE_CN_REAL_FIELDS(COSTLEDGE_REAL_ACCESSORS)
  HRESULT Reset() override { return fields_.Reset(); }

 private:
  vysuite::costledge::TransactionFields fields_;
};
